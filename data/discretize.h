#pragma once

#include "data/dataset.h"
#include "run/problem.h"

namespace corvela {

// Discretizes every attribute but the class attribute, in index order. Returns 0, or -1
// when a scheme fails.
[[nodiscard]] int discretize_attributes(Problem& problem, DataSet& set);

// Runs the static scheme of attribute a and names its values "1".."numValues".
[[nodiscard]] int discretize_attribute(Problem& problem, DataSet& set, int a);

// Runs the static scheme of a numeric class attribute ("sigma", "uniform", "uniform-count").
[[nodiscard]] int discretize_class(Problem& problem, DataSet& set);

// Fills minValue, maxValue, mean and stdDev of attribute a over the rows of the set.
void compute_statistics(Problem& problem, const DataSet& set, int a);

// Writes "Min=%g, Max=%g, Avg=%g, STD=%g\n" for attribute a and flushes.
void print_statistics(const Problem& problem, int a);

// Writes the class distribution report of attribute a.
void print_distribution(const Problem& problem, const DataSet& set, int a);

}  // namespace corvela
