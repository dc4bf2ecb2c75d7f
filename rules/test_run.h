#pragma once

#include "learn/setree.h"
#include "rules/classify.h"
#include "run/line_reader.h"
#include "run/problem.h"

namespace corvela {

// The classification table: row r < numClasses counts the instances predicted as class r,
// row numClasses (NC) the unclassified ones; column c is the instance's own class.
using ClassificationTable = std::array<std::array<int, MAX_CLASSES>, MAX_CLASSES + 1>;

// What one test pass found. `status` is 0, or -1 when the test file could not be opened or
// read; `pcc` and `util` are -1 when no instance was classified; `tested` counts the lines
// read, classified or not.
struct TestResult {
  int status;
  float pcc;
  float util;
  int tested;
};

// Classifies one encoded instance for a test pass: returns the class or -1 and fills the
// votes (and, for rule sets, the mismatch percentage). `model` is the rule set or data set.
using ClassifyFunction = int (*)(Problem& problem, void* model, const InstanceVector& instance,
                                 ScoreVector& scores, float& percentage);

// Appends the tail of a classified instance's result line, after "actual:predicted".
using ResultWriter = char* (*)(char* p, const Problem& problem, const ScoreVector& scores,
                               float percentage);

// " %g" for each class's votes, then " %g" with the mismatch percentage (rule sets).
char* write_votes_and_percentage(char* p, const Problem& problem, const ScoreVector& scores,
                                 float percentage);

// " %g" for each class's votes only (scope classification).
char* write_votes(char* p, const Problem& problem, const ScoreVector& scores, float percentage);

// How a test pass classifies and reports each instance.
struct TestPass {
  ClassifyFunction classify;
  void* model;
  ResultWriter writeResult;
  bool traceWords;  // CLASSIFICATION writes "Classifying: " and the line's words first
};

// The test pass over psetFile: one result line per instance on the output stream, "%s:%s"
// and the writer's tail for a classified one, "%s:unclassified" otherwise; the table on the
// log (log level 2 or more). On success sets pcc, util (-1 when nothing was classified) and
// testedCount, and returns them. When the file cannot be opened or read it reports "Cannot
// open %s for testing", leaves the Problem's results alone and returns status -1.
TestResult run_test_pass(Problem& problem, const TestPass& pass);

// The test pass of the rule set below `root`, each instance classified with bisection.
TestResult test_rules(Problem& problem, const SEtreeNode& root);

// Turns the `count` words of a data line into an instance vector. A numeric word is read as
// a number ("?" as -999999) and coded by the attribute's intervals; a word that is no number
// codes as -1, like a nominal word that names no value. Attributes beyond `count` are -1.
void encode_test_line(const Problem& problem, const Name* words, int count,
                      InstanceVector& instance);

// Writes the classification table with its row and column sums to the log and flushes it.
void print_classification_table(const Problem& problem, const ClassificationTable& table);

}  // namespace corvela
