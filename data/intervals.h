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

// A new interval with zero counts over first..last; on allocation failure reports
// "Not enough memory (static discretization;2)" and ends the program.
IntervalNode* new_interval(const Problem& problem, int first, int last);

// Gives back every node of a list.
void free_intervals(IntervalNode* list);

// Folds the successor into `node` (class counts, last position, link) and gives the
// successor back.
void merge_next(IntervalNode& node);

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

// The mean (VALUE_MEAN) or the standard deviation (otherwise) of n positions from their
// 32-bit sum and sum of squares; 0 for no positions and when the square of the deviation
// is not positive.
float value_from_sums(int kind, float sum, float squares, int n);

// Sets the attribute's numValues (at least 1) and the separators halfway between adjacent
// intervals, then gives the list back.
void set_separators(Problem& problem, const SortedColumn& column, int a, IntervalNode* intervals);

// Writes "%d. %f-%f (" and the class counts of each interval.
void print_intervals(const Problem& problem, const SortedColumn& column,
                     const IntervalNode* intervals);

}  // namespace corvela
