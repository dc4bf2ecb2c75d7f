#pragma once

#include "data/dataset.h"
#include "learn/setree.h"
#include "run/problem.h"

namespace corvela {

// Turns a node that passed the acceptance test into a rule. A node whose path is subsumed
// by an existing rule is deleted instead. With "generalize-rules" the shortest passing
// generalisation is inserted in its place (the node itself then goes with the
// specialisations of the new rule); with "extend-rules" sibling rules that differ in one
// value are tried afterwards. `node` must not be used by the caller after this call.
void accept_rule(Problem& problem, DataSet& set, SEtreeNode& root, SEtreeNode* node,
                 const Condition* path, int length, int ruleClass, float significance,
                 float utility);

// Makes the path a rule of class ruleClass: removes its specialisations, finds or creates
// the nodes of the path (new ones stay in state N, carry the rule's outputs and are counted
// over their own prefix), turns the final node into a rule, marks its rows covered, counts
// it and reports it with NEW_RULES. A final node that already is a rule is left as it is:
// it is neither counted nor marked a second time. Returns 1 when a rule was added, else 0.
int insert_rule(Problem& problem, DataSet& set, SEtreeNode& root, const Condition* path, int length,
                int ruleClass, float significance, float utility);

// Drops conditions from the path, one at a time and from the last towards the first, while
// the shorter rule still predicts ruleClass on its new and gained rows, the gain has at
// least "min-gen-utility" and the acceptance test still returns ruleClass. On success the
// path, its length (returned, at least 1), counts and the two outputs are updated in place;
// returns -1 and changes nothing when no condition could be dropped.
int generalise_rule(const Problem& problem, const DataSet& set, Condition* path, int length,
                    int* classCounts, int& ruleClass, float& significance, float& utility);

// Tries every other value of every condition of the rule's path and inserts each varied
// path that passes the acceptance test (generalised first with "generalize-rules").
void extend_rule(Problem& problem, DataSet& set, SEtreeNode& root, const Condition* path,
                 int length);

// Writes the NEW_RULES report of a rule to the log and flushes it.
void report_new_rule(const Problem& problem, const Condition* path, int length,
                     const SEtreeNode& rule);

}  // namespace corvela
