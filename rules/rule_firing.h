#pragma once

#include "learn/setree.h"
#include "rules/test_run.h"
#include "run/problem.h"

namespace corvela {

// The test pass of test_rules with the RULE_FIRING log item on: the same result
// lines and figures, and then, for each rule of the set, how many classified
// test lines it voted for (at the share of missed conditions that decided the
// line) and how many of those are of the rule's class. They go to the companion
// file "<final-rules-file>.fired", one rule a line, "fired right rule" with the
// rule in condition form, after the heading line "Rule firing on <pset-file>:
// <n> lines; fired right rule".
TestResult test_rules_with_firing(Problem& problem, const SEtreeNode& root);

}  // namespace corvela
