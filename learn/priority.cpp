// The priority of a node in the search queue. Each "exploration-policy" word contributes a
// factor and the factors multiply, so the words decide the order in which the search space
// is explored. The product is a 32-bit float rounded after every factor; a small
// jitter from the random stream breaks ties between otherwise equal nodes.

#include "learn/priority.h"

#include <cfloat>
#include <cmath>

#include "learn/measures.h"
#include "run/random.h"

namespace corvela {

namespace {

int sum_counts(const Problem& problem, const std::array<int, MAX_CLASSES>& counts) {
  int total = 0;
  for (int c = 0; c < problem.numClasses; ++c) total += counts[c];
  return total;
}

bool policy_on(const Problem& problem, ExplorationPolicy policy) {
  return problem.explorationPolicy[policy] != 0;
}

// The largest utility of any class over the counts, at least -50.
float best_utility(const Problem& problem, const std::array<int, MAX_CLASSES>& counts) {
  float best = -50.0f;
  for (int r = 0; r < problem.numClasses; ++r) {
    const float u = utility_of_class(problem, counts.data(), r);
    if (u > best) best = u;
  }
  return best;
}

// One step of the utility factor: a utility M of 0 or more divides d by M + 1, a negative
// one by e^M (the exponential in double, the quotient rounded to float as d is).
float divide_by_utility(float d, float m) {
  if (m >= 0.0f) return d / (m + 1.0f);
  return static_cast<float>(static_cast<double>(d) / std::exp(static_cast<double>(m)));
}

// The average-utility step. Without rows there is no average: it counts as 0, which leaves
// the product unchanged (the plain quotient would be 0 / 0).
float divide_by_average_utility(float d, float m, int total) {
  float average = (total != 0) ? m / static_cast<float>(total) : 0.0f;
  if (average < -50.0f) average = -50.0f;
  return divide_by_utility(d, average);
}

bool in_focus(const Problem& problem, int focus, int length, const Condition* path) {
  const int n = problem.focusConditionCount[focus];
  if (length < n) return false;
  for (int j = 0; j < n; ++j) {
    const FocusCondition& f = problem.focusConditions[focus][j];
    if (path[j].attribute != f.attribute || path[j].value != f.value) return false;
  }
  return true;
}

// The first steps of the priority: "dt+", the focus subtrees, "cardinality" and "beam".
// Returns false when the priority is already final (0, and nothing is drawn); otherwise d
// and sortLast carry on to the other factors, and the jitter will be drawn.
bool priority_prefix(const Problem& problem, int length, const Condition* path,
                     const std::int16_t* positions, int greatestPosition, float& d,
                     bool& sortLast) {
  if (policy_on(problem, POLICY_DT_PLUS)) {
    bool allBest = true;
    for (int i = 0; i < length; ++i) {
      if (positions[i] != 0) allBest = false;
    }
    if (allBest) return false;
  }
  for (int f = 0; f < problem.focusCount && f < MAX_FOCUS; ++f) {
    if (!in_focus(problem, f, length, path)) continue;
    if (problem.focusWeight[f] == 0.0f) {
      sortLast = true;
    } else {
      d = d / problem.focusWeight[f];
    }
  }
  if (policy_on(problem, POLICY_CARDINALITY)) d = d * static_cast<float>(length);
  if (policy_on(problem, POLICY_BEAM)) {
    d = d * static_cast<float>(greatestPosition);
    if (d == 0.0f) return false;
  }
  return true;
}

}  // namespace

void skip_priority(const Problem& problem, int length, const Condition* path,
                   const std::int16_t* positions, int greatestPosition) {
  float d = 1.0f;
  bool sortLast = false;
  if (priority_prefix(problem, length, path, positions, greatestPosition, d, sortLast)) {
    (void)next_random();
  }
}

float node_priority(const Problem& problem, const SEtreeNode& node, int length,
                    const Condition* path, const std::int16_t* positions, int greatestPosition,
                    float score) {
  // Where a factor would divide by zero the node is sorted after every other node. The
  // remaining factors and the jitter are still worked out, so the random stream moves on
  // exactly as for any other node.
  bool sortLast = false;
  // d is held as a float: every step of the running product is rounded to float.
  float d = 1.0f;
  const int total = sum_counts(problem, node.classCounts);
  const int newTotal = sum_counts(problem, node.newCounts);
  const float floatTotal = static_cast<float>(total);
  const float floatNewTotal = static_cast<float>(newTotal);
  const SEtreeNode* parent = node.parent;

  if (!priority_prefix(problem, length, path, positions, greatestPosition, d, sortLast)) {
    return 0.0f;
  }
  if (policy_on(problem, POLICY_BEST_PREFERENCE)) d = d * (2.0f - score);
  if (policy_on(problem, POLICY_INFO_GAIN) && parent != nullptr) {
    const float hParent = entropy(parent->classCounts.data(), problem.numClasses,
                                  sum_counts(problem, parent->classCounts));
    const float hNode = entropy(node.classCounts.data(), problem.numClasses, total);
    float r = 0.0f;
    if (hParent != 0.0f) r = (hParent - hNode) / (hParent + hNode);
    if (r < 0.0f) r = 0.001f;
    d = d * (1.0f - r);
  }
  const bool needSignificance = policy_on(problem, POLICY_SIGNIFICANCE) ||
                                policy_on(problem, POLICY_SIGNIFICANCE_GAIN) ||
                                policy_on(problem, POLICY_SIGNIFICANCE_CHANGE);
  const float sNode =
      needSignificance ? scaled_significance(problem, node.classCounts.data(), total) : 0.0f;
  if (policy_on(problem, POLICY_SIGNIFICANCE)) d = d * (10.0f * sNode + 1.0f);
  if ((policy_on(problem, POLICY_SIGNIFICANCE_GAIN) ||
       policy_on(problem, POLICY_SIGNIFICANCE_CHANGE)) &&
      parent != nullptr) {
    const float sParent = scaled_significance(problem, parent->classCounts.data(),
                                              sum_counts(problem, parent->classCounts));
    if (sParent != 0.0f) {
      if (policy_on(problem, POLICY_SIGNIFICANCE_GAIN)) d = d * (10.0f * sNode / sParent + 1.0f);
      if (policy_on(problem, POLICY_SIGNIFICANCE_CHANGE)) {
        const float larger = (sNode > sParent) ? sNode : sParent;
        const float smaller = (sNode > sParent) ? sParent : sNode;
        if (smaller == 0.0f) {
          sortLast = true;
        } else {
          d = d * (10.0f * (larger / smaller) + 1.0f);
        }
      }
    }
  }
  if (policy_on(problem, POLICY_ENTROPY)) {
    d = d * entropy(node.classCounts.data(), problem.numClasses, total);
  }
  if (policy_on(problem, POLICY_NEW_ENTROPY)) {
    d = d * entropy(node.newCounts.data(), problem.numClasses, newTotal);
  }
  if (policy_on(problem, POLICY_SUPPORT) && total > 0) d = d / floatTotal;
  if (policy_on(problem, POLICY_NEW_SUPPORT) && newTotal > 0) d = d / floatNewTotal;
  if (policy_on(problem, POLICY_PCT_NEW_SUPPORT) && total > 0) {
    if (newTotal == 0) {
      sortLast = true;
    } else {
      d = d * floatTotal / floatNewTotal;
    }
  }
  if (policy_on(problem, POLICY_LOW_SUPPORT) && total > 0) d = d * floatTotal;
  if (policy_on(problem, POLICY_UTILITY)) {
    d = divide_by_utility(d, best_utility(problem, node.classCounts));
  }
  if (policy_on(problem, POLICY_AVG_UTILITY)) {
    d = divide_by_average_utility(d, best_utility(problem, node.classCounts), total);
  }
  if (policy_on(problem, POLICY_NEW_UTILITY)) {
    d = divide_by_utility(d, best_utility(problem, node.newCounts));
  }
  if (policy_on(problem, POLICY_NEW_AVG_UTILITY)) {
    d = divide_by_average_utility(d, best_utility(problem, node.newCounts), newTotal);
  }
  if (policy_on(problem, POLICY_COVERAGE)) {
    const float c = coverage(problem, node.newCounts.data());
    if (c > 0.0f) d = d / c;
  }
  // The jitter factor is a double constant: the last product is formed in double and
  // rounded to float once.
  const int k = next_random() % 100;
  const double jittered = static_cast<double>(d) * (1.0 + k * 0.0000001);
  // A priority is a finite float: anything beyond the float range, or not a number at all,
  // sorts last.
  if (sortLast || !(jittered <= static_cast<double>(FLT_MAX))) return FLT_MAX;
  if (jittered < -static_cast<double>(FLT_MAX)) return -FLT_MAX;
  return static_cast<float>(jittered);
}

}  // namespace corvela
