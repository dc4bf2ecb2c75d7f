#include "data/merge_schemes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/discretize_search.h"
#include "tests/data/interval_fixture.h"
#include "tests/support/discretize_fixture.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::column_of;
using testing::describe;
using testing::make_problem;
using testing::make_raw_set;
using testing::node_of;
using testing::RawRow;
using testing::read_stream;

constexpr const char* STATS = "Min=0, Max=0, Avg=0, STD=0\n";

using Scheme = int (*)(Problem&, DataSet&, int);

struct SchemeCase {
  const char* name;
  std::vector<RawRow> rows;
  std::vector<const char*> args;
  int logLevel;
  std::string log;  // empty: not compared
  std::vector<float> separators;
};

void run_scheme(Scheme scheme, const SchemeCase& c) {
  auto problem = make_problem();
  DataSet set;
  make_raw_set(*problem, set, c.rows, 2, "scheme", {});
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    copy_name(problem->attributes[0].schemeArgs[i], c.args[i]);
  }
  problem->logLevel = c.logLevel;
  ASSERT_EQ(scheme(*problem, set, 0), 0) << c.name;
  if (!c.log.empty()) {
    EXPECT_EQ(read_stream(problem->logStream), c.log) << c.name;
  }
  const Attribute& x = problem->attributes[0];
  ASSERT_EQ(x.numValues, static_cast<int>(c.separators.size()) + 1) << c.name;
  for (std::size_t i = 0; i < c.separators.size(); ++i) {
    EXPECT_EQ(x.separators[i], c.separators[i]) << c.name << " separator " << i;
  }
}

// Blocks 1 (a), 2 (b b), 3 (a), 4 (b), 5 (a): no two neighbours share a single class.
const std::vector<RawRow> FIVE_BLOCKS = {{3, 0}, {1, 0}, {2, 1}, {5, 0}, {2, 1}, {4, 1}};

TEST(BottomUp, MergesTheCheapestPairUntilNValuesAreLeft) {
  const SchemeCase cases[] = {
      // Count factor "count": the pair with the fewest rows, the lowest on ties. Totals of
      // the pairs 3 3 2 2, then 3 4 3, then 5 3.
      {"fewest rows first",
       FIVE_BLOCKS,
       {"none", "none", "count", "2"},
       6,
       std::string("Class Factor=none  Value Factor=none  Count Factor=count\n"
                   "Static, Bottom Up Clustering (2 values)\n") +
           STATS +
           "Found 5 pure intervals.\n"
           "Merging (3 3) and (4 4)\n"
           "Merging (1 1) and (2 2)\n"
           "Merging (3 4) and (5 5)\n"
           "Separators:\n"
           " ( 1 2 | 3) 2.5\n"
           " ( 2 1 | 3)\n",
       {2.5f}},
      // Sigma of the merged values: pairs 5, 0.5, 9.5, 0.5, 0.5 merge 10 and 11 first; the
      // pair 30, 31 (0.5) then beats 0 with 10-11 (sqrt(221/3 - 49)); last, 30-31 with 32
      // (sqrt(2/3)) beats 0 with 10-11 and 10-11 with 30-31.
      {"spread of the merged values",
       {{0, 0}, {10, 1}, {11, 0}, {30, 1}, {31, 0}, {32, 1}},
       {"none", "sigma", "none", "3"},
       6,
       std::string("Class Factor=none  Value Factor=sigma  Count Factor=none\n"
                   "Static, Bottom Up Clustering (3 values)\n") +
           STATS +
           "Found 6 pure intervals.\n"
           "Merging (10 10) and (11 11)\n"
           "Merging (30 30) and (31 31)\n"
           "Merging (30 31) and (32 32)\n"
           "Separators:\n"
           " ( 1 0 | 1) 5\n"
           " ( 1 1 | 2) 20.5\n"
           " ( 1 2 | 3)\n",
       {5.0f, 20.5f}},
      // Class factor chi-square: the negated statistic, so the pair whose classes differ
      // most goes first: (3 0)|(0 3) at 6; then (3 3)|(1 1) at 0 against (1 1)|(4 0).
      {"most different classes first",
       {{1, 0},
        {1, 0},
        {1, 0},
        {2, 1},
        {2, 1},
        {2, 1},
        {3, 0},
        {3, 1},
        {4, 0},
        {4, 0},
        {4, 0},
        {4, 0}},
       {"chi-square", "none", "none", "2"},
       6,
       std::string("Class Factor=chi-square  Value Factor=none  Count Factor=none\n"
                   "Static, Bottom Up Clustering (2 values)\n") +
           STATS +
           "Found 4 pure intervals.\n"
           "Merging (1 1) and (2 2)\n"
           "Merging (3 3) and (4 4)\n"
           "Separators:\n"
           " ( 3 3 | 6) 2.5\n"
           " ( 5 1 | 6)\n",
       {2.5f}},
      // N not below the number of blocks: the blocks stay as they are.
      {"N at least the blocks",
       {{1, 0}, {2, 1}, {3, 0}},
       {"info-gain", "range", "log", "5"},
       6,
       std::string("Class Factor=info-gain  Value Factor=range  Count Factor=log\n"
                   "Static, Bottom Up Clustering (5 values)\n") +
           STATS +
           "Found 3 pure intervals.\n"
           "Separators:\n"
           " ( 1 0 | 1) 1.5\n"
           " ( 0 1 | 1) 2.5\n"
           " ( 1 0 | 1)\n",
       {1.5f, 2.5f}},
      // Level 1 prints neither the factors, the heading, the merges nor the distribution.
      {"level 1 is silent", FIVE_BLOCKS, {"none", "none", "count", "2"}, 1, "", {2.5f}},
  };
  for (const SchemeCase& c : cases) run_scheme(discretize_bottom_up, c);
}

