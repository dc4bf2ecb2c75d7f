// Classification speed: 200 rules over 10 attributes (9 tested ones and the class), each
// instance classified by the bisection on the mismatch tolerance. Instances that some rule
// fits exactly take one attempt; the others take up to 8. The in-memory benchmarks time
// classify_instance alone; the test-pass benchmarks add reading and encoding 1,000,000
// lines of a data file and writing the result lines (to /dev/null), so the two together
// show what the line handling costs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "learn/setree.h"
#include "rules/classify.h"
#include "rules/test_run.h"
#include "run/problem.h"

namespace {

using namespace corvela;

constexpr int TESTED = 9;  // attributes a rule may test; the class is the tenth
constexpr int VALUES = 8;
constexpr int CLASSES = 3;
constexpr int RULES = 200;
constexpr int LINES = 1000000;

// A private generator, so the benchmark leaves the program's random stream alone.
struct Lcg {
  std::uint32_t x = 12345;
  int next(int n) {
    x = x * 1664525u + 1013904223u;
    return static_cast<int>((x >> 8) % static_cast<std::uint32_t>(n));
  }
};

struct Fixture {
  std::unique_ptr<Problem> problem;
  SEtreeNode* root = nullptr;
  std::vector<std::vector<Condition>> paths;
  ~Fixture() { free_tree(root); }
};

std::unique_ptr<Fixture> make_fixture() {
  auto f = std::make_unique<Fixture>();
  f->problem = std::make_unique<Problem>();
  Problem& p = *f->problem;
  apply_defaults(p);
  p.numAttributes = TESTED + 1;
  for (int a = 0; a <= TESTED; ++a) {
    Attribute& attr = p.attributes[static_cast<std::size_t>(a)];
    copy_name(attr.name, ("a" + std::to_string(a)).c_str());
    attr.type = 'N';
    attr.numValues = a == TESTED ? CLASSES : VALUES;
    for (int v = 0; v < attr.numValues; ++v) {
      copy_name(attr.valueNames[static_cast<std::size_t>(v)], ("v" + std::to_string(v)).c_str());
    }
  }
  p.classAttr = TESTED;
  p.numClasses = CLASSES;
  p.maxNumMismatches = p.numAttributes;
  f->root = new SEtreeNode{};
  f->root->attribute = -1;
  f->root->value = -1;
  f->root->state = STATE_E;
  Lcg lcg;
  while (static_cast<int>(f->paths.size()) < RULES) {
    // 3 to 5 conditions on increasing attributes, as the search builds its paths.
    const int length = 3 + lcg.next(3);
    std::vector<Condition> path;
    int a = lcg.next(TESTED - length + 1);
    for (int i = 0; i < length; ++i) {
      path.push_back(
          Condition{static_cast<std::int16_t>(a), static_cast<std::int16_t>(lcg.next(VALUES))});
      a += 1 + lcg.next(TESTED - a - (length - i) + 1);
    }
    SEtreeNode* node = f->root;
    bool blocked = false;
    for (const Condition& c : path) {
      bool created = false;
      node = find_or_create_child(*node, c, created);
      if (node->state == STATE_RULE) blocked = true;  // a rule's children are never visited
      if (created) node->state = STATE_E;
    }
    if (blocked || node->firstChild != nullptr) continue;
    node->state = STATE_RULE;
    node->ruleClass = static_cast<std::int16_t>(lcg.next(CLASSES));
    for (int c = 0; c < CLASSES; ++c) {
      node->classCounts[static_cast<std::size_t>(c)] =
          1 + lcg.next(20) + (c == node->ruleClass ? 40 : 0);
    }
    add_rules(node, 1);
    f->paths.push_back(path);
  }
  return f;
}

// An instance: random values, then the conditions of a random rule; a partial instance
// misses one condition of that rule other than its last, so it needs a tolerance above 0
// (unless another rule happens to fit it exactly).
InstanceVector make_instance(const Fixture& f, Lcg& lcg, bool exact) {
  InstanceVector v{};
  for (int a = 0; a <= TESTED; ++a) {
    v[static_cast<std::size_t>(a)] = static_cast<float>(lcg.next(a == TESTED ? CLASSES : VALUES));
  }
  const std::vector<Condition>& path = f.paths[static_cast<std::size_t>(lcg.next(RULES))];
  for (const Condition& c : path) {
    v[static_cast<std::size_t>(c.attribute)] = static_cast<float>(c.value);
  }
  if (!exact) {
    const Condition& missed =
        path[static_cast<std::size_t>(lcg.next(static_cast<int>(path.size()) - 1))];
    v[static_cast<std::size_t>(missed.attribute)] = static_cast<float>((missed.value + 1) % VALUES);
  }
  return v;
}

void classify_in_memory(benchmark::State& state, bool exact) {
  auto f = make_fixture();
  Lcg lcg;
  std::vector<InstanceVector> instances;
  for (int i = 0; i < 4096; ++i) instances.push_back(make_instance(*f, lcg, exact));
  RuleIndex index{};
  prepare_rule_index(*f->root, index);
  std::size_t i = 0;
  int classified = 0;
  for (auto _ : state) {
    ScoreVector scores{};
    float percentage = 0.0f;
    classified +=
        classify_indexed(*f->problem, instances[i++ & 4095], index, scores, percentage) >= 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["classified"] =
      static_cast<double>(classified) / static_cast<double>(state.iterations());
}

void BM_ClassifyExactInMemory(benchmark::State& state) { classify_in_memory(state, true); }
void BM_ClassifyPartialInMemory(benchmark::State& state) { classify_in_memory(state, false); }
BENCHMARK(BM_ClassifyExactInMemory);
BENCHMARK(BM_ClassifyPartialInMemory);

void test_pass(benchmark::State& state, bool exact) {
  auto f = make_fixture();
  const std::string path =
      std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
      "/classify_bench_" + (exact ? "exact" : "partial") + ".dat";
  {
    std::FILE* out = std::fopen(path.c_str(), "w");
    Lcg lcg;
    for (int line = 0; line < LINES; ++line) {
      InstanceVector v = make_instance(*f, lcg, exact);
      for (int a = 0; a <= TESTED; ++a)
        std::fprintf(out, a == 0 ? "v%d" : " v%d",
                     static_cast<int>(v[static_cast<std::size_t>(a)]));
      std::fputc('\n', out);
    }
    std::fclose(out);
  }
  Problem& p = *f->problem;
  copy_name(p.psetFile, path.c_str());
  std::FILE* sink = std::fopen("/dev/null", "w");
  p.outputStream = sink;
  p.logStream = sink;
  for (auto _ : state) benchmark::DoNotOptimize(test_rules(p, *f->root).pcc);
  state.SetItemsProcessed(state.iterations() * LINES);
  state.counters["pcc"] = static_cast<double>(p.pcc);
  std::fclose(sink);
  std::remove(path.c_str());
}

void BM_TestPassExact(benchmark::State& state) { test_pass(state, true); }
void BM_TestPassPartial(benchmark::State& state) { test_pass(state, false); }
BENCHMARK(BM_TestPassExact)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestPassPartial)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
