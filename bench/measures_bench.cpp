// Cost of the significance arithmetic that the search pays per judged node: the exact
// binomial sum (up to 30 trials), the normal approximation above it (one F distribution
// value with 1 and 5000 degrees of freedom), and the scaled significance.

#include <benchmark/benchmark.h>

#include <memory>

#include "learn/measures.h"

namespace {

using corvela::Problem;

void BM_BinomialTailExact(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(corvela::binomial_tail(10 + (k & 15), 30, 0.3));
    ++k;
  }
}
BENCHMARK(BM_BinomialTailExact);

void BM_BinomialTailNormal(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(corvela::binomial_tail(300 + (k & 255), 1000, 0.3));
    ++k;
  }
}
BENCHMARK(BM_BinomialTailNormal);

void BM_ScaledSignificance(benchmark::State& state) {
  auto problem = std::make_unique<Problem>();
  problem->numClasses = 4;
  problem->significanceMethod = corvela::SIGNIFICANCE_BINOMIAL_EACH;
  problem->classPriors = {0.4f, 0.3f, 0.2f, 0.1f};
  int counts[corvela::MAX_CLASSES] = {500, 300, 150, 50};
  for (auto _ : state) {
    counts[0] = 500 + (counts[0] & 7);
    benchmark::DoNotOptimize(corvela::scaled_significance(*problem, counts, 1000));
  }
}
BENCHMARK(BM_ScaledSignificance);

}  // namespace

BENCHMARK_MAIN();
