// Scope classification: test instances are classified straight from the training rows,
// without a rule set. Every row that shares a value with the instance seeds a scope, in
// effect a rule made on demand for that one instance and accepted by the learning section's
// utility and significance thresholds; the accepted scopes vote as rules do.

#include "rules/scope.h"

#include <cstdint>
#include <cstdio>
#include <memory>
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

int scope_classify_instance(const Problem& problem, const InstanceVector& instance, DataSet& set,
                            ScoreVector& scores) {
  std::FILE* log = problem.logStream;
  if (log_item_on(problem, LOG_CLASSIFICATION)) {
    std::fprintf(log, "Classifying: ");
    for (int a = 0; a < problem.numAttributes; ++a) {
      std::fprintf(log, " %g", static_cast<double>(instance[static_cast<std::size_t>(a)]));
    }
    std::fprintf(log, "\n");
    std::fflush(log);
  }
  scores.fill(0.0f);
  const int rows = set.numInstances;
  const std::size_t width = static_cast<std::size_t>(set.codeWidth);
  const int classColumn = set.column[static_cast<std::size_t>(problem.classAttr)];

  // Agreement of every row with the instance, one bit per attribute, computed once per
  // instance. Row k belongs to the scope of seed j exactly when k agrees wherever j does,
  // so each scope test is one mask comparison instead of a pass over the attributes; the
  // rows, seeds and marks are the same as with attribute-by-attribute comparison.
  std::vector<std::uint64_t> agreement(static_cast<std::size_t>(rows));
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
    agreement[static_cast<std::size_t>(k)] = bits;
    set.balance[static_cast<std::size_t>(k)] = SCOPE_FREE;
  }

  auto class_of = [&](int row) {
    return static_cast<int>(set.codes[static_cast<std::size_t>(row) * width +
                                      static_cast<std::size_t>(classColumn)]);
  };

  for (int j = 0; j < rows; ++j) {
    if (set.balance[static_cast<std::size_t>(j)] != SCOPE_FREE) continue;
    const std::uint64_t mask = agreement[static_cast<std::size_t>(j)];
    if (mask == 0) continue;
    const int p = class_of(j);
    int counts[MAX_CLASSES] = {};
    for (int k = 0; k < rows; ++k) {
      if ((agreement[static_cast<std::size_t>(k)] & mask) != mask) continue;
      const int c = class_of(k);
      counts[c] += set.counts[static_cast<std::size_t>(k)];
      if (c == p && set.balance[static_cast<std::size_t>(k)] == SCOPE_FREE) {
        set.balance[static_cast<std::size_t>(k)] = SCOPE_TENTATIVE;
      }
    }
    // The majority class: a later class must be strictly larger, so ties keep the lower.
    int m = 0;
    int sum = 0;
    for (int c = 0; c < MAX_CLASSES; ++c) {
      if (counts[c] > counts[m]) m = c;
      sum += counts[c];
    }
    // A scope dominated by another class adds nothing; its rows of the seed's class stay
    // tentative and are counted by the next scope that is accepted, in that scope's class.
    if (m != p) continue;
    if (problem.minUtility != UNSET_VALUE &&
        utility_of_class(problem, counts, p) / static_cast<float>(sum) < problem.minAvgUtility) {
      continue;
    }
    const float minSignificance = problem.minSignificance[static_cast<std::size_t>(p)];
    if (minSignificance > 0.0f && significance(problem, counts, sum, p) > minSignificance) {
      continue;
    }
    float& score = scores[static_cast<std::size_t>(p)];
    for (int k = 0; k < rows; ++k) {
      std::int16_t& mark = set.balance[static_cast<std::size_t>(k)];
      if (mark != SCOPE_TENTATIVE) continue;
      mark = SCOPE_COUNTED;
      score += static_cast<float>(set.counts[static_cast<std::size_t>(k)]);
    }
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
  std::fflush(problem.logStream);
  std::fprintf(problem.outputStream, "---- output for final scope classification ----\n");
  std::fflush(problem.outputStream);
  const int status = scope_test(problem, *set);
  // The training set is given back on both ways out, so that the next fold of a
  // validation starts without it.
  free_data_set(*set);
  if (status < 0) return -1;
  std::fprintf(problem.logStream, "Complete Rule Set: PCC= %f Util=%f\n",
               static_cast<double>(problem.pcc), static_cast<double>(problem.util));
  std::fflush(problem.logStream);
  return 0;
}

}  // namespace corvela
