#include "data/statistics.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::make_problem;
using testing::read_stream;

// A coded set whose rows are given column by column.
DataSet coded_set(const std::vector<std::vector<int>>& columns, const std::vector<int>& counts) {
  DataSet set{};
  const int rows = static_cast<int>(counts.size());
  const int width = static_cast<int>(columns.size());
  set.capacity = set.numInstances = rows;
  set.numAttributes = set.codeWidth = width;
  for (int a = 0; a < width; ++a) set.column[a] = a;
  set.counts = counts;
  set.codes.assign(static_cast<std::size_t>(rows * width), 0);
  for (int a = 0; a < width; ++a) {
    for (int r = 0; r < rows; ++r) {
      set_value(
          set, r, a,
          static_cast<float>(columns[static_cast<std::size_t>(a)][static_cast<std::size_t>(r)]));
    }
  }
  return set;
}

TEST(Correlation, WeightsRowsByCountAndIgnoresConstants) {
  const struct {
    std::vector<int> a;
    std::vector<int> b;
    std::vector<int> counts;
    float expected;
  } cases[] = {
      {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}, 1.0f},
      {{1, 2, 3}, {6, 4, 2}, {1, 1, 1}, -1.0f},
      {{0, 1, 2}, {0, 1, 0}, {1, 1, 1}, 0.0f},
      // The same rows weighted 2, 1, 0: only (0,0) twice and (1,1) remain.
      {{0, 1, 2}, {0, 1, 0}, {2, 1, 0}, 1.0f},
      {{1, 2, 3}, {5, 5, 5}, {1, 1, 1}, 0.0f},
      {{}, {}, {}, 0.0f},
  };
  for (const auto& c : cases) {
    DataSet set = coded_set({c.a, c.b}, c.counts);
    EXPECT_NEAR(correlation(set, 0, 1), c.expected, 1e-6f);
  }
}

TEST(Correlation, ReportListsStrongPairsOfNumericAttributesOnly) {
  auto problem = make_problem();
  problem->numAttributes = 5;
  const char* names[] = {"x", "n", "y", "k", "cls"};
  const char types[] = {'R', 'N', 'R', 'R', 'R'};
  for (int a = 0; a < 5; ++a) {
    copy_name(problem->attributes[a].name, names[a]);
    problem->attributes[a].type = types[a];
  }
  problem->classAttr = 4;
  // y falls as x rises; n equals x but is nominal; k is constant; the class equals x.
  DataSet set = coded_set({{1, 2, 3, 4}, {1, 2, 3, 4}, {8, 6, 4, 2}, {7, 7, 7, 7}, {1, 2, 3, 4}},
                          {1, 1, 1, 1});
  print_correlations(*problem, set);
  EXPECT_EQ(read_stream(problem->logStream),
            "Correlations for x\nCorr(x,y)=-1\nCorrelations for n\nCorrelations for y\n"
            "Correlations for k\nCorrelations for cls\n");
}

TEST(Correlation, CoefficientsOfPointNineAreListed) {
  // Rows (0,0) and (1,1) weighing 19 each, (0,1) and (1,0) weighing 1: both means 0.5, both
  // spreads 0.5, E[ab] = 19/40 = 0.475, so r = (0.475f - 0.25) / 0.25, which is 0.9f exactly
  // (the subtraction and the division by a power of two are exact). c = 1 - b gives -0.9f.
  auto problem = make_problem();
  problem->numAttributes = 4;
  const char* names[] = {"a", "b", "c", "cls"};
  for (int a = 0; a < 4; ++a) {
    problem->attributes[a].type = 'R';
    copy_name(problem->attributes[a].name, names[a]);
  }
  problem->classAttr = 3;
  DataSet set = coded_set({{0, 1, 0, 1}, {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}}, {19, 19, 1, 1});
  EXPECT_EQ(correlation(set, 0, 1), 0.9f);
  EXPECT_EQ(correlation(set, 0, 2), -0.9f);
  print_correlations(*problem, set);
  EXPECT_EQ(read_stream(problem->logStream),
            "Correlations for a\nCorr(a,b)=0.9\nCorr(a,c)=-0.9\nCorrelations for b\n"
            "Corr(b,c)=-1\nCorrelations for c\nCorrelations for cls\n");
}

TEST(Priors, SharesOfTheLinesWeightedByCount) {
  struct Case {
    std::vector<int> classes;
    std::vector<int> counts;
    int numClasses;
    std::string log;
    std::vector<float> priors;
  };
  // 60 distinct rows standing for 100 lines: class 0 in 75 of them, class 1 in 25.
  std::vector<int> classes60;
  std::vector<int> counts60;
  for (int r = 0; r < 60; ++r) {
    classes60.push_back(r < 45 ? 0 : 1);
    counts60.push_back(r < 30 ? 2 : r < 45 ? 1 : r < 55 ? 2 : 1);
  }
  const Case cases[] = {
      {classes60, counts60, 2, "Computing Priors, n=60 :0.75 0.25 \n", {0.75f, 0.25f}},
      {{1, 1}, {3, 4}, 3, "Computing Priors, n=2 :0 1 0 \n", {0.0f, 1.0f, 0.0f}},
      {{}, {}, 2, "Computing Priors, n=0 :0 0 \n", {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    auto problem = make_problem();
    problem->numAttributes = 1;
    problem->classAttr = 0;
    problem->numClasses = c.numClasses;
    DataSet set = coded_set({c.classes}, c.counts);
    compute_priors(*problem, set);
    EXPECT_EQ(read_stream(problem->logStream), c.log);
    for (std::size_t k = 0; k < c.priors.size(); ++k)
      EXPECT_EQ(problem->classPriors[k], c.priors[k]);
  }
}

}  // namespace
}  // namespace corvela
