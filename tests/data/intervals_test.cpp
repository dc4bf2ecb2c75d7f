#include "data/intervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/merge_schemes.h"
#include "data/split_schemes.h"
#include "run/log.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::make_problem;
using testing::read_stream;

SortedColumn column_of(std::vector<float> values, std::vector<int> classes) {
  SortedColumn column;
  column.values = std::move(values);
  column.classes = std::move(classes);
  return column;
}

IntervalNode node_of(int first, int last, std::initializer_list<int> counts) {
  IntervalNode node{};
  node.first = first;
  node.last = last;
  int c = 0;
  for (int n : counts) node.classCounts[static_cast<std::size_t>(c++)] = n;
  return node;
}

// "first-last:a,b;" for each interval, to compare lists in one line.
std::string describe(const IntervalNode* list, int numClasses) {
  std::string text;
  for (const IntervalNode* node = list; node != nullptr; node = node->next) {
    text += std::to_string(node->first) + "-" + std::to_string(node->last) + ":";
    for (int c = 0; c < numClasses; ++c) {
      text += (c > 0 ? "," : "") + std::to_string(node->classCounts[static_cast<std::size_t>(c)]);
    }
    text += ";";
  }
  return text;
}

TEST(BuildBlocks, RunsOfEqualValuesMergedWhileTheyHoldOneClass) {
  struct Case {
    const char* name;
    std::vector<float> values;
    std::vector<int> classes;
    const char* blocks;
    int count;
  };
  const Case cases[] = {
      {"pure neighbours merge",
       {1, 2, 3, 4, 5, 6},
       {0, 0, 1, 1, 0, 0},
       "0-1:2,0;2-3:0,2;4-5:2,0;",
       3},
      {"a merged block is tested again", {1, 2, 3, 4}, {0, 0, 0, 1}, "0-2:3,0;3-3:0,1;", 2},
      {"a mixed run stays apart", {1, 1, 2, 2}, {0, 1, 0, 0}, "0-1:1,1;2-3:2,0;", 2},
      {"one class gives one block", {1, 2, 2, 7}, {1, 1, 1, 1}, "0-3:0,4;", 1},
      {"one value gives one block", {5, 5, 5}, {0, 1, 0}, "0-2:2,1;", 1},
      {"alternating classes stay apart", {1, 2, 3}, {0, 1, 0}, "0-0:1,0;1-1:0,1;2-2:1,0;", 3},
      {"no rows", {}, {}, "", 0},
  };
  auto problem = make_problem();
  problem->numClasses = 2;
  for (const Case& c : cases) {
    SortedColumn column = column_of(c.values, c.classes);
    int count = -1;
    IntervalNode* blocks = build_blocks(*problem, column, count);
    EXPECT_EQ(describe(blocks, 2), c.blocks) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
    free_intervals(blocks);
  }
}

