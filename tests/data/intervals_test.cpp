/*
 * Checks three parts of the interval code against small hand-worked inputs. build_blocks groups a
 * sorted column into blocks of rows with per-class counts and reports how many there are. value_of
 * gives the factor an interval's values contribute, by kind. print_intervals logs each interval's
 * value range and counts after a split.
 */
#include "data/intervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/split_schemes.h"
#include "run/log.h"
#include "tests/data/interval_fixture.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::column_of;
using testing::describe;
using testing::make_problem;
using testing::node_of;
using testing::read_stream;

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
    // Starting at -1 shows that the count is written even when there are no rows, where it must
    // become 0.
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
  // A range with first after last, such as 2-1, is empty: the mean and sigma come out 0 and
  // VALUE_NONE stays 1. A single position gives a range and sigma of 0.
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
    // The first three iterations cover 0-0, 0-1 and 0-2, and the rest repeat 0-2.
    float sigma = value_of(VALUE_SIGMA, values, 0, last < 3 ? last : 2);
    EXPECT_FALSE(std::isnan(sigma));
    EXPECT_LT(sigma, 1e-3f);
  }
  // The seven 0.7s from position 3 to 9 give the same rounding case at a larger count.
  EXPECT_LT(value_of(VALUE_SIGMA, values, 3, 9), 1e-3f);
}

TEST(Intervals, PrintIntervalsWritesRangesAndCounts) {
  auto problem = make_problem();
  problem->numClasses = 2;
  SortedColumn column = column_of({1, 2, 4.5f}, {0, 1, 1});
  // whole_interval starts with one interval over all three rows. Splitting at position 0 with left
  // counts {1, 0} leaves rows 0-0 and 1-2, which print as the value 1 and the values 2 to 4.5,
  // with counts 1 0 and 0 2.
  IntervalNode* list = whole_interval(*problem, column);
  const int left[MAX_CLASSES] = {1, 0};
  split_interval(*problem, *list, 0, left);
  print_intervals(*problem, column, list);
  EXPECT_EQ(read_stream(problem->logStream),
            "1. 1.000000-1.000000 ( 1 0)\n"
            "2. 2.000000-4.500000 ( 0 2)\n");
  free_intervals(list);
}

}  // namespace
}  // namespace corvela
