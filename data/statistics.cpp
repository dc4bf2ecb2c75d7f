// The one home of two small statistics over a loaded data set, each row weighted by its count: the
// report of strongly correlated numeric attributes, and the class priors that the rule measures and
// the rules file use. Sums are kept in floats, as the stored results are.

#include "data/statistics.h"

#include <cmath>
#include <cstdio>

#include "run/log.h"

namespace corvela {

namespace {

// The square root of a variance that rounding may have left a little below zero.
float spread(float meanOfSquares, float mean) {
  const float variance = meanOfSquares - mean * mean;
  return variance > 0.0f ? std::sqrt(variance) : 0.0f;
}

}  // namespace

float correlation(const DataSet& set, int a, int b) {
  float sumW = 0.0f;
  float sumA = 0.0f;
  float sumB = 0.0f;
  float sumAA = 0.0f;
  float sumBB = 0.0f;
  float sumAB = 0.0f;
  for (int row = 0; row < set.numInstances; ++row) {
    const float w = static_cast<float>(set.counts[static_cast<std::size_t>(row)]);
    const float va = get_value(set, row, a);
    const float vb = get_value(set, row, b);
    sumW += w;
    sumA += w * va;
    sumB += w * vb;
    sumAA += w * (va * va);
    sumBB += w * (vb * vb);
    sumAB += w * va * vb;
  }
  if (!(sumW > 0.0f)) return 0.0f;
  const float meanA = sumA / sumW;
  const float meanB = sumB / sumW;
  const float sdA = spread(sumAA / sumW, meanA);
  const float sdB = spread(sumBB / sumW, meanB);
  if (sdA == 0.0f || sdB == 0.0f) return 0.0f;
  return (sumAB / sumW - meanA * meanB) / (sdA * sdB);
}

void print_correlations(const Problem& problem, const DataSet& set) {
  for (int i = 0; i < problem.numAttributes; ++i) {
    log_flush_at(problem, 0, "Correlations for %s\n", problem.attributes[i].name.data());
    if (i == problem.classAttr || problem.attributes[i].type != 'R') continue;
    for (int j = i + 1; j < problem.numAttributes; ++j) {
      if (j == problem.classAttr || problem.attributes[j].type != 'R') continue;
      const float r = correlation(set, i, j);
      // Compared with the float nearest 0.9, so that a coefficient of 0.9 is listed.
      if (r >= 0.9f || r <= -0.9f) {
        log_flush_at(problem, 0, "Corr(%s,%s)=%g\n", problem.attributes[i].name.data(),
                     problem.attributes[j].name.data(), static_cast<double>(r));
      }
    }
  }
}

void compute_priors(Problem& problem, const DataSet& set) {
  log_flush_at(problem, 0, "Computing Priors, n=%d :", set.numInstances);
  problem.classPriors.fill(0.0f);
  const int classAttr = problem.classAttr;
  for (int row = 0; row < set.numInstances; ++row) {
    const int c = static_cast<int>(get_value(set, row, classAttr));
    if (c >= 0 && c < MAX_CLASSES) {
      problem.classPriors[static_cast<std::size_t>(c)] +=
          static_cast<float>(set.counts[static_cast<std::size_t>(row)]);
    }
  }
  float total = 0.0f;
  for (int c = 0; c < problem.numClasses; ++c)
    total += problem.classPriors[static_cast<std::size_t>(c)];
  for (int c = 0; c < problem.numClasses; ++c) {
    float& prior = problem.classPriors[static_cast<std::size_t>(c)];
    // An empty training set has no lines to share out: every share stays 0.
    if (total > 0.0f) prior /= total;
    std::fprintf(problem.logStream, "%g ", static_cast<double>(prior));
  }
  log_flush_at(problem, 0, "\n");
}

}  // namespace corvela
