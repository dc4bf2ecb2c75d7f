// The counting pass of node expansion: the class count tables of every candidate attribute
// over the rows that reach a node, from the row-major one-byte codes. Reports the cells
// (row x candidate attribute) counted per second.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "learn/expand.h"
#include "run/random.h"

namespace corvela {
namespace {

constexpr int ROWS = 100000;
constexpr int ATTRIBUTES = 12;  // plus the class attribute
constexpr int CLASSES = 3;

struct Data {
  std::unique_ptr<Problem> problem = std::make_unique<Problem>();
  DataSet set{};
  Data() {
    apply_defaults(*problem);
    problem->numAttributes = ATTRIBUTES + 1;
    problem->classAttr = ATTRIBUTES;
    problem->numClasses = CLASSES;
    seed_random(1);
    for (int a = 0; a < ATTRIBUTES; ++a) problem->attributes[a].numValues = 4 + a % 5;
    problem->attributes[ATTRIBUTES].numValues = CLASSES;
    set.numAttributes = ATTRIBUTES + 1;
    set.codeWidth = ATTRIBUTES + 1;
    set.numInstances = ROWS;
    set.capacity = ROWS;
    for (int a = 0; a <= ATTRIBUTES; ++a) set.column[a] = a;
    set.codes.resize(static_cast<std::size_t>(ROWS) * (ATTRIBUTES + 1));
    set.counts.resize(ROWS);
    set.balance.resize(ROWS);
    for (int r = 0; r < ROWS; ++r) {
      for (int a = 0; a <= ATTRIBUTES; ++a) {
        set.codes[static_cast<std::size_t>(r) * (ATTRIBUTES + 1) + static_cast<std::size_t>(a)] =
            static_cast<std::int8_t>(next_random() % problem->attributes[a].numValues);
      }
      set.counts[static_cast<std::size_t>(r)] = 1 + next_random() % 3;
      set.balance[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(next_random() % 3 - 1);
    }
  }
};

// The root: every row, no condition to test, all 12 attributes counted.
void BM_CountRoot(benchmark::State& state) {
  static Data data;
  SEtreeNode node{};
  ExpandInfo info{};
  node.expandInfo = &info;
  std::int16_t attributes[ATTRIBUTES];
  for (int a = 0; a < ATTRIBUTES; ++a) attributes[a] = static_cast<std::int16_t>(a);
  std::vector<CountTable> tables(ATTRIBUTES);
  for (auto _ : state) {
    build_count_tables(*data.problem, data.set, node, nullptr, 0, attributes, ATTRIBUTES,
                       tables.data());
    benchmark::DoNotOptimize(tables.data());
  }
  state.counters["cells/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * ROWS * ATTRIBUTES, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CountRoot)->Unit(benchmark::kMillisecond);

// A node two conditions deep that reads its parent's row array (the rows with value 0 of
// attribute 0) and re-tests its own last condition; 10 attributes left to count. Cells are
// the rows that reach the node times its candidates.
void BM_CountSharedRows(benchmark::State& state) {
  static Data data;
  TSetPtrs rows{};
  rows.refCount = 1;
  rows.depth = 1;
  for (int r = 0; r < ROWS; ++r) {
    if (data.set.codes[static_cast<std::size_t>(r) * (ATTRIBUTES + 1)] == 0) {
      rows.rowIndex.push_back(r);
    }
  }
  rows.rows = static_cast<int>(rows.rowIndex.size());
  SEtreeNode node{};
  ExpandInfo info{};
  info.tsetPtrs = &rows;
  node.expandInfo = &info;
  const Condition path[2] = {{0, 0}, {1, 2}};
  std::int16_t attributes[ATTRIBUTES - 2];
  for (int a = 2; a < ATTRIBUTES; ++a) attributes[a - 2] = static_cast<std::int16_t>(a);
  std::vector<CountTable> tables(ATTRIBUTES - 2);
  double cells = 0;
  for (auto _ : state) {
    build_count_tables(*data.problem, data.set, node, path, 2, attributes, ATTRIBUTES - 2,
                       tables.data());
    benchmark::DoNotOptimize(tables.data());
    cells += static_cast<double>(tables[0].rowCount) * (ATTRIBUTES - 2);
  }
  state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsRate);
  state.counters["rows scanned"] = rows.rows;
}
BENCHMARK(BM_CountSharedRows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvela

BENCHMARK_MAIN();
