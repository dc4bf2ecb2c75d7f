/*
 * Checks the top-down discretizer of a numeric attribute and the pieces it is built from.
 * discretize_top_down reads four scheme arguments: evaluation, value factor, count factor and
 * number of values. It logs a heading and statistics, then splits the interval list at the
 * best-scoring cut until the value count is reached or no cut is eligible. Finally it lists the
 * intervals and stores separators halfway between neighbouring values. The later tests call
 * count_of, score_split, split_interval and set_separators directly; a cut's score is the
 * evaluation times the value factor times the count factor.
 */
#include "data/split_schemes.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The statistics line that follows the heading in every log expected here.
constexpr const char* STATS = "Min=0, Max=0, Avg=0, STD=0\n";

struct SchemeCase {
  const char* name;
  std::vector<RawRow> rows;
  std::vector<const char*> args;  // evaluation, value factor, count factor, N
  int minSupport;
  int logLevel;
  std::string log;
  std::vector<float> separators;
};

void run_top_down(const SchemeCase& c) {
  auto problem = make_problem();
  DataSet set;
  // Two classes and the scheme "top-down" with no words. The case's words then go into slots 0 to
  // 3 in the order listed on args.
  make_raw_set(*problem, set, c.rows, 2, "top-down", {});
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    copy_name(problem->attributes[0].schemeArgs[i], c.args[i]);
  }
  // The same minimum support for every class; score_split below checks support class by class.
  problem->minDiscSupport.fill(c.minSupport);
  problem->logLevel = c.logLevel;
  ASSERT_EQ(discretize_top_down(*problem, set, 0), 0) << c.name;
  EXPECT_EQ(read_stream(problem->logStream), c.log) << c.name;
  const Attribute& x = problem->attributes[0];
  // k separators mean k + 1 values, so an empty list leaves one value.
  ASSERT_EQ(x.numValues, static_cast<int>(c.separators.size()) + 1) << c.name;
  for (std::size_t i = 0; i < c.separators.size(); ++i) {
    EXPECT_EQ(x.separators[i], c.separators[i]) << c.name << " separator " << i;
  }
}

TEST(TopDown, SplitsAtTheBestCutUntilNoneIsEligible) {
  // In the separator listing, each line gives one interval's class counts and total. Every line
  // except the last is followed by the separator above that interval.
  const SchemeCase cases[] = {
      // Blocks 1-2 (a a), 3-4 (b b), 5-6 (a a). Every eligible cut scores 1; the cut after 2
      // keeps a on both sides, the one after 4 leaves no class on both sides of 3..6.
      {"none none none",
       {{4, 1}, {1, 0}, {6, 0}, {3, 1}, {2, 0}, {5, 0}},
       {"none", "none", "none", "3"},
       1,
       6,
       std::string("Static, Top-Down (3 values)\n") + STATS +
           "Splitting at 2; score=1\n"
           "No eligible splits\n"
           "Separators:\n"
           " ( 2 0 | 2) 2.5\n"
           " ( 2 2 | 4)\n",
       {2.5f}},
      // One pure cut, allowed by a support of 0: ln 2 x sqrt(2 x 2) x (4 - 1).
      {"info-gain range count",
       {{1, 0}, {2, 0}, {3, 1}, {4, 1}},
       {"info-gain", "range", "count", "2"},
       0,
       6,
       std::string("Static, Top-Down (2 values)\n") + STATS +
           "Splitting at 2; score=4.15888\n"
           "Separators:\n"
           " ( 2 0 | 2) 2.5\n"
           " ( 0 2 | 2)\n",
       {2.5f}},
      // Level 9 shows the intervals before each step.
      {"level 9 lists the intervals",
       {{1, 0}, {2, 0}, {3, 1}, {4, 1}},
       {"none", "none", "none", "2"},
       0,
       9,
       std::string("Static, Top-Down (2 values)\n") + STATS +
           "--\n"
           "1. 1.000000-4.000000 ( 2 2)\n"
           "Splitting at 2; score=1\n"
           "Separators:\n"
           " ( 2 0 | 2) 2.5\n"
           " ( 0 2 | 2)\n",
       {2.5f}},
      // "mean" of the interval 1..4 is 2.5, so every cut scores 2.5 and the lowest wins;
      // the next step scores the cuts of 2..4 with the mean 3 of that interval.
      {"mean factor of each interval",
       {{1, 0}, {2, 1}, {3, 0}, {4, 1}},
       {"none", "mean", "none", "3"},
       0,
       6,
       std::string("Static, Top-Down (3 values)\n") + STATS +
           "Splitting at 1; score=2.5\n"
           "Splitting at 2; score=3\n"
           "Separators:\n"
           " ( 1 0 | 1) 1.5\n"
           " ( 0 1 | 1) 2.5\n"
           " ( 1 1 | 2)\n",
       {1.5f, 2.5f}},
      // Level 5 hides the split reports.
      {"level 5 is quiet",
       {{1, 0}, {2, 0}, {3, 1}, {4, 1}},
       {"none", "none", "none", "2"},
       0,
       5,
       std::string("Static, Top-Down (2 values)\n") + STATS +
           "Separators:\n"
           " ( 2 0 | 2) 2.5\n"
           " ( 0 2 | 2)\n",
       {2.5f}},
  };
  for (const SchemeCase& c : cases) run_top_down(c);
}