TEST(Factors, ValueFactorOverAnIntervalsPositions) {
  // 1, 2, 4, 8: range 7, mean 15/4, sigma sqrt(85/4 - (15/4)^2) = sqrt(7.1875).
  const float values[] = {1, 2, 4, 8, 5};
  struct Case {
    int kind;
    int first;
    int last;
    float expected;
  };
  const Case cases[] = {
      {VALUE_NONE, 0, 3, 1.0f},  {VALUE_RANGE, 0, 3, 7.0f},
      {VALUE_MEAN, 0, 3, 3.75f}, {VALUE_SIGMA, 0, 3, std::sqrt(7.1875f)},
      {VALUE_MEAN, 4, 4, 5.0f},  {VALUE_SIGMA, 4, 4, 0.0f},
      {VALUE_RANGE, 4, 4, 0.0f}, {VALUE_MEAN, 2, 1, 0.0f},
      {VALUE_SIGMA, 2, 1, 0.0f}, {VALUE_NONE, 2, 1, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(value_of(c.kind, values, c.first, c.last), c.expected)
        << c.kind << " " << c.first << "-" << c.last;
  }
}

TEST(Factors, SigmaOfEqualValuesIsZeroNotNaN) {
  // Three 0.1s: the float mean of the squares and the square of the mean may differ by a
  // rounding step either way; the factor is 0 whenever the difference is not positive.
  const float values[] = {0.1f, 0.1f, 0.1f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f};
  for (int last = 0; last < 10; ++last) {
    float sigma = value_of(VALUE_SIGMA, values, 0, last < 3 ? last : 2);
    EXPECT_FALSE(std::isnan(sigma));
    EXPECT_LT(sigma, 1e-3f);
  }
  EXPECT_LT(value_of(VALUE_SIGMA, values, 3, 9), 1e-3f);
}

TEST(Factors, CountFactorOfACut) {
  // L = 4, R = 9: g = 6.
  struct Case {
    int kind;
    int left;
    int right;
    float expected;
  };
  const Case cases[] = {
      {COUNT_NONE, 4, 9, 1.0f},
      {COUNT_COUNT, 4, 9, 6.0f},
      {COUNT_LOG, 4, 9, std::log(6.0f)},
      {COUNT_SQUARE, 4, 9, 36.0f},
      {COUNT_SQRT, 4, 9, std::sqrt(6.0f)},
      {COUNT_UTIL, 4, 9, 1.0f},
      {COUNT_LOG, 1, 1, 0.0f},
      {COUNT_LOG, 0, 5, 0.0f},
      {COUNT_COUNT, 0, 5, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(count_of(c.kind, c.left, c.right), c.expected) << c.kind;
  }
}

TEST(Factors, CountFactorOfAMergedPair) {
  auto problem = make_problem();
  problem->numClasses = 2;
  problem->classUtility[0][0] = 2.0f;
  problem->classUtility[1][1] = 0.5f;
  problem->classUtility[0][1] = 7.0f;  // off the diagonal: not used
  IntervalNode merged = node_of(0, 4, {2, 3});
  IntervalNode empty = node_of(0, -1, {0, 0});
  struct Case {
    const IntervalNode* node;
    int kind;
    float expected;
  };
  const Case cases[] = {
      {&merged, COUNT_NONE, 1.0f},
      {&merged, COUNT_COUNT, 5.0f},
      {&merged, COUNT_LOG, std::log(5.0f)},
      {&merged, COUNT_SQUARE, 25.0f},
      {&merged, COUNT_SQRT, std::sqrt(5.0f)},
      {&merged, COUNT_UTIL, 2 * 2.0f + 3 * 0.5f},
      {&empty, COUNT_LOG, 0.0f},
      {&empty, COUNT_SQRT, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(merge_count_of(*problem, *c.node, c.kind), c.expected) << c.kind;
  }
}

TEST(Factors, ClassFactorOfNeighbours) {
  auto problem = make_problem();
  problem->numClasses = 2;
  const float ln2 = std::log(2.0f);
  struct Case {
    IntervalNode a;
    IntervalNode b;
    int kind;
    float expected;
  };
  const Case cases[] = {
      {node_of(0, 1, {2, 0}), node_of(2, 3, {0, 2}), CLASS_NONE, 1.0f},
      // H(2,2) - 0 - 0: the information a merge of two pure opposites loses.
      {node_of(0, 1, {2, 0}), node_of(2, 3, {0, 2}), CLASS_INFO_GAIN, ln2},
      {node_of(0, 1, {1, 1}), node_of(2, 3, {1, 1}), CLASS_INFO_GAIN, 0.0f},
      // Negated statistic: EA = EB = 1 for both classes, four squared differences of 1.
      {node_of(0, 1, {2, 0}), node_of(2, 3, {0, 2}), CLASS_CHI_SQUARE, -4.0f},
      // S(2,2) = 0, S(2,0) = S(0,2) = sqrt(2 - 1) = 1: 0 - 0.5 - 0.5.
      {node_of(0, 1, {2, 0}), node_of(2, 3, {0, 2}), CLASS_SIGMA, -1.0f},
      {node_of(0, -1, {0, 0}), node_of(0, -1, {0, 0}), CLASS_INFO_GAIN, 0.0f},
      {node_of(0, -1, {0, 0}), node_of(0, -1, {0, 0}), CLASS_SIGMA, 0.0f},
      {node_of(0, -1, {0, 0}), node_of(0, -1, {0, 0}), CLASS_CHI_SQUARE, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(class_factor(*problem, c.a, c.b, c.kind), c.expected) << c.kind;
  }
}

TEST(ScoreSplit, EligibilityEvaluationAndFactors) {
  // H(3,1) = 0.75 ln(4/3) + 0.25 ln 4; left (1,1) has H = ln 2, right (2,0) has 0, so the
  // gain is H(3,1) - 2 ln 2 / 4 = 0.25 ln 4 + 0.75 ln(4/3) - 0.5 ln 2 = 0.75 ln(4/3).
  const float gain31 = 0.75f * std::log(4.0f / 3.0f);
  struct Case {
    const char* name;
    int minSupport;
    int evaluation;
    int countKind;
    float valueFactor;
    std::vector<int> counts;
    std::vector<int> left;
    float expected;
  };
  const Case cases[] = {
      {"no class on both sides scores 0", 1, EVALUATION_NONE, COUNT_NONE, 1.0f, {2, 2}, {2, 0}, 0},
      {"support 0 lets a pure cut in",
       0,
       EVALUATION_INFO_GAIN,
       COUNT_NONE,
       1.0f,
       {2, 2},
       {2, 0},
       std::log(2.0f)},
      {"none scores C x V", 1, EVALUATION_NONE, COUNT_COUNT, 3.0f, {3, 1}, {1, 1}, 6.0f},
      {"info-gain", 1, EVALUATION_INFO_GAIN, COUNT_NONE, 1.0f, {3, 1}, {1, 1}, gain31},
      {"support above the counts", 2, EVALUATION_INFO_GAIN, COUNT_NONE, 1.0f, {3, 1}, {1, 1}, 0},
      {"log of one row each side", 0, EVALUATION_NONE, COUNT_LOG, 1.0f, {1, 1}, {1, 0}, 0.0f},
      {"empty left side", 0, EVALUATION_INFO_GAIN, COUNT_NONE, 1.0f, {2, 2}, {0, 0}, 0.0f},
      {"empty left side, log", 0, EVALUATION_INFO_GAIN, COUNT_LOG, 1.0f, {2, 2}, {0, 0}, 0.0f},
      {"empty interval", 0, EVALUATION_INFO_GAIN, COUNT_SQRT, 0.0f, {0, 0}, {0, 0}, 0.0f},
  };
  auto problem = make_problem();
  problem->numClasses = 2;
  for (const Case& c : cases) {
    problem->minDiscSupport.fill(c.minSupport);
    IntervalNode interval = node_of(0, 3, {c.counts[0], c.counts[1]});
    float score =
        score_split(*problem, c.evaluation, c.countKind, c.valueFactor, interval, c.left.data());
    EXPECT_FALSE(std::isnan(score)) << c.name;
    EXPECT_FLOAT_EQ(score, c.expected) << c.name;
  }
}

TEST(ScoreSplit, SupportIsPerClass) {
  auto problem = make_problem();
  problem->numClasses = 2;
  problem->minDiscSupport[0] = 5;  // class a can never qualify
  IntervalNode interval = node_of(0, 5, {2, 4});
  const int aOnly[] = {1, 0};
  const int both[] = {1, 2};
  EXPECT_EQ(score_split(*problem, EVALUATION_NONE, COUNT_NONE, 1.0f, interval, aOnly), 0.0f);
  EXPECT_EQ(score_split(*problem, EVALUATION_NONE, COUNT_NONE, 1.0f, interval, both), 1.0f);
}

TEST(Intervals, SplitThenSeparatorsHalfwayBetweenNeighbours) {
  auto problem = make_problem();
  problem->numClasses = 2;
  SortedColumn column = column_of({1, 2, 4, 8}, {0, 0, 1, 1});
  IntervalNode* list = whole_interval(*problem, column);
  const int left[MAX_CLASSES] = {2, 0};
  split_interval(*problem, *list, 1, left);
  EXPECT_EQ(describe(list, 2), "0-1:2,0;2-3:0,2;");
  set_separators(*problem, column, 0, list);
  EXPECT_EQ(problem->attributes[0].numValues, 2);
  EXPECT_EQ(problem->attributes[0].separators[0], 3.0f);

  SortedColumn empty;
  set_separators(*problem, empty, 0, whole_interval(*problem, empty));
  EXPECT_EQ(problem->attributes[0].numValues, 1);
}

TEST(Intervals, PrintIntervalsWritesRangesAndCounts) {
  auto problem = make_problem();
  problem->numClasses = 2;
  SortedColumn column = column_of({1, 2, 4.5f}, {0, 1, 1});
  IntervalNode* list = whole_interval(*problem, column);
  const int left[MAX_CLASSES] = {1, 0};
  split_interval(*problem, *list, 0, left);
  print_intervals(*problem, column, list);
  EXPECT_EQ(read_stream(problem->logStream),
            "1. 1.000000-1.000000 ( 1 0)\n"
            "2. 2.000000-4.500000 ( 0 2)\n");
  free_intervals(list);
}

TEST(ChiSquare, StatisticOfTwoNeighbours) {
  auto problem = make_problem();
  problem->numClasses = 2;
  struct Case {
    IntervalNode a;
    IntervalNode b;
    float expected;
  };
  // Every step is a float: the terms and their running sum are rounded to float in turn.
  const float sixth = 0.25f / 1.5f;
  const Case cases[] = {
      // Expected counts 1 everywhere: four squared differences of 1.
      {node_of(0, 1, {2, 0}), node_of(2, 3, {0, 2}), 4.0f},
      // Expected counts 0.5: four terms of 0.25 / 0.5.
      {node_of(0, 0, {1, 0}), node_of(1, 1, {0, 1}), 2.0f},
      // Expected 1.5: four terms of 0.25 / 1.5, added a class (two terms) at a time.
      {node_of(0, 2, {2, 1}), node_of(3, 5, {1, 2}), (sixth + sixth) + (sixth + sixth)},
      // Expected A of class a 0.6 and B of class a 0.4, raised to 0.5: differences 0.5 and
      // -0.6 for class a, -0.4 and 0.6 for class b, each squared and divided in float.
      {node_of(0, 2, {0, 3}), node_of(3, 4, {1, 1}),
       (0.5f * 0.5f / 0.5f + 0.6f * 0.6f / 0.6f) +
           ((1.0f - 1.6f) * (1.0f - 1.6f) / 1.6f + (3.0f - 2.4f) * (3.0f - 2.4f) / 2.4f)},
  };
  for (const Case& c : cases) EXPECT_EQ(chi_square(*problem, c.a, c.b), c.expected);
}

TEST(ChiSquare, PairsOfEqualStatisticTieExactly) {
  // Both pairs are 2.5 in exact arithmetic (see the chi-merge tie of three classes); in
  // double the expected counts 2/3 and 1/3 leave the first a little above 2.5.
  auto problem = make_problem();
  problem->numClasses = 3;
  const IntervalNode a = node_of(0, 1, {0, 1, 1});
  const IntervalNode b = node_of(2, 2, {1, 0, 0});
  const IntervalNode c = node_of(3, 5, {0, 1, 2});
  EXPECT_EQ(chi_square(*problem, a, b), 2.5f);
  EXPECT_EQ(chi_square(*problem, b, c), 2.5f);
}

TEST(ChiCritical, EndsForEveryArgument) {
  auto problem = make_problem();
  for (int k = 1; k <= 13; ++k) {
    // A significance level of 1 or more: nothing to integrate.
    EXPECT_EQ(chi_critical(1.0, k, *problem), 0.0001) << k;
    EXPECT_EQ(chi_critical(2.5, k, *problem), 0.0001) << k;
    EXPECT_EQ(chi_critical(std::nan(""), k, *problem), 0.0001) << k;
    // A target of 2 is never reached: the integration ends where its sum stops changing,
    // the same x for every unreachable target. The density's tail is below a double's
    // resolution of the sum well before x = 110 for every k of the table.
    const double end = chi_critical(-1.0, k, *problem);
    EXPECT_EQ(chi_critical(-100.0, k, *problem), end) << k;
    EXPECT_GT(end, 60.0) << k;
    EXPECT_LT(end, 110.0) << k;
  }
}

TEST(ChiCritical, FirstStepAndKnownBounds) {
  auto problem = make_problem();
  // Two degrees of freedom: f(x) = e^(-x/2). The first step h = 0.0001 x 2.0001 lands at
  // x = 0.00030001 with sum x 0.501 = 0.501 x 0.00020001 x e^(-0.00015) > 0.0001.
  EXPECT_DOUBLE_EQ(chi_critical(0.9999, 2, *problem), 0.0001 + 0.0001 * (0.0001 + 2.0));
  // One degree of freedom: the steps have reached 0.44, and the right-hand sums fall short
  // of the density's mass, so the critical values lie above the textbook ones (0.45, 1.07,
  // 1.64) but stay finite for these levels; 0.05 needs 95% and is never reached.
  const double half = chi_critical(0.5, 1, *problem);
  const double thirty = chi_critical(0.3, 1, *problem);
  const double twenty = chi_critical(0.2, 1, *problem);
  EXPECT_GT(half, 0.45);
  EXPECT_LT(half, thirty);
  EXPECT_LT(thirty, twenty);
  // 0.05 needs 95% and is never reached: the result is where the curve levels off, beyond
  // every reachable level. For one degree of freedom the terms x^-0.5 e^(-x/2) 0.4 fall
  // below half an ulp of the sum (about 2, ulp 4.4e-16) between x = 60 and x = 70.
  const double unreachable = chi_critical(0.05, 1, *problem);
  EXPECT_LT(twenty, unreachable);
  EXPECT_EQ(chi_critical(0.01, 1, *problem), unreachable);
  EXPECT_GT(unreachable, 60.0);
  EXPECT_LT(unreachable, 70.0);
}

TEST(ChiCriticalDeathTest, DegreesOfFreedomOutsideTheTable) {
  auto problem = make_problem();
  problem->logStream = stderr;
  EXPECT_EXIT((void)chi_critical(0.05, 14, *problem), ::testing::ExitedWithCode(255),
              "Corvela: Chi-square gamma constants not determined for MAX_VALUES>14 \\(static "
              "discretization\\)");
  EXPECT_EXIT((void)chi_critical(0.05, 0, *problem), ::testing::ExitedWithCode(255),
              "Corvela: Chi-square called with less than 1 degree of freedom \\(static "
              "discretization\\)");
}

// The merge loops keep each pair's score and rescore only the pairs next to a merge. These
// references scan every pair each round, as the plain algorithm does; both must pick the
// same pairs and leave the same intervals and log.
std::string reference_merge(const Problem& problem, const SortedColumn& column, int classKind,
                            int valueKind, int countKind, int target, IntervalNode* list,
                            int count) {
  std::string log;
  const float* values = column.values.data();
  for (int step = count - target; step > 0; --step) {
    float best = -1.0e9f;
    IntervalNode* bestNode = list;
    for (IntervalNode* node = list; node->next != nullptr; node = node->next) {
      IntervalNode scratch = *node;
      for (int c = 0; c < MAX_CLASSES; ++c) scratch.classCounts[c] += node->next->classCounts[c];
      scratch.last = node->next->last;
      float p = merge_count_of(problem, scratch, countKind) *
                value_of(valueKind, values, scratch.first, scratch.last) *
                class_factor(problem, *node, *node->next, classKind);
      if (-p > best) {
        best = -p;
        bestNode = node;
      }
    }
    char line[200];
    std::snprintf(line, sizeof line, "Merging (%g %g) and (%g %g)\n",
                  static_cast<double>(values[bestNode->first]),
                  static_cast<double>(values[bestNode->last]),
                  static_cast<double>(values[bestNode->next->first]),
                  static_cast<double>(values[bestNode->next->last]));
    log += line;
    IntervalNode* gone = bestNode->next;
    for (int c = 0; c < MAX_CLASSES; ++c) bestNode->classCounts[c] += gone->classCounts[c];
    bestNode->last = gone->last;
    bestNode->next = gone->next;
    delete gone;
  }
  return log;
}

// Pseudo-random sorted columns with runs of equal values and three classes.
SortedColumn random_column(std::uint32_t seed, int n) {
  SortedColumn column;
  float value = -5.0f;
  for (int i = 0; i < n; ++i) {
    seed = seed * 214013u + 2531011u;
    if ((seed >> 16) % 3 != 0) value += static_cast<float>((seed >> 20) % 7) * 0.37f;
    column.values.push_back(value);
    column.classes.push_back(static_cast<int>((seed >> 24) % 3));
  }
  return column;
}

TEST(MergeLoop, KeptScoresPickTheSamePairsAsAFullScan) {
  auto problem = make_problem();
  problem->numClasses = 3;
  const int classKinds[] = {CLASS_NONE, CLASS_INFO_GAIN, CLASS_CHI_SQUARE, CLASS_SIGMA};
  const int valueKinds[] = {VALUE_NONE, VALUE_RANGE, VALUE_MEAN, VALUE_SIGMA};
  const int countKinds[] = {COUNT_NONE,   COUNT_COUNT, COUNT_LOG,
                            COUNT_SQUARE, COUNT_SQRT,  COUNT_UTIL};
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SortedColumn column = random_column(seed, 120);
    for (int classKind : classKinds) {
      for (int valueKind : valueKinds) {
        for (int countKind : countKinds) {
          int fastCount = 0;
          int slowCount = 0;
          IntervalNode* fast = build_blocks(*problem, column, fastCount);
          IntervalNode* slow = build_blocks(*problem, column, slowCount);
          std::string want = reference_merge(*problem, column, classKind, valueKind, countKind, 4,
                                             slow, slowCount);
          std::FILE* log = std::tmpfile();
          problem->logStream = log;
          EXPECT_EQ(
              merge_loop(*problem, column, classKind, valueKind, countKind, 4, fastCount, fast), 4);
          EXPECT_EQ(read_stream(log), want) << seed << classKind << valueKind << countKind;
          EXPECT_EQ(describe(fast, 3), describe(slow, 3));
          std::fclose(log);
          free_intervals(fast);
          free_intervals(slow);
        }
      }
    }
  }
}

std::string reference_chi_merge(const Problem& problem, int lowest, int highest, double threshold,
                                IntervalNode* list, int count) {
  std::string log;
  while (count > 1 && !(count < highest && count <= lowest)) {
    double best = 1.0e9;
    int bestIndex = 0;
    IntervalNode* bestNode = list;
    int j = 0;
    for (IntervalNode* node = list; node->next != nullptr; node = node->next, ++j) {
      double statistic = chi_square(problem, *node, *node->next);
      if (statistic < best) {
        best = statistic;
        bestIndex = j;
        bestNode = node;
      }
    }
    if (count < highest && best >= threshold) break;
    log += "Merging " + std::to_string(bestIndex) + " and " + std::to_string(bestIndex + 1) + "\n";
    IntervalNode* gone = bestNode->next;
    for (int c = 0; c < MAX_CLASSES; ++c) bestNode->classCounts[c] += gone->classCounts[c];
    bestNode->last = gone->last;
    bestNode->next = gone->next;
    delete gone;
    --count;
  }
  return log;
}

TEST(ChiMergeLoop, KeptStatisticsPickTheSamePairsAsAFullScan) {
  auto problem = make_problem();
  problem->numClasses = 3;
  struct Case {
    int lowest;
    int highest;
    double threshold;
  };
  const Case cases[] = {{2, 16, 2.0}, {2, 16, 6.0}, {3, 8, 1000.0}, {5, 5, 0.0}, {2, 2, 0.5}};
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SortedColumn column = random_column(seed, 120);
    for (const Case& c : cases) {
      int fastCount = 0;
      int slowCount = 0;
      IntervalNode* fast = build_blocks(*problem, column, fastCount);
      IntervalNode* slow = build_blocks(*problem, column, slowCount);
      std::string want =
          reference_chi_merge(*problem, c.lowest, c.highest, c.threshold, slow, slowCount);
      std::FILE* log = std::tmpfile();
      problem->logStream = log;
      problem->logLevel = 9;
      chi_merge_loop(*problem, c.lowest, c.highest, c.threshold, fastCount, fast);
      // Keep only the merge lines of the level-9 report.
      std::string got;
      std::string text = read_stream(log);
      for (std::size_t at = text.find("Merging"); at != std::string::npos;
           at = text.find("Merging", at + 1)) {
        got += text.substr(at, text.find('\n', at) + 1 - at);
      }
      EXPECT_EQ(got, want) << seed << " " << c.lowest << " " << c.highest;
      EXPECT_EQ(describe(fast, 3), describe(slow, 3));
      std::fclose(log);
      free_intervals(fast);
      free_intervals(slow);
    }
  }
}

}  // namespace
}  // namespace corvela
