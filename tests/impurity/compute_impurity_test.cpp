/*
 * Tests the impurity library's split counting and scoring against the shared test host; each test
 * points the host's globals at fresh vectors through use_sides or PointSet before calling in.
 * set_counts fills the left and right count arrays from the points' hyperplane values, recomputing
 * those values with a stderr warning when coeff_modified is set and the flag asks for values.
 * compute_impurity then scores the counts and reports through error() when they disagree with the
 * point count. capture_stderr redirects the error stream at descriptor level so those warnings can
 * be compared exactly, and the smaller helpers are checked on hand-worked cases.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "impurity/impurity.h"
#include "tests/impurity/test_host.h"

namespace {

using test_host::Sides;
using test_host::use_sides;

// Exact text error() receives when the two count arrays do not add up to the point count.
const char* const COUNTS_MESSAGE =
    "Compute_Impurity: Left_Count and Right_Count not correctly set.";
// Warning set_counts prints to stderr, newline included, before it recomputes stale values.
const char* const STALE_MESSAGE = "Set_Counts: Val fields of points are incorrect. Recomputing..\n";

// Runs `action` with the standard error stream sent to a temporary file and returns what was
// written to it.
template <typename Action>
std::string capture_stderr(Action action) {
  // Flushing before the swap keeps earlier buffered output out of the capture.
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  // A duplicate of the original descriptor is kept so it can be put back once action returns.
  const int saved = dup(fileno(stderr));
  dup2(fileno(capture), fileno(stderr));
  action();
  // Flushing before the restore sends the library's buffered writes to the file rather than the
  // original stream.
  std::fflush(stderr);
  dup2(saved, fileno(stderr));
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int ch = std::fgetc(capture); ch != EOF; ch = std::fgetc(capture)) {
    text += static_cast<char>(ch);
  }
  std::fclose(capture);
  return text;
}

// Points on a line (one dimension) with their categories and hyperplane values; the point
// set handed to the library is indexed 1..n.
struct PointSet {
  // Sized once in the constructor and never grown, because each record's dimension pointer points
  // into it.
  std::vector<float> coords;  // slot 0 unused, then 1 dimension per point: [2 * i + 1]
  std::vector<ImpurityPoint> records;
  std::vector<ImpurityPoint*> pointers;

  PointSet(const std::vector<float>& xs, const std::vector<int>& categories,
           const std::vector<double>& vals) {
    coords.assign(2 * xs.size(), 0.0f);
    records.resize(xs.size());
    pointers.assign(1, nullptr);
    for (std::size_t i = 0; i < xs.size(); i++) {
      coords[2 * i + 1] = xs[i];
      // dimension points one float before the coordinate, so dimension[1] is x.
      records[i] = {.dimension = &coords[2 * i], .category = categories[i], .val = vals[i]};
      pointers.push_back(&records[i]);
    }
  }
  ImpurityPoint** points() { return pointers.data(); }
  int size() const { return static_cast<int>(records.size()); }
};

// Strips the unused slot 0 so a count array compares with counts of categories 1..n.
std::vector<int> side(const std::vector<int>& counts) {
  return std::vector<int>(counts.begin() + 1, counts.end());
}

TEST(LargestElement, FindsTheFirstLargestEntry) {
  struct Case {
    std::vector<int> array;  // slot 0 unused
    int n;
    int expected;
  };
  // The index returned is 1-based, ties keep the first, and n = 0 still gives 1.
  const Case cases[] = {
      {.array = {0, 1, 3, 3}, .n = 3, .expected = 2},
      {.array = {0, 2, 2, 2}, .n = 3, .expected = 1},
      {.array = {0, 0, 0, 7}, .n = 3, .expected = 3},
      {.array = {0, 5}, .n = 1, .expected = 1},
      {.array = {0}, .n = 0, .expected = 1},
  };
  for (const Case& c : cases) EXPECT_EQ(largest_element(c.array.data(), c.n), c.expected);
}

TEST(StopSplitting, IsOneOnlyWhenEachSideHoldsADifferentSingleCategory) {
  struct Case {
    const char* what;
    std::vector<int> left;
    std::vector<int> right;
    int expected;
  };
  // An empty left side acts as holding category 1, so it stops only when the right side is all of
  // another category.
  const Case cases[] = {
      {"left all 2, right all 1", {0, 3}, {2, 0}, 1},
      {"both sides all 1", {2, 0}, {3, 0}, 0},
      {"a mixed side", {1, 1}, {0, 2}, 0},
      {"empty left holds category 1, right all 2", {0, 0}, {0, 3}, 1},
      {"empty left holds category 1, right all 1", {0, 0}, {3, 0}, 0},
      {"no points", {0, 0}, {0, 0}, 0},
      {"three categories", {0, 0, 4}, {0, 2, 0}, 1},
  };
  for (const Case& c : cases) {
    Sides sides;
    use_sides(sides, c.left, c.right);
    EXPECT_EQ(stop_splitting(), c.expected) << c.what;
  }
}

TEST(ComputeImpurity, ScoresTheSplitByTwoingAndReportsInconsistentCounts) {
  struct Case {
    const char* what;
    int points;
    std::vector<int> left;
    std::vector<int> right;
    float expected;
    bool reported;
  };
  // With fewer than two points the counts are neither scored nor checked. For 8 points, left 4 of
  // category 1 and right 2 and 2: D = 0.5 + 0.5 = 1, tw = 0.5 x 0.5 x 1 / 4 = 1/16, giving 16. A
  // mismatch is reported, yet the score is still returned.
  const Case cases[] = {
      {"no point: counts not looked at", 0, {7, 7}, {7, 7}, 0.0f, false},
      {"one point: counts not looked at", 1, {7, 7}, {7, 7}, 0.0f, false},
      {"perfect split", 5, {0, 3}, {2, 0}, 0.0f, false},
      {"both sides only category 1", 5, {2, 0}, {3, 0}, FLT_MAX, false},
      {"twoing 1 / (0.25 x 1 / 4)", 8, {4, 0}, {2, 2}, 16.0f, false},
      {"counts short of the points, computed on", 9, {4, 0}, {2, 2}, 16.0f, true},
      {"counts beyond the points, perfect split", 4, {0, 3}, {2, 0}, 0.0f, true},
  };
  for (const Case& c : cases) {
    Sides sides;
    use_sides(sides, c.left, c.right);
    EXPECT_FLOAT_EQ(compute_impurity(c.points), c.expected) << c.what;
    const std::vector<std::string> expectedErrors =
        c.reported ? std::vector<std::string>{COUNTS_MESSAGE} : std::vector<std::string>{};
    // use_sides clears the recorded errors, so each case sees only its own report.
    EXPECT_EQ(test_host::errors, expectedErrors) << c.what;
  }
}

TEST(SetCounts, PlacesNegativeValuesLeftAndTheRestRight) {
  struct Case {
    const char* what;
    std::vector<int> categories;
    std::vector<double> vals;
    int flag;
    std::vector<int> left;
    std::vector<int> right;
  };
  // Only values below zero go left: -0.0 equals zero and goes right, while -1e-300 and 1e-300 keep
  // their signs in double.
  const Case cases[] = {
      {"negative left, zero and positive right",
       {1, 2, 2, 1, 2},
       {-1.0, -0.5, 0.0, 2.5, 1e-300},
       1,
       {1, 1},
       {1, 2}},
      {"negative zero counts right", {1, 2}, {-0.0, -1e-300}, 1, {0, 1}, {1, 0}},
      {"flag 0 puts every point right", {1, 2, 2}, {-1.0, -2.0, 3.0}, 0, {0, 0}, {1, 2}},
      {"no points", {}, {}, 1, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    PointSet set(std::vector<float>(c.categories.size(), 0.0f), c.categories, c.vals);
    Sides sides;
    // Counts of 9 show that set_counts zeroes both sides before counting.
    use_sides(sides, {9, 9}, {9, 9});  // stale counts from an earlier split
    // With coeff_modified clear, the given values are used as they are and nothing is printed.
    coeff_modified = 0;
    const std::string err = capture_stderr([&] { set_counts(set.points(), set.size(), c.flag); });
    EXPECT_EQ(side(sides.left), c.left) << c.what;
    EXPECT_EQ(side(sides.right), c.right) << c.what;
    EXPECT_EQ(err, "") << c.what;
  }
}

// Points at x = -2, -1, 1, 2 of categories 1, 1, 2, 2 with stale values all positive, and the
// hyperplane x - 0.5 (coefficients 1 and constant -0.5): the values become -2.5, -1.5, 0.5,
// 1.5, so both category-1 points go left.
TEST(SetCounts, RecomputesStaleValuesWithAWarning) {
  // Stale values of 1 would put every point right if they were used.
  PointSet set({-2.0f, -1.0f, 1.0f, 2.0f}, {1, 1, 2, 2}, {1.0, 1.0, 1.0, 1.0});
  float coefficients[] = {0.0f, 1.0f, -0.5f};
  coeff_array = coefficients;
  no_of_dimensions = 1;
  Sides sides;
  use_sides(sides, {0, 0}, {0, 0});

  coeff_modified = 1;
  std::string err = capture_stderr([&] { set_counts(set.points(), set.size(), 1); });
  EXPECT_EQ(err, STALE_MESSAGE);
  EXPECT_EQ(coeff_modified, 0);
  EXPECT_EQ(set.records[0].val, -2.5);
  EXPECT_EQ(set.records[3].val, 1.5);
  EXPECT_EQ(side(sides.left), (std::vector<int>{2, 0}));
  EXPECT_EQ(side(sides.right), (std::vector<int>{0, 2}));
  // Left holds only category 1 and right only category 2, a perfect split scoring 0.
  EXPECT_EQ(compute_impurity(set.size()), 0.0f);

  // With flag 0 the values are neither needed nor recomputed.
  coeff_modified = 1;
  // Flag 0 puts all four points right, and a split with an empty side scores FLT_MAX.
  err = capture_stderr([&] { set_counts(set.points(), set.size(), 0); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(coeff_modified, 1);
  EXPECT_EQ(set.records[0].val, -2.5);
  EXPECT_EQ(side(sides.right), (std::vector<int>{2, 2}));
  EXPECT_EQ(compute_impurity(set.size()), FLT_MAX);
}

// A point whose category has no slot in the count arrays is left out of the counts instead of
// being written past them; compute_impurity then reports the counts.
TEST(SetCounts, LeavesOutCategoriesWithoutASlot) {
  // With two categories, categories 0 and 3 have no slot, so only two of the four points can be
  // counted.
  PointSet set({0.0f, 0.0f, 0.0f, 0.0f}, {0, 1, 3, 2}, {-1.0, -1.0, 1.0, 1.0});
  Sides sides;
  use_sides(sides, {0, 0}, {0, 0});
  coeff_modified = 0;
  // Flag 0 runs first and puts everything right, giving right counts 1 and 1; flag 1 then places
  // the category-1 point left by its value -1.
  for (int flag : {0, 1}) {
    set_counts(set.points(), set.size(), flag);
    EXPECT_EQ(side(sides.left), flag == 0 ? (std::vector<int>{0, 0}) : (std::vector<int>{1, 0}));
    EXPECT_EQ(side(sides.right), flag == 0 ? (std::vector<int>{1, 1}) : (std::vector<int>{0, 1}));
  }
  // Two counted against four points is reported, while left all 1 and right all 2 still score 0.
  EXPECT_EQ(compute_impurity(set.size()), 0.0f);
  EXPECT_EQ(test_host::errors, std::vector<std::string>{COUNTS_MESSAGE});
}

// Each product dimension x coefficient is rounded to float before it joins the double sum:
// 0.1f x 0.1f in float is not the double product of the same two floats.
TEST(FindValues, AddsFloatProductsToTheConstantTermInDouble) {
  // Stale values of 7 show whether find_values recomputed a point.
  PointSet set({3.0f, 0.1f}, {1, 1}, {7.0, 7.0});
  float coefficients[] = {0.0f, 0.5f, 1.0f};  // 0.5 x + 1
  coeff_array = coefficients;
  no_of_dimensions = 1;

  coeff_modified = 0;
  find_values(set.points(), set.size());
  // With coeff_modified clear, the values are left untouched.
  EXPECT_EQ(set.records[0].val, 7.0);

  coeff_modified = 1;
  find_values(set.points(), set.size());
  EXPECT_EQ(coeff_modified, 0);
  // 0.5 x 3 + 1 = 2.5, exact in both float and double.
  EXPECT_EQ(set.records[0].val, 2.5);
  EXPECT_EQ(set.records[1].val, 1.0 + static_cast<double>(0.1f * 0.5f));

  float rounding[] = {0.0f, 0.1f, 0.0f};  // 0.1 x
  coeff_array = rounding;
  coeff_modified = 1;
  find_values(set.points(), set.size());
  // The product rounds to float before widening, which the double product of the same two floats
  // does not.
  const float product = 0.1f * 0.1f;
  EXPECT_EQ(set.records[1].val, static_cast<double>(product));
  EXPECT_NE(set.records[1].val, static_cast<double>(0.1f) * static_cast<double>(0.1f));
}

TEST(ResetCounts, ZeroesBothSides) {
  Sides sides;
  use_sides(sides, {1, 2, 3}, {4, 5, 6});
  // reset_counts writes only slots 1..n, so slot 0 keeps its value.
  sides.left[0] = 42;  // slot 0 belongs to nobody
  reset_counts();
  EXPECT_EQ(sides.left, (std::vector<int>{42, 0, 0, 0}));
  EXPECT_EQ(side(sides.right), (std::vector<int>{0, 0, 0}));
}

}  // namespace
