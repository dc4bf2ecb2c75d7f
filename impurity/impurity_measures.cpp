// Impurity measures of a two-way split. Every measure reads the host's per-category side
// counts (left_count, right_count, indexed 1 to no_of_categories) and returns a 32-bit float
// where smaller means better. The code is C++ but needs only the C library: no exceptions, no
// allocation of its own (copies come from the host's ivector), no static objects.

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "impurity/impurity.h"

namespace {

// Sums of counts are formed in 64 bits: counts that a host holds in ints may add up beyond
// INT_MAX, and a float of the 64-bit sum stays finite.
using Sum = long long;

// The count of every category but the largest one (ties to the lower index). With no
// categories at all the largest index exceeds n and the minority is 0.
Sum minority_count(const int* counts, int n) {
  const int largest = largest_element(counts, n);
  if (largest > n) return 0;
  Sum minority = 0;
  for (int i = 1; i <= n; i++) {
    if (i != largest) minority += counts[i];
  }
  return minority;
}

Sum total_count(const int* counts, int n) {
  Sum total = 0;
  for (int i = 1; i <= n; i++) total += counts[i];
  return total;
}

// Spread of the category positions 1..n weighted by their counts, around the weighted mean.
// An empty side has mean 0 and spread 0.
float side_spread(const int* counts, int n) {
  float weighted = 0.0f;
  Sum total = 0;
  for (int i = 1; i <= n; i++) {
    weighted += static_cast<float>(i) * static_cast<float>(counts[i]);
    total += counts[i];
  }
  const float mean = total != 0 ? weighted / static_cast<float>(total) : 0.0f;
  float spread = 0.0f;
  for (int i = 1; i <= n; i++) {
    const float offset = static_cast<float>(i) - mean;
    spread += static_cast<float>(counts[i]) * offset * offset;
  }
  return spread;
}

// One entropy step, h - p log2(p): the product is formed in double from the float p and the
// float logarithm, and the difference rounded back to the float sum.
float minus_p_log_p(float h, float p) {
  if (p == 0.0f) return h;
  const double term = static_cast<double>(p) * static_cast<double>(mylog2(p));
  return static_cast<float>(static_cast<double>(h) - term);
}

// Entropy of one side's counts, whose sum is total (not 0).
float side_entropy(const int* counts, int n, Sum total) {
  float h = 0.0f;
  for (int j = 1; j <= n; j++) {
    h = minus_p_log_p(h, static_cast<float>(counts[j]) / static_cast<float>(total));
  }
  return h;
}

// Gini impurity of one side, 1 - sum of squared shares; 0 for an empty side. Each share is
// divided in double and kept as a float.
float side_gini(const int* counts, int n, Sum total) {
  if (total == 0) return 0.0f;
  float squares = 0.0f;
  for (int j = 1; j <= n; j++) {
    const float share =
        static_cast<float>(static_cast<double>(counts[j]) / static_cast<double>(total));
    squares += share * share;
  }
  return 1.0f - squares;
}

}  // namespace

// The larger of the two sides' minority counts (the points outside each side's largest
// category), as a float. Left (3, 1, 1) and right (0, 4, 0) give 2.
float maxminority(void) {
  const Sum left = minority_count(left_count, no_of_categories);
  const Sum right = minority_count(right_count, no_of_categories);
  return static_cast<float>(left > right ? left : right);
}

// The sum of the two sides' minority counts, as a float.
float summinority(void) {
  return static_cast<float>(minority_count(left_count, no_of_categories) +
                            minority_count(right_count, no_of_categories));
}

// Summed spread of the category positions on both sides. With three or more categories each
// side's counts are first sorted ascending in place, so the positions are the ranks of the
// counts; the host's arrays are copied (through ivector) beforehand and restored afterwards,
// so the caller sees them unchanged. With one or two categories the categories keep their own
// order. An empty side contributes 0.
float variance(void) {
  const int n = no_of_categories;
  int* leftCopy = nullptr;
  int* rightCopy = nullptr;
  if (n >= 3) {
    leftCopy = ivector(1, n);
    rightCopy = ivector(1, n);
    std::memcpy(leftCopy + 1, left_count + 1, sizeof(int) * static_cast<std::size_t>(n));
    std::memcpy(rightCopy + 1, right_count + 1, sizeof(int) * static_cast<std::size_t>(n));
    std::qsort(left_count + 1, static_cast<std::size_t>(n), sizeof(int), var_compare);
    std::qsort(right_count + 1, static_cast<std::size_t>(n), sizeof(int), var_compare);
  }
  const float left = side_spread(left_count, n);
  const float right = side_spread(right_count, n);
  if (n >= 3) {
    std::memcpy(left_count + 1, leftCopy + 1, sizeof(int) * static_cast<std::size_t>(n));
    std::memcpy(right_count + 1, rightCopy + 1, sizeof(int) * static_cast<std::size_t>(n));
    free_ivector(leftCopy, 1, n);
    free_ivector(rightCopy, 1, n);
  }
  return left + right;
}

