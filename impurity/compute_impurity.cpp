// Split bookkeeping for the host's oblique splits: the hyperplane value of each point, the
// per-category counts of the two sides, the perfect-split test and the impurity of the split
// (by twoing). All state is the host's; these routines only read and write its globals.

#include <cstdio>

#include "impurity/impurity.h"

namespace {

// A category the count arrays have a slot for. Points outside 1..no_of_categories are left
// uncounted rather than written past the host's arrays; compute_impurity then reports the
// counts as inconsistent.
bool counted_category(int category) { return category >= 1 && category <= no_of_categories; }

}  // namespace

// Zeroes left_count and right_count at 1..no_of_categories.
void reset_counts(void) {
  for (int i = 1; i <= no_of_categories; i++) {
    right_count[i] = 0;
    left_count[i] = 0;
  }
}

// Recomputes val for points[1..no_of_points] when coeff_modified is set: val is the constant
// term coeff_array[d + 1] plus dimension[j] x coeff_array[j] for j = 1..d, each product formed
// in float and added to the double sum. Clears coeff_modified. Does nothing when
// coeff_modified is 0.
void find_values(ImpurityPoint** points, int no_of_points) {
  if (coeff_modified == 0) return;
  const int d = no_of_dimensions;
  for (int i = 1; i <= no_of_points; i++) {
    ImpurityPoint* point = points[i];
    double value = static_cast<double>(coeff_array[d + 1]);
    for (int j = 1; j <= d; j++) {
      value = value + static_cast<double>(point->dimension[j] * coeff_array[j]);
    }
    point->val = value;
  }
  coeff_modified = 0;
}

// Fills the side counts from points[1..no_of_points]. With flag 0 every point is counted on
// the right. Otherwise a point goes left when its val is negative and right when it is 0 or
// more; stale values (coeff_modified 1) are first reported on stderr and recomputed.
void set_counts(ImpurityPoint** points, int no_of_points, int flag) {
  reset_counts();
  if (flag == 0) {
    for (int i = 1; i <= no_of_points; i++) {
      const int category = points[i]->category;
      if (counted_category(category)) right_count[category]++;
    }
    return;
  }
  if (coeff_modified == 1) {
    std::fprintf(stderr, "Set_Counts: Val fields of points are incorrect. Recomputing..\n");
    find_values(points, no_of_points);
  }
  for (int i = 1; i <= no_of_points; i++) {
    const int category = points[i]->category;
    if (!counted_category(category)) continue;
    if (points[i]->val < 0) {
      left_count[category]++;
    } else {
      right_count[category]++;
    }
  }
}

// Index of the largest of array[1..n]; ties keep the lower index, and n below 2 gives 1.
int largest_element(const int* array, int n) {
  int best = 1;
  for (int i = 2; i <= n; i++) {
    if (array[best] < array[i]) best = i;
  }
  return best;
}

// 1 when the split is perfect: each side holds one category only, and not the same one (an
// empty side counts as holding category 1). 0 otherwise, and 0 when there are no categories.
int stop_splitting(void) {
  const int n = no_of_categories;
  if (n < 1) return 0;
  // Sums in 64 bits: the counts may add up beyond INT_MAX.
  long long left = 0;
  long long right = 0;
  for (int i = 1; i <= n; i++) {
    left += left_count[i];
    right += right_count[i];
  }
  const int leftLargest = largest_element(left_count, n);
  const int rightLargest = largest_element(right_count, n);
  return left_count[leftLargest] == left && right_count[rightLargest] == right &&
                 leftLargest != rightLargest
             ? 1
             : 0;
}

// Impurity of the split held in the counts, for a set of no_of_points points: 0 for fewer
// than 2 points and for a perfect split, the twoing measure otherwise. Counts that do not add
// up to no_of_points are reported through the host's error, and the impurity is still
// computed from them.
float compute_impurity(int no_of_points) {
  if (no_of_points < 2) return 0.0f;
  long long counted = 0;
  for (int i = 1; i <= no_of_categories; i++) {
    counted += static_cast<long long>(left_count[i]) + right_count[i];
  }
  if (counted != no_of_points) {
    error("Compute_Impurity: Left_Count and Right_Count not correctly set.");
  }
  if (stop_splitting() == 1) return 0.0f;
  return twoing();
}