TEST(BottomUp, AProductMustBeBelowTenToTheNinthToWin) {
  // Range products: 0..5 is 5 and 5..6 is 1, so 5 and 6 merge. With 0, 2e9 and 3e9 the
  // products are 2e9 and 1e9: neither beats the starting best of -1e9 on its negation, and
  // the first pair merges although the second is cheaper.
  const SchemeCase cases[] = {
      {"small products",
       {{0, 0}, {5, 1}, {6, 0}},
       {"none", "range", "none", "2"},
       6,
       std::string("Class Factor=none  Value Factor=range  Count Factor=none\n"
                   "Static, Bottom Up Clustering (2 values)\n") +
           STATS +
           "Found 3 pure intervals.\n"
           "Merging (5 5) and (6 6)\n"
           "Separators:\n"
           " ( 1 0 | 1) 2.5\n"
           " ( 1 1 | 2)\n",
       {2.5f}},
      {"huge products",
       {{0, 0}, {2e9f, 1}, {3e9f, 0}},
       {"none", "range", "none", "2"},
       6,
       std::string("Class Factor=none  Value Factor=range  Count Factor=none\n"
                   "Static, Bottom Up Clustering (2 values)\n") +
           STATS +
           "Found 3 pure intervals.\n"
           "Merging (0 0) and (2e+09 2e+09)\n"
           "Separators:\n"
           " ( 1 1 | 2) 2.5e+09\n"
           " ( 1 0 | 1)\n",
       {2.5e9f}},
  };
  for (const SchemeCase& c : cases) run_scheme(discretize_bottom_up, c);
}

TEST(BottomUp, UnknownWordsFail) {
  struct Case {
    std::vector<const char*> args;
    const char* log;
  };
  const Case cases[] = {
      {{"gini", "none", "none", "3"}, "Class Factor=gini  \nCorvela: Unknown class factor\n"},
      {{"none", "avg", "none", "3"},
       "Class Factor=none  Value Factor=avg  Corvela: Unknown value factor\n"},
      {{"none", "none", "cube", "3"},
       "Class Factor=none  Value Factor=none  Count Factor=cube\nUnknown count factor (cube)\n"},
  };
  for (const Case& c : cases) {
    auto problem = make_problem();
    DataSet set;
    make_raw_set(*problem, set, {{1, 0}, {2, 1}}, 2, "bottom-up", {});
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      copy_name(problem->attributes[0].schemeArgs[i], c.args[i]);
    }
    EXPECT_EQ(discretize_bottom_up(*problem, set, 0), -1) << c.log;
    EXPECT_EQ(read_stream(problem->logStream), c.log);
  }
}

// Blocks 1 (a a a), 2 (b b b), 3 (a b), 4 (a a a a). Statistics of the pairs: 6, 1.475,
// 1.56667; after 2 and 3 merge into (1 4): 4.8 with 1 and 5.76 with 4.
const std::vector<RawRow> CHI_BLOCKS = {{1, 0}, {1, 0}, {1, 0}, {2, 1}, {2, 1}, {2, 1},
                                        {3, 0}, {3, 1}, {4, 0}, {4, 0}, {4, 0}, {4, 0}};

TEST(ChiMerge, ReportsEachRoundAtLevelNine) {
  // alpha 0.3 gives a threshold between 1.475 and 4.8 for one degree of freedom.
  SchemeCase c = {
      "level 9",
      CHI_BLOCKS,
      {"2", "4", "0.3"},
      9,
      std::string("Static, Chi-Merge (2 to 4 values)\n") + STATS +
          "Found 4 pure intervals.\n"
          " 0-1:  score = 6   ( 3 3 )  1-2:  score = 1.475   ( 1 4 )  2-3:  score = 1.56667   "
          "( 5 1 ) Merging 1 and 2\n"
          // The round that stops at the threshold ends no line: the report follows on it.
          " 0-1:  score = 4.8   ( 4 4 )  1-2:  score = 5.76   ( 5 4 ) Separators:\n"
          " ( 3 0 | 3) 1.5\n"
          " ( 1 4 | 5) 3.5\n"
          " ( 4 0 | 4)\n",
      {1.5f, 3.5f}};
  run_scheme(discretize_chi_merge, c);
}