TEST(TopDown, NothingToSplitKeepsOneValue) {
  // Each case ends with no accepted cut, so the attribute keeps one value. The listing shows the
  // single interval with all its class counts, even when there are no rows.
  const SchemeCase cases[] = {
      {"one distinct value",
       {{5, 0}, {5, 1}, {5, 0}},
       {"info-gain", "sigma", "log", "4"},
       1,
       6,
       std::string("Static, Top-Down (4 values)\n") + STATS +
           "No eligible splits\n"
           "Separators:\n"
           " ( 2 1 | 3)\n",
       {}},
      {"one class",
       {{1, 1}, {2, 1}, {3, 1}},
       {"none", "none", "none", "2"},
       0,
       6,
       std::string("Static, Top-Down (2 values)\n") + STATS +
           "No eligible splits\n"
           "Separators:\n"
           " ( 0 3 | 3)\n",
       {}},
      // ln sqrt(1 x 1) = 0: a cut with one row on each side never scores.
      {"log of one row each side",
       {{1, 0}, {2, 1}},
       {"none", "none", "log", "2"},
       0,
       6,
       std::string("Static, Top-Down (2 values)\n") + STATS +
           "No eligible splits\n"
           "Separators:\n"
           " ( 1 1 | 2)\n",
       {}},
      // An empty training set: no rows, no cut, one value, nothing undefined printed.
      {"no rows",
       {},
       {"info-gain", "sigma", "log", "3"},
       1,
       9,
       std::string("Static, Top-Down (3 values)\n") + STATS +
           "--\n"
           "No eligible splits\n"
           "Separators:\n"
           " ( 0 0 | 0)\n",
       {}},
      {"single row with sigma and log",
       {{7, 0}},
       {"info-gain", "sigma", "log", "3"},
       1,
       6,
       std::string("Static, Top-Down (3 values)\n") + STATS +
           "No eligible splits\n"
           "Separators:\n"
           " ( 1 0 | 1)\n",
       {}},
  };
  for (const SchemeCase& c : cases) run_top_down(c);
}

TEST(TopDown, UnknownWordsFailBeforeTheHeading) {
  struct Case {
    std::vector<const char*> args;
    const char* log;
  };
  // Unknown evaluation and value-factor words are reported with the program prefix. Unknown
  // count-factor words are reported without it but name the word, and "null", an unset slot, is no
  // count factor. Nothing else is logged, and the call returns -1.
  const Case cases[] = {
      {{"gain", "none", "none", "3"}, "Corvela: Unknown Top-Down evaluation function\n"},
      {{"none", "Range", "none", "3"}, "Corvela: Unknown value factor\n"},
      {{"none", "none", "cube", "3"}, "Unknown count factor (cube)\n"},
      {{"none", "none", "null", "3"}, "Unknown count factor (null)\n"},
  };
  for (const Case& c : cases) {
    auto problem = make_problem();
    DataSet set;
    make_raw_set(*problem, set, {{1, 0}, {2, 1}}, 2, "top-down", {});
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      copy_name(problem->attributes[0].schemeArgs[i], c.args[i]);
    }
    EXPECT_EQ(discretize_top_down(*problem, set, 0), -1) << c.log;
    EXPECT_EQ(read_stream(problem->logStream), c.log);
  }
}