// 1 / information gain of the split, the gain being the entropy of the whole set less the
// size-weighted entropies of the sides (logarithms by the host's mylog2). A gain of exactly 0
// gives 0 when one category holds every point (an empty set included), and FLT_MAX
// otherwise: the split separates nothing.
float info_gain(void) {
  const int n = no_of_categories;
  const Sum left = total_count(left_count, n);
  const Sum right = total_count(right_count, n);
  const Sum total = left + right;

  float whole = 0.0f;
  if (total != 0) {
    for (int j = 1; j <= n; j++) {
      whole = minus_p_log_p(whole,
                            static_cast<float>(static_cast<Sum>(left_count[j]) + right_count[j]) /
                                static_cast<float>(total));
    }
  }
  float sides = 0.0f;
  if (left != 0) {
    sides =
        static_cast<float>(left) * side_entropy(left_count, n, left) / static_cast<float>(total);
  }
  if (right != 0) {
    sides = sides + static_cast<float>(right) * side_entropy(right_count, n, right) /
                        static_cast<float>(total);
  }

  const float gain = whole - sides;
  if (gain != 0.0f) return static_cast<float>(1.0 / static_cast<double>(gain));
  if (total == 0) return 0.0f;
  for (int j = 1; j <= n; j++) {
    if (static_cast<Sum>(left_count[j]) + right_count[j] == total) return 0.0f;
  }
  return FLT_MAX;
}

// Size-weighted Gini index of the two sides, (L GL + R GR) / (L + R). An empty side
// contributes 0; with no points at all the index is 0 (there is nothing impure to weigh).
float gini_index(void) {
  const int n = no_of_categories;
  const Sum left = total_count(left_count, n);
  const Sum right = total_count(right_count, n);
  const Sum total = left + right;
  if (total == 0) return 0.0f;
  const float leftGini = side_gini(left_count, n, left);
  const float rightGini = side_gini(right_count, n, right);
  return (static_cast<float>(left) * leftGini + static_cast<float>(right) * rightGini) /
         static_cast<float>(total);
}

// 1 / twoing value of the split, tw = (L/T)(R/T) D^2 / 4 where D sums, over the categories,
// the absolute difference of the category's share of the left and of the right side (a share
// of an empty side is 0). The side totals are summed as floats. No points gives 0; a twoing
// value of 0 (every point on one side, or identical side shares) gives FLT_MAX. Two pure
// sides of 5 points each give 4.
float twoing(void) {
  const int n = no_of_categories;
  float left = 0.0f;
  float right = 0.0f;
  for (int j = 1; j <= n; j++) {
    left += static_cast<float>(left_count[j]);
    right += static_cast<float>(right_count[j]);
  }
  const float total = left + right;
  if (total == 0.0f) return 0.0f;

  float difference = 0.0f;
  for (int j = 1; j <= n; j++) {
    const float leftShare = left != 0.0f ? static_cast<float>(left_count[j]) / left : 0.0f;
    const float rightShare = right != 0.0f ? static_cast<float>(right_count[j]) / right : 0.0f;
    difference += std::fabs(leftShare - rightShare);
  }
  const float tw = (left / total) * (right / total) * difference * difference / 4.0f;
  if (tw == 0.0f) return FLT_MAX;
  return static_cast<float>(1.0 / static_cast<double>(tw));
}

// qsort comparison of the ints at a and b: *a - *b, so counts sort ascending. The difference
// is formed in 64 bits and clamped, so extreme values keep the right sign instead of
// overflowing.
int var_compare(const void* a, const void* b) {
  const long long difference =
      static_cast<long long>(*static_cast<const int*>(a)) - *static_cast<const int*>(b);
  if (difference > INT_MAX) return INT_MAX;
  if (difference < INT_MIN) return INT_MIN;
  return static_cast<int>(difference);
}