// Blocks 1 (b c), 2 (a), 3 (b c c) of three classes. Both pairs score 2.5 exactly:
//   1-2: expected counts 2/3 and 1/3 (raised to 0.5): 0.5 + 2/3, then twice 0.5 + 1/6;
//   2-3: expected counts 0.25 (raised to 0.5) and 0.75, 0.75, 1.5:
//        0.5 + 0.75, 0.5 + 1/12, 0.5 + 1/6.
// With every step in float both come out exactly 2.5, and the tie goes to the lowest pair.
TEST(ChiMerge, EqualStatisticsTieExactlyAndTheLowestPairMerges) {
  auto problem = make_problem();
  DataSet set;
  make_raw_set(*problem, set, {{1, 1}, {1, 2}, {2, 0}, {3, 1}, {3, 2}, {3, 2}}, 3, "chi-merge",
               {"2", "3", "0.3"});
  problem->logLevel = 9;
  ASSERT_EQ(discretize_chi_merge(*problem, set, 0), 0);
  EXPECT_EQ(read_stream(problem->logStream),
            std::string("Static, Chi-Merge (2 to 3 values)\n") + STATS +
                "Found 3 pure intervals.\n"
                " 0-1:  score = 2.5   ( 1 1 1 )  1-2:  score = 2.5   ( 1 1 2 ) Merging 0 and 1\n"
                "Separators:\n"
                " ( 1 1 1 | 3) 2.5\n"
                " ( 0 1 2 | 3)\n");
  EXPECT_EQ(problem->attributes[0].numValues, 2);
  EXPECT_EQ(problem->attributes[0].separators[0], 2.5f);
}

TEST(ChiMerge, StopsByCountsAndByTheSmallestStatisticOfTheRound) {
  // Thresholds for one degree of freedom: alpha 0.5 lies below 1.475, 0.3 between 1.475 and
  // 4.8, 0.2 above 4.8, and 0.05 is never reached, which lets every merge through.
  const SchemeCase cases[] = {
      {"at the highest a merge is forced, then 4.8 is significant",
       CHI_BLOCKS,
       {"2", "4", "0.3"},
       6,
       "",
       {1.5f, 3.5f}},
      {"4.8 below the threshold merges down to the lowest",
       CHI_BLOCKS,
       {"2", "4", "0.2"},
       6,
       "",
       {3.5f}},
      {"lowest equal to highest leaves one fewer value",
       CHI_BLOCKS,
       {"4", "4", "0.2"},
       6,
       "",
       {1.5f, 3.5f}},
      {"below the highest the threshold rules from the start",
       CHI_BLOCKS,
       {"2", "5", "0.3"},
       6,
       "",
       {1.5f, 3.5f}},
      {"1.475 already significant: nothing merges",
       CHI_BLOCKS,
       {"2", "5", "0.5"},
       6,
       "",
       {1.5f, 2.5f, 3.5f}},
      {"blocks at the lowest and below the highest: nothing merges",
       CHI_BLOCKS,
       {"4", "5", "0.2"},
       6,
       "",
       {1.5f, 2.5f, 3.5f}},
      {"highest 2 merges everything", CHI_BLOCKS, {"2", "2", "0.5"}, 6, "", {}},
      {"an unreachable level merges down to the lowest",
       CHI_BLOCKS,
       {"2", "5", "0.05"},
       6,
       "",
       {3.5f}},
      {"no rows",
       {},
       {"2", "5", "0.3"},
       9,
       std::string("Static, Chi-Merge (2 to 5 values)\n") + STATS +
           "Found 0 pure intervals.\n"
           "Separators:\n"
           " ( 0 0 | 0)\n",
       {}},
      {"one row", {{3, 1}}, {"2", "5", "0.3"}, 6, "", {}},
  };
  for (const SchemeCase& c : cases) run_scheme(discretize_chi_merge, c);
}

