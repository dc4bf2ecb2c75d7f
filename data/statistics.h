#pragma once

#include "data/dataset.h"
#include "run/problem.h"

namespace corvela {

// Writes "Correlations for %s\n" for every attribute and, below it, "Corr(%s,%s)=%g\n" for
// each later numeric attribute (neither being the class) correlated at 0.9 or more, or at
// -0.9 or less.
void print_correlations(const Problem& problem, const DataSet& set);

// The correlation coefficient of attributes a and b over the rows, each weighted by its
// count, from sums kept in floats. 0 when either attribute has no spread or the set is empty.
float correlation(const DataSet& set, int a, int b);

// Fills classPriors with each class's share of the training lines (rows weighted by count)
// and writes "Computing Priors, n=%d :" with one "%g " per class and a line end. An empty
// set leaves every share 0.
void compute_priors(Problem& problem, const DataSet& set);

}  // namespace corvela