TEST(TopDownDeathTest, BadNumberOfValuesStops) {
  struct Case {
    const char* n;
    const char* message;
  };
  // N of 1 or 17, outside 2 to 16, is rejected only after the heading and statistics are written.
  // A non-numeric N exits before anything is written, as the anchor ^ requires. The messages are
  // regular expressions, hence the escaped parentheses.
  const Case cases[] = {
      {"1",
       "Static, Top-Down \\(1 values\\)\nMin=0, Max=0, Avg=0, STD=0\n"
       "Corvela configured to use variables with 2 to 16 values\n"},
      {"17",
       "Static, Top-Down \\(17 values\\)\nMin=0, Max=0, Avg=0, STD=0\n"
       "Corvela configured to use variables with 2 to 16 values\n"},
      {"null", "^Corvela: Scheme top-down of x needs a whole number as argument 4, not null\n"},
      {"few", "^Corvela: Scheme top-down of x needs a whole number as argument 4, not few\n"},
  };
  for (const Case& c : cases) {
    auto problem = make_problem();
    problem->logStream = stderr;
    DataSet set;
    make_raw_set(*problem, set, {{1, 0}, {2, 1}}, 2, "top-down", {"none", "none", "none", c.n});
    EXPECT_EXIT((void)discretize_top_down(*problem, set, 0), ::testing::ExitedWithCode(255),
                c.message)
        << c.n;
  }
}

TEST(Factors, CountFactorOfACut) {
  // L = 4, R = 9: g = 6.
  struct Case {
    int kind;
    int left;
    int right;
    float expected;
  };
  // g = sqrt(L x R): count gives 6, square gives 36, sqrt gives its root and log gives ln 6, while
  // util gives 1 here. With one row on each side, ln 1 = 0. An empty side makes g 0, and log must
  // then still give 0 rather than minus infinity.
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
  // Trace of "none scores C x V": left {1,1} of {3,1} leaves right {2,0}, so g = sqrt(2 x 2) = 2
  // and the score is 2 x 3 = 6. With support 2, neither class reaches 2 on both sides, so that
  // info-gain case scores 0.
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
    // The empty cases must score exactly 0, and the separate isnan check reports a NaN result by
    // name.
    EXPECT_FALSE(std::isnan(score)) << c.name;
    EXPECT_FLOAT_EQ(score, c.expected) << c.name;
  }
}

TEST(ScoreSplit, SupportIsPerClass) {
  auto problem = make_problem();
  problem->numClasses = 2;
  problem->minDiscSupport[0] = 5;  // class a can never qualify
  // Class b has 4 of the 6 rows. With left {1,2} the right side is {1,2}, so class b sits on both
  // sides and none/none scores 1. Left {1,0} puts no b on the left, and class a can never reach 5.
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
  // Position 1 cuts after the second row, giving rows 0-1 with counts {2,0} and rows 2-3 with
  // {0,2}. The separator is then halfway between 2 and 4, that is 3.
  split_interval(*problem, *list, 1, left);
  EXPECT_EQ(describe(list, 2), "0-1:2,0;2-3:0,2;");
  set_separators(*problem, column, 0, list);
  EXPECT_EQ(problem->attributes[0].numValues, 2);
  EXPECT_EQ(problem->attributes[0].separators[0], 3.0f);

  SortedColumn empty;
  // An empty column still yields one interval and so one value.
  set_separators(*problem, empty, 0, whole_interval(*problem, empty));
  EXPECT_EQ(problem->attributes[0].numValues, 1);
}

}  // namespace
}  // namespace corvela
