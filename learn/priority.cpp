// The priority of a node in the search queue. Each "exploration-policy" word contributes a
// factor and the factors multiply, so the words decide the order in which the search space
// is explored. The product is formed in double and stored as a 32-bit float; a small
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
double best_utility(const Problem& problem, const std::array<int, MAX_CLASSES>& counts) {
  double best = -50.0;
  for (int r = 0; r < problem.numClasses; ++r) {
    const double u = utility_of_class(problem, counts.data(), r);
    if (u > best) best = u;
  }
  return best;
}

// The utility factor: a utility M of 0 or more divides by M + 1, a negative one by e^M.
double utility_factor(double m) { return (m >= 0.0) ? 1.0 / (m + 1.0) : 1.0 / std::exp(m); }

// The average-utility factor. Without rows there is no average: it counts as 0, which leaves
// the product unchanged (the plain quotient would be 0 / 0).
double average_utility_factor(double m, int total) {
  double average = (total != 0) ? m / total : 0.0;
  if (average < -50.0) average = -50.0;
  return utility_factor(average);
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

}  // namespace

float node_priority(const Problem& problem, const SEtreeNode& node, int length,
                    const Condition* path, const std::int16_t* positions, int greatestPosition,
                    float score) {
  // Where a factor would divide by zero the node is sorted after every other node. The
  // remaining factors and the jitter are still worked out, so the random stream moves on
  // exactly as for any other node.
  bool sortLast = false;
  double d = 1.0;
  const int total = sum_counts(problem, node.classCounts);
  const int newTotal = sum_counts(problem, node.newCounts);
  const SEtreeNode* parent = node.parent;

  if (policy_on(problem, POLICY_DT_PLUS)) {
    bool allBest = true;
    for (int i = 0; i < length; ++i) {
      if (positions[i] != 0) allBest = false;
    }
    if (allBest) return 0.0f;
  }
  for (int f = 0; f < problem.focusCount && f < MAX_FOCUS; ++f) {
    if (!in_focus(problem, f, length, path)) continue;
    if (problem.focusWeight[f] == 0.0f) {
      sortLast = true;
    } else {
      d = d / problem.focusWeight[f];
    }
  }
  if (policy_on(problem, POLICY_CARDINALITY)) d = d * length;
  if (policy_on(problem, POLICY_BEAM)) {
    d = d * greatestPosition;
    if (d == 0.0) return 0.0f;
  }
  if (policy_on(problem, POLICY_BEST_PREFERENCE)) d = d * (2.0 - static_cast<double>(score));
  if (policy_on(problem, POLICY_INFO_GAIN) && parent != nullptr) {
    const double hParent = entropy(parent->classCounts.data(), problem.numClasses,
                                   sum_counts(problem, parent->classCounts));
    const double hNode = entropy(node.classCounts.data(), problem.numClasses, total);
    double r = 0.0;
    if (hParent != 0.0) r = (hParent - hNode) / (hParent + hNode);
    if (r < 0.0) r = 0.001;
    d = d * (1.0 - r);
  }
  const bool needSignificance = policy_on(problem, POLICY_SIGNIFICANCE) ||
                                policy_on(problem, POLICY_SIGNIFICANCE_GAIN) ||
                                policy_on(problem, POLICY_SIGNIFICANCE_CHANGE);
  const double sNode =
      needSignificance ? scaled_significance(problem, node.classCounts.data(), total) : 0.0;
  if (policy_on(problem, POLICY_SIGNIFICANCE)) d = d * (10.0 * sNode + 1.0);
  if ((policy_on(problem, POLICY_SIGNIFICANCE_GAIN) ||
       policy_on(problem, POLICY_SIGNIFICANCE_CHANGE)) &&
      parent != nullptr) {
    const double sParent = scaled_significance(problem, parent->classCounts.data(),
                                               sum_counts(problem, parent->classCounts));
    if (sParent != 0.0) {
      if (policy_on(problem, POLICY_SIGNIFICANCE_GAIN)) d = d * (10.0 * sNode / sParent + 1.0);
      if (policy_on(problem, POLICY_SIGNIFICANCE_CHANGE)) {
        const double larger = (sNode > sParent) ? sNode : sParent;
        const double smaller = (sNode > sParent) ? sParent : sNode;
        if (smaller == 0.0) {
          sortLast = true;
        } else {
          d = d * (10.0 * (larger / smaller) + 1.0);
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
  if (policy_on(problem, POLICY_SUPPORT) && total > 0) d = d / total;
  if (policy_on(problem, POLICY_NEW_SUPPORT) && newTotal > 0) d = d / newTotal;
  if (policy_on(problem, POLICY_PCT_NEW_SUPPORT) && total > 0) {
    if (newTotal == 0) {
      sortLast = true;
    } else {
      d = d * total / newTotal;
    }
  }
  if (policy_on(problem, POLICY_LOW_SUPPORT) && total > 0) d = d * total;
  if (policy_on(problem, POLICY_UTILITY)) {
    d = d * utility_factor(best_utility(problem, node.classCounts));
  }
  if (policy_on(problem, POLICY_AVG_UTILITY)) {
    d = d * average_utility_factor(best_utility(problem, node.classCounts), total);
  }
  if (policy_on(problem, POLICY_NEW_UTILITY)) {
    d = d * utility_factor(best_utility(problem, node.newCounts));
  }
  if (policy_on(problem, POLICY_NEW_AVG_UTILITY)) {
    d = d * average_utility_factor(best_utility(problem, node.newCounts), newTotal);
  }
  if (policy_on(problem, POLICY_COVERAGE)) {
    const double c = coverage(problem, node.newCounts.data());
    if (c > 0.0) d = d / c;
  }
  const int k = next_random() % 100;
  d = d * (1.0 + k * 0.0000001);
  // A priority is a finite float: anything beyond the float range, or not a number at all,
  // sorts last.
  if (sortLast || !(d <= static_cast<double>(FLT_MAX))) return FLT_MAX;
  if (d < -static_cast<double>(FLT_MAX)) return -FLT_MAX;
  return static_cast<float>(d);
}

}  // namespace corvela
