// Times the searching static schemes on one numeric attribute of 1,000,000 training rows with
// 50,000 distinct values and 3 classes, as the loader hands it over (numbers in a float
// column, classes in a code column). The log goes to /dev/null at level 1, so the time is the
// sort, the blocks and the search, not the report.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "data/dataset.h"
#include "data/discretize.h"
#include "data/discretize_search.h"
#include "data/row_sort.h"
#include "run/problem.h"

namespace {

using corvela::DataSet;
using corvela::Problem;

constexpr int ROWS = 1000000;
constexpr int DISTINCT = 50000;

std::unique_ptr<Problem> make_bench_problem(const char* scheme, const char* a0, const char* a1,
                                            const char* a2, const char* a3) {
  auto problem = std::make_unique<Problem>();
  corvela::apply_defaults(*problem);
  // Log and output share one stream opened on /dev/null at level 1, and the caller closes it with
  // logStream.
  problem->logStream = std::fopen("/dev/null", "w");
  problem->outputStream = problem->logStream;
  problem->logLevel = 1;
  problem->numAttributes = 2;
  problem->classAttr = 1;
  problem->numClasses = 3;
  corvela::Attribute& x = problem->attributes[0];
  corvela::copy_name(x.name, "x");
  x.type = 'R';
  x.discType = 'S';
  x.isNumeric = 1;
  corvela::copy_name(x.scheme, scheme);
  // Every argument slot is set to "null" first, so the slots after the four given ones hold a
  // known word.
  for (corvela::Name& word : x.schemeArgs) corvela::copy_name(word, "null");
  corvela::copy_name(x.schemeArgs[0], a0);
  corvela::copy_name(x.schemeArgs[1], a1);
  corvela::copy_name(x.schemeArgs[2], a2);
  corvela::copy_name(x.schemeArgs[3], a3);
  corvela::Attribute& cls = problem->attributes[1];
  corvela::copy_name(cls.name, "class");
  cls.type = 'N';
  cls.numValues = 3;
  return problem;
}

// The class leans on the value (three bands with noise), so that cuts have something to find.
DataSet make_bench_set() {
  DataSet set{};
  set.capacity = ROWS;
  set.numInstances = ROWS;
  set.numAttributes = 2;
  // One float column and one code column: row r keeps its value in reals[r] and its class in
  // codes[r], and each row counts once.
  set.realWidth = 1;
  set.codeWidth = 1;
  set.isReal[0] = 1;
  set.isReal[1] = 0;
  set.counts.assign(ROWS, 1);
  set.reals.resize(ROWS);
  set.codes.resize(ROWS);
  std::uint32_t seed = 12345;
  for (int r = 0; r < ROWS; ++r) {
    seed = seed * 214013u + 2531011u;
    // distinct falls in 0..49999, so the values below run from 0 to 12499.75 in steps of 0.25,
    // with about 20 rows per value.
    int distinct = static_cast<int>((seed >> 8) % DISTINCT);
    seed = seed * 214013u + 2531011u;
    // The band is a third of the value range: distinct 20000 gives 20000*3/50000 = 1. 49999*3
    // still fits in an int.
    int band = distinct * 3 / DISTINCT;
    // When (seed >> 16) % 4 is 0, about one row in four, the class is drawn from 0..2 at random
    // and may still equal the band.
    int cls = ((seed >> 16) % 4 == 0) ? static_cast<int>((seed >> 20) % 3) : band;
    set.reals[static_cast<std::size_t>(r)] = static_cast<float>(distinct) * 0.25f;
    set.codes[static_cast<std::size_t>(r)] = static_cast<std::int8_t>(cls);
  }
  return set;
}

template <typename Scheme>
void run_scheme(benchmark::State& state, Scheme scheme, const char* name, const char* a0,
                const char* a1, const char* a2, const char* a3) {
  // The set and problem are built outside the timed loop, so each iteration runs the scheme again
  // on the same rows and problem.
  DataSet set = make_bench_set();
  auto problem = make_bench_problem(name, a0, a1, a2, a3);
  for (auto _ : state) {
    if (scheme(*problem, set, 0) != 0) state.SkipWithError("scheme failed");
    benchmark::DoNotOptimize(problem->attributes[0].separators.data());
  }
  // numValues is read after the last iteration, from the scheme's result on attribute 0.
  state.counters["values"] = problem->attributes[0].numValues;
  std::fclose(problem->logStream);
}

// The shared sort alone, to tell it from the search.
void BM_SortByAttribute(benchmark::State& state) {
  DataSet set = make_bench_set();
  auto problem = make_bench_problem("top-down", "none", "none", "none", "8");
  std::vector<int> index(ROWS);
  for (auto _ : state) {
    // The index is refilled with 0..ROWS-1 before each sort, so every iteration starts from the
    // same order.
    for (int i = 0; i < ROWS; ++i) index[static_cast<std::size_t>(i)] = i;
    corvela::sort_by_attribute(*problem, set, index.data(), ROWS, 0);
    benchmark::DoNotOptimize(index.data());
  }
  std::fclose(problem->logStream);
}

void BM_TopDownInfoGain8(benchmark::State& state) {
  run_scheme(state, corvela::discretize_top_down, "top-down", "info-gain", "none", "none", "8");
}

void BM_BottomUpInfoGainCount8(benchmark::State& state) {
  // Class factor info-gain, value factor none, count factor count, merged down to 8 values.
  run_scheme(state, corvela::discretize_bottom_up, "bottom-up", "info-gain", "none", "count", "8");
}

void BM_BottomUpInfoGainSigmaCount8(benchmark::State& state) {
  run_scheme(state, corvela::discretize_bottom_up, "bottom-up", "info-gain", "sigma", "count", "8");
}

void BM_ChiMerge(benchmark::State& state) {
  // Chi-merge reads a lowest of 2 and a highest of 8 values and a significance level of 0.3; the
  // fourth slot is unused.
  run_scheme(state, corvela::discretize_chi_merge, "chi-merge", "2", "8", "0.3", "null");
}

void BM_TopDownBottomUp8(benchmark::State& state) {
  // This splits top-down to 16 intervals, then merges back bottom-up to 8.
  run_scheme(state, corvela::discretize_top_down_bottom_up, "top-down-bottom-up", "info-gain",
             "none", "count", "8");
}

BENCHMARK(BM_SortByAttribute)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TopDownInfoGain8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BottomUpInfoGainCount8)->Unit(benchmark::kMillisecond)->Iterations(3);
// The sigma variant runs a single iteration, the other schemes three.
BENCHMARK(BM_BottomUpInfoGainSigmaCount8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ChiMerge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TopDownBottomUp8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
