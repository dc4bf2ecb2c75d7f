#pragma once

#include <array>

#include "data/intervals.h"
#include "run/problem.h"

namespace corvela {

// The chi-square normalizing constants by degrees of freedom 1..13 (entry 0 unused).
inline constexpr std::array<double, 14> CHI_GAMMA = {0.0,    0.4019, 0.501,    0.402,    0.253,
                                                     0.137,  0.065,  0.028,    0.0115,   0.0043,
                                                     0.0016, 0.0005, 0.000165, 0.0000528};

// The class side of merging neighbours a and b (see ClassFactor).
float class_factor(const Problem& problem, const IntervalNode& a, const IntervalNode& b, int kind);

// The count factor of a merged pair on its total t: 1, t, ln t (0 when t is 0), t x t,
// sqrt t, or the sum of each class count times the utility of predicting that class right.
float merge_count_of(const Problem& problem, const IntervalNode& merged, int kind);

// Merges the cheapest pair of neighbours until `target` intervals are left; returns the new
// count of intervals (unchanged when it is at most the target).
int merge_loop(const Problem& problem, const SortedColumn& column, int classKind, int valueKind,
               int countKind, int target, int count, IntervalNode* intervals);

// The chi-square statistic of the class distributions of two neighbours, in 32-bit floats:
// expected counts below 0.5 count as 0.5.
float chi_square(const Problem& problem, const IntervalNode& a, const IntervalNode& b);

// The chi-square value at which the density of k degrees of freedom integrates to 1 - alpha:
// 0.0001 when 1 - alpha is not positive. The rounded constants keep the integral of few
// degrees of freedom below 1 (about 0.81, 0.90, 0.96 and 0.99 for 1 to 4), so a common
// level may never be reached: the integration then ends at the first x whose step leaves
// the 64-bit sum unchanged, and returns that x. k outside 1..13 reports and ends the program.
double chi_critical(double alpha, int k, const Problem& problem);

// Merges the pair of neighbours with the smallest statistic while the count is at least
// `highest`; between `lowest` and `highest` only while that statistic is below `threshold`.
// Returns the new count of intervals.
int chi_merge_loop(const Problem& problem, int lowest, int highest, double threshold, int count,
                   IntervalNode* intervals);

}  // namespace corvela