TEST(ChiMergeDeathTest, BadNumbersOfValuesAndASingleClassStop) {
  struct Case {
    std::vector<const char*> args;
    int numClasses;
    const char* message;
  };
  const Case cases[] = {
      {{"3", "2", "0.3"}, 2, "Corvela configured to use variables with 2 to 16 values\n"},
      {{"1", "4", "0.3"}, 2, "Corvela configured to use variables with 2 to 16 values\n"},
      {{"2", "17", "0.3"}, 2, "Corvela configured to use variables with 2 to 16 values\n"},
      {{"2", "4", "0.3"},
       1,
       "Corvela: Chi-square called with less than 1 degree of freedom \\(static "
       "discretization\\)\n"},
      {{"2", "4", "null"},
       2,
       "^Corvela: Scheme chi-merge of x needs a number as argument 3, not null\n"},
      {{"two", "4", "0.3"},
       2,
       "^Corvela: Scheme chi-merge of x needs a whole number as argument 1, not two\n"},
  };
  for (const Case& c : cases) {
    auto problem = make_problem();
    DataSet set;
    make_raw_set(*problem, set, {{1, 0}, {2, 0}}, c.numClasses, "chi-merge", {});
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      copy_name(problem->attributes[0].schemeArgs[i], c.args[i]);
    }
    problem->logStream = stderr;
    EXPECT_EXIT((void)discretize_chi_merge(*problem, set, 0), ::testing::ExitedWithCode(255),
                c.message);
  }
}

TEST(TopDownBottomUp, SplitsToTwiceNThenMergesToN) {
  const SchemeCase cases[] = {
      // Split scores sqrt(L x R): 3 at the cut after 2; then sqrt 2 after 3 (tie with the cut
      // after 4, lowest first); 4-5 cannot be cut. Merge by total: 4 and 3.
      {"none none count",
       FIVE_BLOCKS,
       {"none", "none", "count", "2"},
       6,
       std::string("Static, Top-Down then Bottom-Up (2 values)\n") + STATS +
           "Splitting at 2; score=3\n"
           "Splitting at 3; score=1.41421\n"
           "No eligible splits\n"
           "Merging (3 3) and (4 5)\n"
           "Separators:\n"
           " ( 1 2 | 3) 2.5\n"
           " ( 2 1 | 3)\n",
       {2.5f}},
      // Fewer intervals than N after splitting: nothing is merged.
      {"split loop stops early",
       {{1, 0}, {2, 0}, {3, 1}},
       {"info-gain", "none", "none", "3"},
       6,
       std::string("Static, Top-Down then Bottom-Up (3 values)\n") + STATS +
           "No eligible splits\n"
           "Separators:\n"
           " ( 2 1 | 3)\n",
       {}},
      {"no rows",
       {},
       {"info-gain", "sigma", "log", "2"},
       6,
       std::string("Static, Top-Down then Bottom-Up (2 values)\n") + STATS +
           "No eligible splits\n"
           "Separators:\n"
           " ( 0 0 | 0)\n",
       {}},
  };
  for (const SchemeCase& c : cases) run_scheme(discretize_top_down_bottom_up, c);
}

TEST(TopDownBottomUp, UnknownWordsFail) {
  struct Case {
    std::vector<const char*> args;
    const char* log;
  };
  const Case cases[] = {
      {{"chi-square", "none", "none", "3"}, "Corvela: Unknown class factor\n"},
      {{"none", "avg", "none", "3"}, "Corvela: Unknown value factor\n"},
      {{"none", "none", "cube", "3"}, "Unknown count factor (cube)\n"},
  };
  for (const Case& c : cases) {
    auto problem = make_problem();
    DataSet set;
    make_raw_set(*problem, set, {{1, 0}, {2, 1}}, 2, "top-down-bottom-up", {});
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      copy_name(problem->attributes[0].schemeArgs[i], c.args[i]);
    }
    EXPECT_EQ(discretize_top_down_bottom_up(*problem, set, 0), -1) << c.log;
    EXPECT_EQ(read_stream(problem->logStream), c.log);
  }
}

TEST(MergingDeathTest, NumberOfValuesOutsideTwoToSixteenStops) {
  struct Case {
    Scheme scheme;
    const char* n;
    const char* message;
  };
  const Case cases[] = {
      {discretize_bottom_up, "1",
       "Count Factor=none\nCorvela configured to use variables with 2 to 16 values\n"},
      {discretize_bottom_up, "17",
       "Count Factor=none\nCorvela configured to use variables with 2 to 16 values\n"},
      {discretize_top_down_bottom_up, "0",
       "Static, Top-Down then Bottom-Up \\(0 values\\)\nMin=0, Max=0, Avg=0, STD=0\n"
       "Corvela configured to use variables with 2 to 16 values\n"},
      {discretize_bottom_up, "null",
       "Count Factor=none\n"
       "Corvela: Scheme bottom-up of x needs a whole number as argument 4, not null\n"},
  };
  for (const Case& c : cases) {
    auto problem = make_problem();
    DataSet set;
    make_raw_set(*problem, set, {{1, 0}, {2, 1}}, 2, "bottom-up", {"none", "none", "none", c.n});
    problem->logStream = stderr;
    EXPECT_EXIT((void)c.scheme(*problem, set, 0), ::testing::ExitedWithCode(255), c.message) << c.n;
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
