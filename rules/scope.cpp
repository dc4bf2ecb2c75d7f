// Scope classification: test instances are classified straight from the training rows,
// without a rule set. Every row that shares a value with the instance seeds a scope, in
// effect a rule made on demand for that one instance and accepted by the learning section's
// utility and significance thresholds; the accepted scopes vote as rules do.

#include "rules/scope.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "data/loader.h"
#include "data/statistics.h"
#include "learn/measures.h"
#include "rules/test_run.h"
#include "run/drivers.h"
#include "run/log.h"

namespace corvela {

namespace {

// The scope classifier of a test pass, followed by the vote resolution of rule sets.
int classify_by_scope(Problem& problem, void* model, const InstanceVector& instance,
                      ScoreVector& scores, float&) {
  DataSet& set = *static_cast<DataSet*>(model);
  scope_classify_instance(problem, instance, set, scores);
  return resolve_votes(problem, scores);
}

}  // namespace

namespace {

// The row of a scope's class with the most weight: a later class must be strictly larger,
// so ties keep the lower index. Also gives the scope's total.
int majority_class(const long long* counts, long long& sum) {
  int m = 0;
  sum = 0;
  for (int c = 0; c < MAX_CLASSES; ++c) {
    if (counts[c] > counts[m]) m = c;
    sum += counts[c];
  }
  return m;
}

// The learning thresholds a scope of class p must pass to vote: the average utility when
// "min-utility" is set, the significance when the class has a minimum.
bool passes_thresholds(const Problem& problem, const long long* wide, long long sum, int p) {
  int counts[MAX_CLASSES];
  for (int c = 0; c < MAX_CLASSES; ++c) counts[c] = static_cast<int>(wide[c]);
  const int total = static_cast<int>(sum);
  if (problem.minUtility != UNSET_VALUE &&
      utility_of_class(problem, counts, p) / static_cast<float>(total) < problem.minAvgUtility) {
    return false;
  }
  const float minSignificance = problem.minSignificance[static_cast<std::size_t>(p)];
  return !(minSignificance > 0.0f && significance(problem, counts, total, p) > minSignificance);
}

// Scores row by row: each seed's scope is a pass over every row.
void score_by_rows(const Problem& problem, DataSet& set, const std::vector<std::uint64_t>& agree,
                   const std::vector<int>& classOf, ScoreVector& scores) {
  const int rows = set.numInstances;
  for (int j = 0; j < rows; ++j) {
    if (set.balance[static_cast<std::size_t>(j)] != SCOPE_FREE) continue;
    const std::uint64_t mask = agree[static_cast<std::size_t>(j)];
    if (mask == 0) continue;
    const int p = classOf[static_cast<std::size_t>(j)];
    long long counts[MAX_CLASSES] = {};
    for (int k = 0; k < rows; ++k) {
      if ((agree[static_cast<std::size_t>(k)] & mask) != mask) continue;
      const int c = classOf[static_cast<std::size_t>(k)];
      counts[c] += set.counts[static_cast<std::size_t>(k)];
      if (c == p && set.balance[static_cast<std::size_t>(k)] == SCOPE_FREE) {
        set.balance[static_cast<std::size_t>(k)] = SCOPE_TENTATIVE;
      }
    }
    long long sum = 0;
    // A scope dominated by another class adds nothing; its rows of the seed's class stay
    // tentative and are counted by the next scope that is accepted, in that scope's class.
    if (majority_class(counts, sum) != p || !passes_thresholds(problem, counts, sum, p)) continue;
    float& score = scores[static_cast<std::size_t>(p)];
    for (int k = 0; k < rows; ++k) {
      std::int16_t& mark = set.balance[static_cast<std::size_t>(k)];
      if (mark != SCOPE_TENTATIVE) continue;
      mark = SCOPE_COUNTED;
      score += static_cast<float>(set.counts[static_cast<std::size_t>(k)]);
    }
  }
}

// Scores by cells. Rows that agree with the instance on the same attributes and share a
// class are alike for every scope: they enter the same scopes, always carry the same mark,
// and only the first of them in row order can be a seed (its own scope marks the others).
// So the seeds are the cells' first rows in row order, each scope is a pass over the cells,
// and an accepted scope adds whole cells. The votes are those of the row-by-row pass as
// long as every sum of weights is exact in a float, which the caller makes sure of.
void score_by_cells(const Problem& problem, DataSet& set, const std::vector<std::uint64_t>& agree,
                    const std::vector<int>& classOf, ScoreVector& scores) {
  const int rows = set.numInstances;
  std::vector<std::uint64_t> cellMask;
  std::vector<int> cellClass;
  std::vector<long long> cellWeight;
  std::vector<int> cellOfRow(static_cast<std::size_t>(rows));
  std::unordered_map<std::uint64_t, int> cellOf;
  cellOf.reserve(static_cast<std::size_t>(rows) * 2);
  for (int k = 0; k < rows; ++k) {
    const std::uint64_t mask = agree[static_cast<std::size_t>(k)];
    const int c = classOf[static_cast<std::size_t>(k)];
    const std::uint64_t key = (mask << 4) | static_cast<std::uint64_t>(c);
    auto [it, added] = cellOf.try_emplace(key, static_cast<int>(cellMask.size()));
    if (added) {
      cellMask.push_back(mask);
      cellClass.push_back(c);
      cellWeight.push_back(0);
    }
    cellWeight[static_cast<std::size_t>(it->second)] += set.counts[static_cast<std::size_t>(k)];
    cellOfRow[static_cast<std::size_t>(k)] = it->second;
  }
  const std::size_t cells = cellMask.size();
  std::vector<std::int16_t> mark(cells, SCOPE_FREE);
  for (std::size_t j = 0; j < cells; ++j) {
    if (mark[j] != SCOPE_FREE || cellMask[j] == 0) continue;
    const std::uint64_t mask = cellMask[j];
    const int p = cellClass[j];
    long long counts[MAX_CLASSES] = {};
    for (std::size_t g = 0; g < cells; ++g) {
      if ((cellMask[g] & mask) != mask) continue;
      counts[cellClass[g]] += cellWeight[g];
      if (cellClass[g] == p && mark[g] == SCOPE_FREE) mark[g] = SCOPE_TENTATIVE;
    }
    long long sum = 0;
    if (majority_class(counts, sum) != p || !passes_thresholds(problem, counts, sum, p)) continue;
    float& score = scores[static_cast<std::size_t>(p)];
    for (std::size_t g = 0; g < cells; ++g) {
      if (mark[g] != SCOPE_TENTATIVE) continue;
      mark[g] = SCOPE_COUNTED;
      score += static_cast<float>(cellWeight[g]);
    }
  }
  for (int k = 0; k < rows; ++k) {
    set.balance[static_cast<std::size_t>(k)] =
        mark[static_cast<std::size_t>(cellOfRow[static_cast<std::size_t>(k)])];
  }
}

}  // namespace

int scope_classify_instance(const Problem& problem, const InstanceVector& instance, DataSet& set,
                            ScoreVector& scores) {
  std::FILE* log = problem.logStream;
  if (log_item_on(problem, LOG_CLASSIFICATION)) {
    std::fprintf(log, "Classifying: ");
    for (int a = 0; a < problem.numAttributes; ++a) {
      std::fprintf(log, " %g", static_cast<double>(instance[static_cast<std::size_t>(a)]));
    }
    log_flush_at(problem, 0, "\n");
  }
  scores.fill(0.0f);
  const int rows = set.numInstances;
  const std::size_t width = static_cast<std::size_t>(set.codeWidth);
  const std::size_t classColumn =
      static_cast<std::size_t>(set.column[static_cast<std::size_t>(problem.classAttr)]);

  // Agreement of every row with the instance, one bit per attribute, computed once per
  // instance. Row k belongs to the scope of seed j exactly when k agrees wherever j does,
  // so a scope test is one mask comparison instead of a pass over the attributes.
  std::vector<std::uint64_t> agree(static_cast<std::size_t>(rows));
  std::vector<int> classOf(static_cast<std::size_t>(rows));
  long long totalWeight = 0;
  for (int k = 0; k < rows; ++k) {
    const std::int8_t* codes = &set.codes[static_cast<std::size_t>(k) * width];
    std::uint64_t bits = 0;
    for (int a = 0; a < problem.numAttributes; ++a) {
      if (a == problem.classAttr) continue;
      const int column = set.column[static_cast<std::size_t>(a)];
      if (static_cast<float>(codes[column]) == instance[static_cast<std::size_t>(a)]) {
        bits |= std::uint64_t{1} << a;
      }
    }
    agree[static_cast<std::size_t>(k)] = bits;
    classOf[static_cast<std::size_t>(k)] = codes[classColumn];
    set.balance[static_cast<std::size_t>(k)] = SCOPE_FREE;
    totalWeight += set.counts[static_cast<std::size_t>(k)];
  }
  // Below 2^24 lines every partial sum of weights is a whole number a float holds exactly,
  // so adding whole cells gives the same votes as adding rows one by one in row order.
  if (totalWeight < (1LL << 24)) {
    score_by_cells(problem, set, agree, classOf, scores);
  } else {
    score_by_rows(problem, set, agree, classOf, scores);
  }
  return rows;
}

int scope_test(Problem& problem, DataSet& set) {
  const TestPass pass{.classify = classify_by_scope,
                      .model = &set,
                      .writeResult = write_votes,
                      .traceWords = false};
  return run_test_pass(problem, pass).status;
}

// The "scope" run: loads tsetFile, computes the priors, writes the heading to the output
// stream and classifies every line of psetFile directly from the training rows, then logs
// the PCC and Util. Learns no rules. Returns 0, the loader's negative status, or -1 when
// the test file cannot be read (then without the summary line).
int run_scope(Problem& problem) {
  reset_run_state(problem);
  auto set = std::make_unique<DataSet>();
  const int loaded = load_training_set(problem, problem.tsetFile.data(), *set);
  if (loaded < 0) {
    free_data_set(*set);
    return loaded;
  }
  compute_priors(problem, *set);
  log_flush(problem);
  std::fprintf(problem.outputStream, "---- output for final scope classification ----\n");
  std::fflush(problem.outputStream);
  const int status = scope_test(problem, *set);
  // The training set is given back on both ways out, so that the next fold of a
  // validation starts without it.
  free_data_set(*set);
  if (status < 0) return -1;
  log_flush_at(problem, 0, "Complete Rule Set: PCC= %f Util=%f\n", static_cast<double>(problem.pcc),
               static_cast<double>(problem.util));
  return 0;
}

}  // namespace corvela
