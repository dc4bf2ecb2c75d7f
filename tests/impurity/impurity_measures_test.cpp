#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "impurity/impurity.h"
#include "tests/impurity/test_host.h"

namespace {

using test_host::Sides;
using test_host::use_sides;

// One split: the counts of categories 1..n on each side and what a measure gives for it.
struct Case {
  const char* what;
  std::vector<int> left;
  std::vector<int> right;
  float expected;
};

// Runs `measure` on every case and checks that it leaves the host's counts as they were.
void check_measure(float (*measure)(), const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Sides sides;
    use_sides(sides, c.left, c.right);
    EXPECT_FLOAT_EQ(measure(), c.expected) << c.what;
    EXPECT_EQ(std::vector<int>(sides.left.begin() + 1, sides.left.end()), c.left) << c.what;
    EXPECT_EQ(std::vector<int>(sides.right.begin() + 1, sides.right.end()), c.right) << c.what;
    EXPECT_TRUE(test_host::errors.empty()) << c.what;
  }
}

TEST(Maxminority, TakesTheLargerMinorityOfTheTwoSides) {
  check_measure(maxminority, {
                                 {"left 3+1+1, majority 1; right pure", {3, 1, 1}, {0, 4, 0}, 2.0f},
                                 {"ties keep the lower index", {1, 2, 2}, {2, 2, 0}, 3.0f},
                                 {"right side has the larger minority", {4, 0, 0}, {1, 1, 3}, 2.0f},
                                 {"pure sides", {5, 0}, {0, 5}, 0.0f},
                                 {"no points", {0, 0}, {0, 0}, 0.0f},
                                 {"one category", {3}, {2}, 0.0f},
                             });
}

TEST(Summinority, AddsTheMinoritiesOfTheTwoSides) {
  check_measure(summinority, {
                                 {"left 3+1+1, majority 1; right pure", {3, 1, 1}, {0, 4, 0}, 2.0f},
                                 {"ties keep the lower index", {1, 2, 2}, {2, 2, 0}, 5.0f},
                                 {"pure sides", {5, 0}, {0, 5}, 0.0f},
                                 {"no points", {0, 0}, {0, 0}, 0.0f},
                             });
}

// Two categories keep their own order; three or more use the ranks of the sorted counts:
// left (3,0,1) sorts to (0,1,3): mean (2+9)/4 = 2.75, spread 0.75^2 + 3 * 0.25^2 = 0.75,
// where the unsorted order would give mean 1.5 and spread 3.
TEST(Variance, SumsTheSpreadOfBothSidesOverSortedCounts) {
  check_measure(
      variance,
      {
          {"two categories: 1x0.75^2+3x0.25^2 plus 2x0.5^2+2x0.5^2", {1, 3}, {2, 2}, 1.75f},
          {"three categories are sorted first", {3, 0, 1}, {0, 0, 0}, 0.75f},
          {"both sides sorted", {3, 0, 1}, {1, 0, 3}, 1.5f},
          {"left sorted (1,1,3): mean 2.4, spread 1.96+0.16+1.08", {3, 1, 1}, {0, 4, 0}, 3.2f},
          {"all one category", {0, 4, 0}, {0, 2, 0}, 0.0f},
          {"empty sides spread 0", {0, 0, 0}, {0, 0, 0}, 0.0f},
          {"one category", {4}, {0}, 0.0f},
      });
  EXPECT_TRUE(test_host::liveArrays.empty());
  EXPECT_EQ(test_host::badReleases, 0);
}

// Entropies in bits. Left (2,1,1,0) and right (2,0,0,2): whole (4,1,1,2)/8 has entropy
// 0.5+0.375+0.375+0.5 = 1.75, the sides 4/8 x 1.5 + 4/8 x 1 = 1.25, the gain 0.5.
TEST(InfoGain, ReturnsTheInverseGainOrASpecialValueWhenThereIsNone) {
  check_measure(info_gain, {
                               {"pure sides: 1 / entropy of the whole set", {5, 0}, {0, 5}, 1.0f},
                               {"gain 0.5", {2, 1, 1, 0}, {2, 0, 0, 2}, 2.0f},
                               {"pure two-category sides: 2 - 1", {1, 1, 0, 0}, {0, 0, 1, 1}, 1.0f},
                               {"all one category", {3, 0}, {2, 0}, 0.0f},
                               {"every point on one side", {1, 1}, {0, 0}, FLT_MAX},
                               {"identical sides", {1, 1}, {1, 1}, FLT_MAX},
                               {"no points", {0, 0}, {0, 0}, 0.0f},
                           });
}

