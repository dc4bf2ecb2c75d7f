#pragma once

#include <vector>

#include "data/dataset.h"
#include "run/problem.h"

namespace corvela {

// Sorts n row indices by compare_rows with the merge sort whose order among equal rows
// decides which line stands for a group of duplicates: exchange sort below 20 entries,
// otherwise halves split at n/2, and equal rows take the second half's entry first.
// A merge array that cannot be had writes "Corvela: Not enough memory for sort procedure"
// and ends the program.
void sort_rows(const Problem& problem, const DataSet& set, int* index, int n);

// Sorts n row indices ascending by the value of attribute a with the same merge sort: the
// exchange sort of fewer than 20 entries puts equal values in order of their class value,
// the merge takes the second half's entry first among equal values without looking at the
// class. A merge array that cannot be had reports "Not enough memory (static
// discretization;2)" and ends the program.
void sort_by_attribute(const Problem& problem, const DataSet& set, int* index, int n, int a);

// The row indices 0 .. numInstances-1 sorted by attribute a (sort_by_attribute). An index
// array that cannot be had reports "Not enough memory (static discretization)" and ends the
// program.
std::vector<int> sorted_rows(const Problem& problem, const DataSet& set, int a);

// The values of attribute a in the order in which sort_by_attribute puts the rows, for
// schemes that read only the values at sorted positions; the same memory failure as
// sorted_rows.
std::vector<float> sorted_values(const Problem& problem, const DataSet& set, int a);

}  // namespace corvela
