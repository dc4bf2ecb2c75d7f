#pragma once

#include <array>

#include "learn/setree.h"
#include "run/problem.h"

namespace corvela {

// One instance to classify: entry a is the value code of attribute a as a whole number,
// -1 for a value the attribute does not know.
using InstanceVector = std::array<float, MAX_ATTRIBUTES>;

// Summed weighted votes per class; the first numClasses entries are used.
using ScoreVector = std::array<float, MAX_CLASSES>;

// Classifies an instance by the rule set below `root`, searching by bisection for the
// smallest mismatch tolerance at which the rules decide. Returns the class, or -1 when no
// tolerance tried gives one; on success `scores` and `percentage` receive the votes and the
// tolerance of the decision, on -1 they are left alone. `maxResolvents` is not used.
int classify_instance(const Problem& problem, const InstanceVector& instance,
                      const SEtreeNode& root, int maxResolvents, ScoreVector& scores,
                      float& percentage);

// One attempt at tolerance q (percent): zeroes the scores, collects the votes of the rules
// that fire and resolves them. Returns the class or -1. Writes the CLASSIFICATION trace.
int classify_at(const Problem& problem, const InstanceVector& instance, const SEtreeNode& root,
                double q, ScoreVector& scores);

// Adds the weighted class counts of every rule below `node` that fires at tolerance q to
// `scores`, given `mismatches` missed conditions on the `depth` conditions down to the node.
// Returns the number of rules that fired.
int collect_votes(const Problem& problem, const InstanceVector& instance, const SEtreeNode& node,
                  double q, int mismatches, int depth, ScoreVector& scores);

// The weight of a firing rule of `conditions` conditions under "resolution-criterion".
float rule_weight(const Problem& problem, int conditions);

// Chooses a class from the votes by the resolution criterion and checks the classification
// thresholds on the rounded votes. Returns the class, or -1 when a threshold refuses it.
int resolve_votes(const Problem& problem, const ScoreVector& scores);

}  // namespace corvela
