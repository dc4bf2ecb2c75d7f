#pragma once

#include <array>

#include "run/problem.h"

namespace corvela {

// Class counts of one candidate attribute over the rows that reach a node.
struct CountTable {
  std::array<std::array<int, MAX_CLASSES>, MAX_VALUES> counts;     // n[v][c], weighted
  std::array<std::array<int, MAX_CLASSES>, MAX_VALUES> newCounts;  // m[v][c], balance < 1
  std::array<int, MAX_VALUES> valueTotals;                         // T_v
  std::array<int, MAX_VALUES> rows;                                // r_v, rows not weighted
  std::array<int, MAX_CLASSES> classTotals;                        // T_c
  int total;                                                       // T
  int rowCount;                                                    // R
};

// Sum over classes c of counts[c] * U[r][c].
float utility_of_class(const Problem& problem, const int* counts, int r);

// Sum over classes c of counts[c] * U[c][c].
float coverage(const Problem& problem, const int* counts);

// -sum counts[c]/T * ln(counts[c]/T) over the first n positive counts; 0 when T <= 0.
float entropy(const int* counts, int n, int total);

// Significance of class k by the problem's significance method (smaller is more
// significant, 0..1); 1.0 for an unknown method.
float significance(const Problem& problem, const int* counts, int total, int k);

// Significance over the counts scaled to a total of at most 30 (exploration policies).
float scaled_significance(const Problem& problem, const int* counts, int total);

// The rule acceptance test: the accepted class, or -1. Writes its two outputs, each -1
// unless the test got to computing it.
int acceptance_test(const Problem& problem, const int* classCounts, const int* newCounts,
                    float& significanceOut, float& utilityOut);

// Score of a candidate attribute by "attr-selection-measure" (higher is better).
float attribute_score(const Problem& problem, const CountTable& table, int numValues);

// P(X >= k) for a binomial X with n trials and rate p; the normal approximation above 30.
// A rate of 0 or 1 gives the certain answer (0 or 1).
// The exact tails are remembered per rate (for up to 128 rates), so a repeated question is
// answered with the same double without summing again.
double binomial_tail(int k, int n, double p);
// The same tail, always summed afresh; binomial_tail must agree with it bit for bit.
double plain_binomial_tail(int k, int n, double p);
double normal_tail(int k, int n, double p);

// The cumulative F distribution with m and n degrees of freedom at x, with m capped at 300
// and n at 5000; -1 when either is below 1.
double f_distribution_cdf(double m, double n, double x);

}  // namespace corvela
