// Loading speed and peak memory of the training set loader on a generated training set of
// 1,000,000 lines with 10 attributes: nominal, numeric with "uniform-count", one manual
// numeric, one filler and a nominal class. Reports lines per second and the peak resident
// memory of the process (which also holds the generator's small buffers).
//
//   cmake -S . -B build-bench -DCORVELA_BENCH=ON -DCORVELA_TESTS=OFF
//   cmake --build build-bench --target load_bench && ./build-bench/load_bench

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "data/dataset.h"
#include "data/loader.h"
#include "run/problem.h"

namespace {

using corvela::Attribute;
using corvela::copy_name;
using corvela::Problem;

constexpr int LINES = 1000000;

// A linear congruential step that returns 15 bits of the state, 0..32767.
std::uint32_t next_random(std::uint32_t& state) {
  state = state * 214013u + 2531011u;
  return (state >> 16) & 32767u;
}

void nominal(Attribute& attr, const char* name, std::initializer_list<const char*> values) {
  copy_name(attr.name, name);
  attr.type = 'N';
  // Each value name goes into the slot at numValues, which then grows by one.
  for (const char* v : values) copy_name(attr.valueNames[attr.numValues++], v);
}

void uniform_count(Attribute& attr, const char* name, const char* values) {
  copy_name(attr.name, name);
  attr.type = 'R';
  attr.discType = 'S';
  attr.isNumeric = 1;
  // The attribute is static with scheme "uniform-count"; its first argument is the number of
  // values, and the other slots hold "null".
  copy_name(attr.scheme, "uniform-count");
  for (auto& slot : attr.schemeArgs) copy_name(slot, "null");
  copy_name(attr.schemeArgs[0], values);
}

std::unique_ptr<Problem> bench_problem(std::FILE* log) {
  auto problem = std::make_unique<Problem>();
  corvela::apply_defaults(*problem);
  problem->logStream = log;
  problem->outputStream = log;
  problem->numAttributes = 10;
  auto& at = problem->attributes;
  nominal(at[0], "colour", {"red", "green", "blue"});
  uniform_count(at[1], "width", "8");
  nominal(at[2], "shape", {"round", "square", "oval", "star", "ring"});
  uniform_count(at[3], "height", "4");
  uniform_count(at[4], "weight", "16");
  nominal(at[5], "shiny", {"yes", "no"});
  copy_name(at[6].name, "age");
  at[6].type = 'R';
  // age is discretized by hand: 4 values cut at 10, 40 and 70, so no scheme runs for it.
  at[6].discType = 'M';
  at[6].numValues = 4;
  at[6].separators[0] = 10.0f;
  at[6].separators[1] = 40.0f;
  at[6].separators[2] = 70.0f;
  copy_name(at[7].name, "id");
  // id is a filler column; the generator writes "row<i>", a different word on each line.
  at[7].type = 'F';
  uniform_count(at[8], "price", "10");
  nominal(at[9], "class", {"good", "bad"});
  problem->classAttr = 9;
  problem->numClasses = 2;
  return problem;
}

// Writes the training set once per process.
const std::string& training_file() {
  // A static local set by a lambda writes the file on the first call only. The process id in the
  // name keeps concurrent runs apart.
  static const std::string path = [] {
    std::string p = "/tmp/corvela-load-bench-" + std::to_string(getpid()) + ".dat";
    std::FILE* f = std::fopen(p.c_str(), "w");
    const char* colours[] = {"red", "green", "blue"};
    const char* shapes[] = {"round", "square", "oval", "star", "ring"};
    std::uint32_t state = 1;
    for (int i = 0; i < LINES; ++i) {
      const auto r = [&state] { return next_random(state); };
      // Ten fields per line, in attribute order. The order in which the r() calls are evaluated is
      // unspecified, but each field's range holds either way, for example width 0.00..199.99 and
      // class "good" when r() % 3 is nonzero.
      std::fprintf(f, "%s %u.%02u %s %u.%u %u.%03u %s %u row%d %u.%02u %s\n", colours[r() % 3],
                   r() % 200, r() % 100, shapes[r() % 5], r() % 50, r() % 10, r() % 1000,
                   r() % 1000, (r() % 2) ? "yes" : "no", r() % 100, i, r() % 500, r() % 100,
                   (r() % 3) ? "good" : "bad");
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_LoadTrainingSet(benchmark::State& state) {
  const std::string& path = training_file();
  std::FILE* log = std::fopen("/dev/null", "w");
  int distinct = 0;
  for (auto _ : state) {
    // A fresh problem each iteration, so every load starts from the same description.
    auto problem = bench_problem(log);
    corvela::DataSet set{};
    if (corvela::load_training_set(*problem, path.c_str(), set) < 0) {
      state.SkipWithError("load failed");
      break;
    }
    distinct = set.numInstances;
    // Freeing the set each pass keeps the peak resident size to one loaded set at a time.
    corvela::free_data_set(set);
  }
  std::fclose(log);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(LINES) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["distinct_rows"] = distinct;
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LoadTrainingSet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// A hand-written main removes the training file after all benchmarks have run. If no benchmark
// ran, training_file() writes the file here and it is removed at once.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(training_file().c_str());
  return 0;
}
