// Scope classification of single instances: seeds, marks and the two learning thresholds.

#include "rules/scope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/loader.h"
#include "data/statistics.h"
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

}  // namespace
}  // namespace corvela::testing
