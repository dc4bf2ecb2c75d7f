#pragma once

#include <array>
#include <vector>

#include "data/dataset.h"
#include "data/scheme_args.h"
#include "run/problem.h"

namespace corvela {

// One interval of rows: a range of positions in the rows sorted by the attribute's value.
// Lists are singly linked in ascending order of value; the scheme that builds a list owns
// every node of it and gives it back with free_intervals.
struct IntervalNode {
  std::array<int, MAX_CLASSES> classCounts;
  int first;  // first sorted position, included
  int last;   // last sorted position, included
  IntervalNode* next;
};

// The attribute's values and the rows' class codes in sorted order, so that the searching
// schemes read position p as values[p] and classes[p] without going through the data set.
struct SortedColumn {
  std::vector<float> values;
  std::vector<int> classes;
};

// The chi-square normalizing constants by degrees of freedom 1..13 (entry 0 unused).
inline constexpr std::array<double, 14> CHI_GAMMA = {0.0,    0.4019, 0.501,    0.402,    0.253,
                                                     0.137,  0.065,  0.028,    0.0115,   0.0043,
                                                     0.0016, 0.0005, 0.000165, 0.0000528};

// A new interval with zero counts over first..last; on allocation failure reports
// "Not enough memory (static discretization;2)" and ends the program.
IntervalNode* new_interval(const Problem& problem, int first, int last);

// Gives back every node of a list.
void free_intervals(IntervalNode* list);

// Sorts the rows of the set by attribute a (sort_by_attribute) and copies the sorted values
// and class codes. On allocation failure reports `memoryMessage` and ends the program.
SortedColumn sort_column(const Problem& problem, const DataSet& set, int a,
                         const char* memoryMessage);

// The maximal runs of equal values, in ascending order, with neighbouring runs merged
// while together they hold rows of at most one class. Sets `count` to the number of blocks;
// an empty column gives an empty list.
IntervalNode* build_blocks(const Problem& problem, const SortedColumn& column, int& count);

// One interval over every position, with the class totals; none for an empty column.
IntervalNode* whole_interval(const Problem& problem, const SortedColumn& column);

// The class entropy of counts x[0..n-1] (natural logarithm), 0 when the total is 0; a
// 32-bit float sum of float terms.
float class_entropy(const int* x, int n);

// The value factor over positions first..last (each row once), with 32-bit float sums:
// 1, the range, the mean, or the standard deviation (0 when its square is not positive).
// An empty range gives 0 for every factor but "none".
float value_of(int kind, const float* values, int first, int last);

// The count factor of a cut with L rows left and R rows right, on g = sqrt(L x R):
// 1, g, ln g (0 when g is 0), g x g, sqrt g, and 1 for "util".
float count_of(int kind, int leftRows, int rightRows);

// The score of cutting `interval` after the rows whose class counts are `left`, with the
// interval's value factor already computed. 0 when no class has minDiscSupport rows on both
// sides; an empty side contributes no entropy.
float score_split(const Problem& problem, int evaluation, int countKind, float valueFactor,
                  const IntervalNode& interval, const int* left);

// Cuts `interval` after sorted position `cut`: the interval keeps first..cut with the counts
// `left` (MAX_CLASSES entries), and a new interval with the rest is linked after it.
void split_interval(const Problem& problem, IntervalNode& interval, int cut, const int* left);

// Splits the best interval at the best cut until there are `target` intervals or no cut
// scores above 0; returns the new count of intervals. `blocks` are the candidate cuts.
int split_loop(const Problem& problem, const SortedColumn& column, const IntervalNode* blocks,
               IntervalNode* intervals, int count, int target, int evaluation, int valueKind,
               int countKind);

// Sets the attribute's numValues (at least 1) and the separators halfway between adjacent
// intervals, then gives the list back.
void set_separators(Problem& problem, const SortedColumn& column, int a, IntervalNode* intervals);

// Writes "%d. %f-%f (" and the class counts of each interval.
void print_intervals(const Problem& problem, const SortedColumn& column,
                     const IntervalNode* intervals);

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
