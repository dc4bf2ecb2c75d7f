// Validation and scope benchmarks (plain timings, no benchmark loop: each run is long).
//
//   build-bench/validation_bench [xval|scope] [rows]
//
// xval: 10-fold cross-validation of a learn+test run on a generated set (100,000 rows by
// default): the total time, and the time of the work outside learning and testing (the
// partition, assembling the ten training files, deleting the folds), measured alone on the
// same data, with its share of the total.
// scope: scope classification of 200 instances against a generated training set (10,000
// rows by default), in instances per second, next to the attribute-by-attribute scope loop
// it replaces; both must give the same votes.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/loader.h"
#include "data/statistics.h"
#include "learn/measures.h"
#include "rules/file_ops.h"
#include "rules/scope.h"
#include "rules/test_run.h"
#include "rules/validation.h"
#include "run/description.h"
#include "run/dispatch.h"
#include "run/line_reader.h"

namespace {

using corvela::Problem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A fixed linear congruential stream, so every run sees the same rows.
struct Stream {
  unsigned long long x = 12345;
  double next() {
    x = (x * 16807) % 2147483647;
    return static_cast<double>(x) / 2147483647.0;
  }
};

// Rows of eight nominal attributes (3 to 6 values) and a class of three values that
// follows two of them, one row in ten relabelled.
void write_rows(const char* fileName, int rows, Stream& s) {
  std::FILE* f = std::fopen(fileName, "w");
  for (int r = 0; r < rows; ++r) {
    int v[8];
    for (int a = 0; a < 8; ++a) {
      v[a] = static_cast<int>(s.next() * (3 + a % 4));
      std::fprintf(f, "v%d ", v[a]);
    }
    int c = (v[0] == 0) ? 0 : (v[1] == 2 ? 1 : 2);
    if (s.next() < 0.1) c = static_cast<int>(s.next() * 3);
    std::fprintf(f, "k%d\n", c);
  }
  std::fclose(f);
}

std::string description(const char* processType) {
  std::string text =
      "files\ntset-file bench.trn\npset-file bench.tst\nlog-file bench.log\n"
      "output-file bench.out\nlog-level 1\nattributes\n";
  for (int a = 0; a < 8; ++a) {
    text += "a" + std::to_string(a) + " N";
    for (int v = 0; v < 3 + a % 4; ++v) text += " v" + std::to_string(v);
    text += "\n";
  }
  text += "cls N k0 k1 k2\nprocess\nprocess-type ";
  text += processType;
  text +=
      "\nx-val-nfold 10\nclass-attr cls\nmax-mem-queue-size 100000000\n"
      "queue-save-factor 2000000000\nlearning\nexploration-policy support\nmax-conds 2\n"
      "minimum-significance 0.0001\nfinal-rules-file bench.rul\n";
  return text;
}

std::unique_ptr<Problem> load(const char* processType) {
  std::FILE* f = std::fopen("bench.cvp", "w");
  const std::string text = description(processType);
  std::fputs(text.c_str(), f);
  std::fclose(f);
  auto problem = std::make_unique<Problem>();
  if (corvela::load_description("bench.cvp", *problem) < 0) std::exit(1);
  return problem;
}

int bench_xval(int rows) {
  Stream s;
  write_rows("bench.trn", rows, s);
  // The work outside learning and testing, alone: partition, ten training files, deletion.
  auto problem = load("x-validation");
  const corvela::TempNames names{.number = 900, .lockFd = -1};
  const Clock::time_point start = Clock::now();
  if (corvela::partition_data_set(*problem, "bench.trn", 10, 99, names) != 10) return 1;
  const double partition = seconds_since(start);
  for (int i = 0; i < 10; ++i) {
    bool first = true;
    for (int j = 0; j < 10; ++j) {
      if (j == i) continue;
      const std::string fold = "900." + std::to_string(j) + ".tmp";
      if (corvela::copy_file(fold.c_str(), "900.tset.tmp", !first) < 0) return 1;
      first = false;
    }
  }
  for (int j = 0; j < 10; ++j)
    (void)corvela::delete_file(("900." + std::to_string(j) + ".tmp").c_str());
  const double outside = seconds_since(start);

  const Clock::time_point whole = Clock::now();
  const int status = corvela::cross_validate_tagged(*problem, 99);
  const double total = seconds_since(whole);
  (void)corvela::close_streams(*problem);  // the benchmark reads no status of its streams
  if (status < 0) return 1;
  std::printf("10-fold cross-validation, learn+test, %d rows of 8 attributes\n", rows);
  std::printf("total time: %.2f s\n", total);
  std::printf(
      "partition: %.3f s; partition, training files and deletion: %.3f s (%.2f%% of the "
      "total)\n",
      partition, outside, 100.0 * outside / total);
  return 0;
}

// The scope loop as first designed: every seed's scope is found by comparing each row's
// codes attribute by attribute.
void reference_scope(const Problem& problem, const corvela::InstanceVector& v,
                     corvela::DataSet& set, corvela::ScoreVector& scores) {
  scores.fill(0.0f);
  const int rows = set.numInstances;
  const std::size_t width = static_cast<std::size_t>(set.codeWidth);
  auto code = [&](int row, int a) {
    return set.codes[static_cast<std::size_t>(row) * width +
                     static_cast<std::size_t>(set.column[static_cast<std::size_t>(a)])];
  };
  for (int k = 0; k < rows; ++k) set.balance[static_cast<std::size_t>(k)] = 0;
  for (int j = 0; j < rows; ++j) {
    if (set.balance[static_cast<std::size_t>(j)] != 0) continue;
    bool flag[corvela::MAX_ATTRIBUTES] = {};
    bool any = false;
    for (int a = 0; a < problem.numAttributes; ++a) {
      if (a == problem.classAttr) continue;
      flag[a] = static_cast<float>(code(j, a)) == v[static_cast<std::size_t>(a)];
      any = any || flag[a];
    }
    if (!any) continue;
    const int p = code(j, problem.classAttr);
    int counts[corvela::MAX_CLASSES] = {};
    for (int k = 0; k < rows; ++k) {
      bool in = true;
      for (int a = 0; a < problem.numAttributes && in; ++a) {
        if (flag[a] && static_cast<float>(code(k, a)) != v[static_cast<std::size_t>(a)]) in = false;
      }
      if (!in) continue;
      const int c = code(k, problem.classAttr);
      counts[c] += set.counts[static_cast<std::size_t>(k)];
      if (c == p && set.balance[static_cast<std::size_t>(k)] == 0) {
        set.balance[static_cast<std::size_t>(k)] = 99;
      }
    }
    int m = 0;
    int sum = 0;
    for (int c = 0; c < corvela::MAX_CLASSES; ++c) {
      if (counts[c] > counts[m]) m = c;
      sum += counts[c];
    }
    if (m != p) continue;
    if (problem.minUtility != corvela::UNSET_VALUE &&
        corvela::utility_of_class(problem, counts, p) / static_cast<float>(sum) <
            problem.minAvgUtility) {
      continue;
    }
    const float minSignificance = problem.minSignificance[static_cast<std::size_t>(p)];
    if (minSignificance > 0.0f &&
        corvela::significance(problem, counts, sum, p) > minSignificance) {
      continue;
    }
    for (int k = 0; k < rows; ++k) {
      if (set.balance[static_cast<std::size_t>(k)] != 99) continue;
      set.balance[static_cast<std::size_t>(k)] = 1;
      scores[static_cast<std::size_t>(p)] +=
          static_cast<float>(set.counts[static_cast<std::size_t>(k)]);
    }
  }
}

int bench_scope(int rows) {
  Stream s;
  write_rows("bench.trn", rows, s);
  write_rows("bench.tst", 200, s);
  auto problem = load("learn+test scope");
  corvela::DataSet set{};
  if (corvela::load_training_set(*problem, "bench.trn", set) < 0) return 1;
  corvela::compute_priors(*problem, set);
  // The instances, coded as a test pass codes them.
  std::vector<corvela::InstanceVector> instances;
  std::FILE* f = std::fopen("bench.tst", "r");
  corvela::Name words[corvela::MAX_ATTRIBUTES];
  int count = 0;
  while ((count = corvela::read_words(f, words, problem->numAttributes)) > 0) {
    corvela::InstanceVector v{};
    corvela::encode_test_line(*problem, words, count, v);
    instances.push_back(v);
  }
  std::fclose(f);

  std::vector<corvela::ScoreVector> fast(instances.size());
  Clock::time_point start = Clock::now();
  for (std::size_t i = 0; i < instances.size(); ++i) {
    corvela::scope_classify_instance(*problem, instances[i], set, fast[i]);
  }
  const double fastTime = seconds_since(start);
  std::vector<corvela::ScoreVector> slow(instances.size());
  start = Clock::now();
  for (std::size_t i = 0; i < instances.size(); ++i) {
    reference_scope(*problem, instances[i], set, slow[i]);
  }
  const double slowTime = seconds_since(start);
  const bool same = fast == slow;
  std::printf("scope classification: %d training lines (%d distinct rows), %zu instances\n", rows,
              set.numInstances, instances.size());
  corvela::free_data_set(set);
  (void)corvela::close_streams(*problem);  // the benchmark reads no status of its streams
  std::printf("agreement cells: %.1f instances per second\n",
              static_cast<double>(instances.size()) / fastTime);
  std::printf("attribute by attribute: %.1f instances per second\n",
              static_cast<double>(instances.size()) / slowTime);
  std::printf("gain: %.2fx; same votes: %s\n", slowTime / fastTime, same ? "yes" : "NO");
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "xval";
  char dir[] = "/tmp/corvela-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  int status = 1;
  if (mode == "xval") status = bench_xval(argc > 2 ? std::atoi(argv[2]) : 100000);
  if (mode == "scope") status = bench_scope(argc > 2 ? std::atoi(argv[2]) : 10000);
  if (chdir("/") == 0) std::filesystem::remove_all(dir);
  return status;
}
