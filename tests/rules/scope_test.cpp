// Scope classification of single instances: seeds, marks and the two learning thresholds.

#include "rules/scope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/loader.h"
#include "data/statistics.h"
#include "learn/measures.h"
#include "tests/support/test_support.h"

namespace corvela::testing {
namespace {

// Attributes a (x y z) and b (p q r) and the class (yes no).
std::unique_ptr<Problem> make_scope_problem() {
  auto problem = make_problem();
  problem->logLevel = 0;
  const char* names[3] = {"a", "b", "class"};
  const char* values[3][3] = {{"x", "y", "z"}, {"p", "q", "r"}, {"yes", "no", ""}};
  for (int a = 0; a < 3; ++a) {
    Attribute& attr = problem->attributes[static_cast<std::size_t>(a)];
    copy_name(attr.name, names[a]);
    attr.type = 'N';
    attr.numValues = a == 2 ? 2 : 3;
    for (int v = 0; v < attr.numValues; ++v) {
      copy_name(attr.valueNames[static_cast<std::size_t>(v)], values[a][v]);
    }
    attr.column = a;
  }
  problem->numAttributes = 3;
  problem->numOtherAttrs = 3;
  problem->classAttr = 2;
  copy_name(problem->classAttrName, "class");
  problem->numClasses = 2;
  return problem;
}

struct LoadedSet {
  DataSet set{};
  ~LoadedSet() { free_data_set(set); }
};

TEST(ScopeClassifyInstance, LearningThresholdsDecideWhetherAScopeVotes) {
  // Rows (x q yes) twice and (x q no) once. The instance (x p) makes every row a seed of
  // the scope a=x: yes 2, no 1. Its average utility for yes is 2/3 under the identity table.
  struct Case {
    float minUtility;
    float minAvgUtility;
    float minSignificance;
    float yes;
  };
  const Case cases[] = {
      {.minUtility = UNSET_VALUE, .minAvgUtility = 0.9f, .minSignificance = 0, .yes = 2},
      {.minUtility = 0.0f, .minAvgUtility = 0.6f, .minSignificance = 0, .yes = 2},
      {.minUtility = 0.0f, .minAvgUtility = 0.7f, .minSignificance = 0, .yes = 0},
      {.minUtility = UNSET_VALUE, .minAvgUtility = 0, .minSignificance = 1.0f, .yes = 2},
      {.minUtility = UNSET_VALUE, .minAvgUtility = 0, .minSignificance = 1e-9f, .yes = 0},
  };
  for (const Case& c : cases) {
    auto problem = make_scope_problem();
    problem->minUtility = c.minUtility;
    problem->minAvgUtility = c.minAvgUtility;
    problem->minSignificance[0] = c.minSignificance;
    const std::string path = make_temp_dir() + "/rows.trn";
    write_file(path, "x q yes\nx q no\nx q yes\n");
    LoadedSet loaded;
    ASSERT_EQ(load_training_set(*problem, path.c_str(), loaded.set), 0);
    compute_priors(*problem, loaded.set);  // the significance of yes is P(X >= 2) = 20/27
    const InstanceVector instance{0, 0, 0};
    ScoreVector scores{};
    scores.fill(7.0f);
    EXPECT_EQ(scope_classify_instance(*problem, instance, loaded.set, scores), 2);
    EXPECT_EQ(scores[0], c.yes) << c.minAvgUtility << " " << c.minSignificance;
    // The no seed's scope is dominated by yes: it never votes.
    EXPECT_EQ(scores[1], 0.0f);
  }
}

TEST(ScopeClassifyInstance, InstanceSharingNoValueGetsNoVotes) {
  auto problem = make_scope_problem();
  const std::string path = make_temp_dir() + "/rows.trn";
  write_file(path, "x q yes\ny p no\n");
  LoadedSet loaded;
  ASSERT_EQ(load_training_set(*problem, path.c_str(), loaded.set), 0);
  loaded.set.balance[0] = SCOPE_TENTATIVE;  // marks of a previous instance are cleared
  const InstanceVector instance{2, 2, 0};
  ScoreVector scores{};
  EXPECT_EQ(scope_classify_instance(*problem, instance, loaded.set, scores), 2);
  EXPECT_EQ(scores[0], 0.0f);
  EXPECT_EQ(scores[1], 0.0f);
  EXPECT_EQ(loaded.set.balance[0], SCOPE_FREE);
  EXPECT_EQ(loaded.set.balance[1], SCOPE_FREE);
}

// The scope loop exactly as designed: seeds in row order, scopes found by comparing codes
// attribute by attribute, marks in the balance, votes added row by row.
void designed_scope(const Problem& problem, const InstanceVector& v, DataSet& set,
                    ScoreVector& scores) {
  scores.fill(0.0f);
  const int rows = set.numInstances;
  auto code = [&](int row, int a) {
    return set.codes[static_cast<std::size_t>(row) * static_cast<std::size_t>(set.codeWidth) +
                     static_cast<std::size_t>(set.column[static_cast<std::size_t>(a)])];
  };
  for (int k = 0; k < rows; ++k) set.balance[static_cast<std::size_t>(k)] = 0;
  for (int j = 0; j < rows; ++j) {
    if (set.balance[static_cast<std::size_t>(j)] != 0) continue;
    bool flag[MAX_ATTRIBUTES] = {};
    bool any = false;
    for (int a = 0; a < problem.numAttributes; ++a) {
      if (a == problem.classAttr) continue;
      flag[a] = static_cast<float>(code(j, a)) == v[static_cast<std::size_t>(a)];
      any = any || flag[a];
    }
    if (!any) continue;
    const int p = code(j, problem.classAttr);
    int counts[MAX_CLASSES] = {};
    for (int k = 0; k < rows; ++k) {
      bool in = true;
      for (int a = 0; a < problem.numAttributes; ++a) {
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
    for (int c = 0; c < MAX_CLASSES; ++c) {
      if (counts[c] > counts[m]) m = c;
      sum += counts[c];
    }
    if (m != p) continue;
    if (problem.minUtility != UNSET_VALUE &&
        utility_of_class(problem, counts, p) / static_cast<float>(sum) < problem.minAvgUtility) {
      continue;
    }
    const float minSig = problem.minSignificance[static_cast<std::size_t>(p)];
    if (minSig > 0.0f && significance(problem, counts, sum, p) > minSig) continue;
    for (int k = 0; k < rows; ++k) {
      if (set.balance[static_cast<std::size_t>(k)] != 99) continue;
      set.balance[static_cast<std::size_t>(k)] = 1;
      scores[static_cast<std::size_t>(p)] +=
          static_cast<float>(set.counts[static_cast<std::size_t>(k)]);
    }
  }
}

// Grouping rows into cells is only a shortcut: on a few hundred generated rows, with and
// without thresholds, every instance gets the votes and leaves the marks of the designed loop.
TEST(ScopeClassifyInstance, GivesTheVotesAndMarksOfTheDesignedLoop) {
  auto problem = make_scope_problem();
  problem->minSignificance[1] = 0.3f;  // only the class "no" has a significance minimum
  std::uint32_t x = 7;
  auto next = [&x](int n) {
    x = x * 214013u + 2531011u;
    return static_cast<int>((x >> 16) % static_cast<std::uint32_t>(n));
  };
  std::string text;
  const char* a[3] = {"x", "y", "z"};
  const char* b[3] = {"p", "q", "r"};
  const char* c[2] = {"yes", "no"};
  for (int i = 0; i < 300; ++i) {
    text += std::string(a[next(3)]) + " " + b[next(3)] + " " + c[next(2)] + "\n";
  }
  const std::string path = make_temp_dir() + "/rows.trn";
  write_file(path, text);
  LoadedSet loaded;
  ASSERT_EQ(load_training_set(*problem, path.c_str(), loaded.set), 0);
  compute_priors(*problem, loaded.set);
  for (const float minAvgUtility : {UNSET_VALUE, 0.5f}) {
    problem->minUtility = minAvgUtility == UNSET_VALUE ? UNSET_VALUE : 0.0f;
    problem->minAvgUtility = minAvgUtility;
    for (int i = 0; i < 16; ++i) {
      const InstanceVector instance{static_cast<float>(i % 4 == 3 ? -1 : i % 4),
                                    static_cast<float>((i / 4) % 4 == 3 ? -1 : (i / 4) % 4), 0};
      ScoreVector fast{};
      ScoreVector slow{};
      scope_classify_instance(*problem, instance, loaded.set, fast);
      const std::vector<std::int16_t> marks = loaded.set.balance;
      designed_scope(*problem, instance, loaded.set, slow);
      EXPECT_EQ(fast, slow) << "instance " << i << " min-avg-utility " << minAvgUtility;
      EXPECT_EQ(marks, loaded.set.balance) << "instance " << i;
    }
  }
}

}  // namespace
}  // namespace corvela::testing
