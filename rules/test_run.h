#pragma once

#include "learn/setree.h"
#include "rules/classify.h"
#include "run/line_reader.h"
#include "run/problem.h"

namespace corvela {

// The classification table: row r < numClasses counts the instances predicted as class r,
// row numClasses (NC) the unclassified ones; column c is the instance's own class.
using ClassificationTable = std::array<std::array<int, MAX_CLASSES>, MAX_CLASSES + 1>;

// Tests the rule set below `root` on psetFile: one result line per instance on the output
// stream, the table on the log (log level 2 or more). Sets pcc, util (-1 when nothing was
// classified) and testedCount, and returns pcc; returns -1 and leaves them as they were when
// the file cannot be opened ("Cannot open %s for testing").
float test_rules(Problem& problem, const SEtreeNode& root);

// Turns the `count` words of a data line into an instance vector. A numeric word is read as
// a number ("?" as -999999) and coded by the attribute's intervals; a word that is no number
// codes as -1, like a nominal word that names no value. Attributes beyond `count` are -1.
void encode_test_line(const Problem& problem, const Name* words, int count,
                      InstanceVector& instance);

// Writes the classification table with its row and column sums to the log and flushes it.
void print_classification_table(const Problem& problem, const ClassificationTable& table);

}  // namespace corvela
