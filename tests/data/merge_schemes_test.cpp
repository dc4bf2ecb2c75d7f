#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/discretize_search.h"
#include "tests/support/discretize_fixture.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::make_problem;
using testing::make_raw_set;
using testing::RawRow;
using testing::read_stream;

constexpr const char* kStats = "Min=0, Max=0, Avg=0, STD=0\n";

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
const std::vector<RawRow> kFiveBlocks = {{3, 0}, {1, 0}, {2, 1}, {5, 0}, {2, 1}, {4, 1}};

TEST(BottomUp, MergesTheCheapestPairUntilNValuesAreLeft) {
  const SchemeCase cases[] = {
      // Count factor "count": the pair with the fewest rows, the lowest on ties. Totals of
      // the pairs 3 3 2 2, then 3 4 3, then 5 3.
      {"fewest rows first",
       kFiveBlocks,
       {"none", "none", "count", "2"},
       6,
       std::string("Class Factor=none  Value Factor=none  Count Factor=count\n"
                   "Static, Bottom Up Clustering (2 values)\n") +
           kStats +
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
           kStats +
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
           kStats +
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
           kStats +
           "Found 3 pure intervals.\n"
           "Separators:\n"
           " ( 1 0 | 1) 1.5\n"
           " ( 0 1 | 1) 2.5\n"
           " ( 1 0 | 1)\n",
       {1.5f, 2.5f}},
      // Level 1 prints neither the factors, the heading, the merges nor the distribution.
      {"level 1 is silent", kFiveBlocks, {"none", "none", "count", "2"}, 1, "", {2.5f}},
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
           kStats +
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
           kStats +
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
const std::vector<RawRow> kChiBlocks = {{1, 0}, {1, 0}, {1, 0}, {2, 1}, {2, 1}, {2, 1},
                                        {3, 0}, {3, 1}, {4, 0}, {4, 0}, {4, 0}, {4, 0}};

TEST(ChiMerge, ReportsEachRoundAtLevelNine) {
  // alpha 0.3 gives a threshold between 1.475 and 4.8 for one degree of freedom.
  SchemeCase c = {
      "level 9",
      kChiBlocks,
      {"2", "4", "0.3"},
      9,
      std::string("Static, Chi-Merge (2 to 4 values)\n") + kStats +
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
            std::string("Static, Chi-Merge (2 to 3 values)\n") + kStats +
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
       kChiBlocks,
       {"2", "4", "0.3"},
       6,
       "",
       {1.5f, 3.5f}},
      {"4.8 below the threshold merges down to the lowest",
       kChiBlocks,
       {"2", "4", "0.2"},
       6,
       "",
       {3.5f}},
      {"lowest equal to highest leaves one fewer value",
       kChiBlocks,
       {"4", "4", "0.2"},
       6,
       "",
       {1.5f, 3.5f}},
      {"below the highest the threshold rules from the start",
       kChiBlocks,
       {"2", "5", "0.3"},
       6,
       "",
       {1.5f, 3.5f}},
      {"1.475 already significant: nothing merges",
       kChiBlocks,
       {"2", "5", "0.5"},
       6,
       "",
       {1.5f, 2.5f, 3.5f}},
      {"blocks at the lowest and below the highest: nothing merges",
       kChiBlocks,
       {"4", "5", "0.2"},
       6,
       "",
       {1.5f, 2.5f, 3.5f}},
      {"highest 2 merges everything", kChiBlocks, {"2", "2", "0.5"}, 6, "", {}},
      {"an unreachable level merges down to the lowest",
       kChiBlocks,
       {"2", "5", "0.05"},
       6,
       "",
       {3.5f}},
      {"no rows",
       {},
       {"2", "5", "0.3"},
       9,
       std::string("Static, Chi-Merge (2 to 5 values)\n") + kStats +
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
       kFiveBlocks,
       {"none", "none", "count", "2"},
       6,
       std::string("Static, Top-Down then Bottom-Up (2 values)\n") + kStats +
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
       std::string("Static, Top-Down then Bottom-Up (3 values)\n") + kStats +
           "No eligible splits\n"
           "Separators:\n"
           " ( 2 1 | 3)\n",
       {}},
      {"no rows",
       {},
       {"info-gain", "sigma", "log", "2"},
       6,
       std::string("Static, Top-Down then Bottom-Up (2 values)\n") + kStats +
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

}  // namespace
}  // namespace corvela