TEST(GiniIndex, WeighsTheSidesBySize) {
  check_measure(gini_index, {
                                {"pure sides", {5, 0}, {0, 5}, 0.0f},
                                {"(4 x (1 - 9/16 - 1/16) + 0) / 8", {3, 1}, {0, 4}, 0.1875f},
                                {"(4 x 0.5 + 0) / 8", {2, 2}, {4, 0}, 0.25f},
                                {"both sides half and half", {1, 1}, {1, 1}, 0.5f},
                                {"every point on one side", {1, 1, 1, 1}, {0, 0, 0, 0}, 0.75f},
                                {"no points at all", {0, 0}, {0, 0}, 0.0f},
                            });
}

// tw = (L/T)(R/T) D^2 / 4. Left (1,1,2), right (0,2,2): D = 0.25 + 0.25 + 0 = 0.5,
// tw = 0.25 x 0.25 / 4 = 1/64.
TEST(Twoing, ReturnsTheInverseTwoingValueOrASpecialValueWhenItIsZero) {
  check_measure(twoing, {
                            {"pure sides of 5: 1 / (0.25 x 4 / 4)", {5, 0}, {0, 5}, 4.0f},
                            {"D = 1: 1 / (0.25 x 1 / 4)", {4, 0}, {2, 2}, 16.0f},
                            {"three categories", {1, 1, 2}, {0, 2, 2}, 64.0f},
                            {"every point on one side", {3, 2}, {0, 0}, FLT_MAX},
                            {"every point on the right", {0, 0}, {3, 2}, FLT_MAX},
                            {"identical shares", {1, 1}, {2, 2}, FLT_MAX},
                            {"no points", {0, 0}, {0, 0}, 0.0f},
                        });
}

// Counts a host holds in ints may add up beyond INT_MAX (M below); the sums are formed in 64
// bits, so every measure gives the finite answer of hand arithmetic. M is 2^31 - 1, which is
// 2^31 as a float.
TEST(Measures, CountsAddingUpBeyondIntMaxGiveFiniteAnswers) {
  const int M = INT_MAX;
  check_measure(summinority, {
                                 {"two minorities of M", {M, M, M}, {0, 0, 0}, 4294967296.0f},
                             });
  check_measure(maxminority, {
                                 {"a minority of 2M", {M, M, M}, {1, 0, 0}, 4294967296.0f},
                             });
  check_measure(gini_index, {
                                {"halves of M on the left", {M, M}, {0, 0}, 0.5f},
                            });
  check_measure(info_gain, {
                               {"pure sides of M: gain 1", {M, 0}, {0, M}, 1.0f},
                               {"one category of 2M points", {M, 0}, {M, 0}, 0.0f},
                           });
  // Left (M, M): mean (M + 2M) / 2M = 1.5, spread 2 x 2^31 x 0.25 = 2^30.
  check_measure(variance, {
                              {"two categories of M", {M, M}, {0, 0}, 1073741824.0f},
                          });
}

TEST(VarCompare, OrdersIntsAscending) {
  struct Compare {
    int a;
    int b;
    int expected;
  };
  const Compare cases[] = {
      {.a = 5, .b = 2, .expected = 3},
      {.a = 2, .b = 5, .expected = -3},
      {.a = 4, .b = 4, .expected = 0},
      {.a = INT_MIN, .b = 1, .expected = INT_MIN},
      {.a = INT_MAX, .b = -1, .expected = INT_MAX},
  };
  for (const Compare& c : cases) {
    EXPECT_EQ(var_compare(&c.a, &c.b), c.expected) << c.a << " vs " << c.b;
  }
}

}  // namespace
