/*
 * Checks sort_by_attribute and sort_rows, which reorder an array of row numbers in place. The
 * first tests use small hand-traced cases. The later ones compare against plain reference sorts
 * run on the same fixed pseudo-random data. Each comparison sorts one copy of a permuted index
 * with the reference and another with the code under test, then demands equal arrays. So rows with
 * equal keys must land in the same places, not just the keys in the same order.
 */
#include "data/row_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/data/raw_data.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::documented_sort;
using testing::make_problem;
using testing::raw_data;
using testing::RawData;

TEST(SortByAttribute, ShortRunsExchangeAndBreakTiesByClass) {
  // Rows 0 and 1 share value 2 and class: the exchange sort is not stable.
  RawData data = raw_data({2, 2, 1}, {0, 0, 0});
  // Trace: at i=0, row 2's value 1 is below row 0's 2, so the index becomes {2, 1, 0}. Rows 1 and
  // 0 then tie on both value and class and stay put, which leaves them reversed.
  int index[] = {0, 1, 2};
  sort_by_attribute(*data.problem, data.set, index, 3, 0);
  EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{2, 1, 0}));

  // Trace: i=0 swaps in row 1 (same 5, class 0), then row 3 (value 4), giving {3, 0, 2, 1}. Then
  // i=1 swaps rows 0 and 1 on class, giving {3, 1, 2, 0}.
  RawData ties = raw_data({5, 5, 5, 4}, {1, 0, 1, 1});
  int index2[] = {0, 1, 2, 3};
  sort_by_attribute(*ties.problem, ties.set, index2, 4, 0);
  EXPECT_EQ(std::vector<int>(index2, index2 + 4), (std::vector<int>{3, 1, 2, 0}));
}

TEST(SortByAttribute, MergeTakesTheSecondHalfFirstOnEqualValues) {
  // Twenty equal values split into two halves of 10, and the exchange sort leaves each half as it
  // is. The merge takes the second half's head on equal values, so rows 10..19 come out before
  // rows 0..9.
  std::vector<int> classes(20, 1);
  for (int r = 10; r < 20; ++r) classes[static_cast<std::size_t>(r)] = 0;
  RawData data = raw_data(std::vector<float>(20, 3.0f), classes);
  std::vector<int> index(20);
  for (int i = 0; i < 20; ++i) index[static_cast<std::size_t>(i)] = i;
  sort_by_attribute(*data.problem, data.set, index.data(), 20, 0);
  std::vector<int> expected;
  for (int i = 10; i < 20; ++i) expected.push_back(i);
  for (int i = 0; i < 10; ++i) expected.push_back(i);
  EXPECT_EQ(index, expected);

  // Descending values 20 .. 1 come out ascending.
  std::vector<float> xs;
  for (int i = 20; i >= 1; --i) xs.push_back(static_cast<float>(i));
  RawData desc = raw_data(xs, std::vector<int>(20, 0));
  for (int i = 0; i < 20; ++i) index[static_cast<std::size_t>(i)] = i;
  sort_by_attribute(*desc.problem, desc.set, index.data(), 20, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(index[static_cast<std::size_t>(i)], 19 - i);
}

TEST(SortByAttribute, AgreesWithTheDocumentedMergeSortOnRandomRows) {
  std::uint32_t state = 7;
  const auto next = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
  };
  // The pool holds -0.0f and 0.0f, which compare equal, plus values of extreme size. Spread 2
  // draws only those two zeros, so every row ties on value and the order rests on classes and the
  // merge's tie rule. Spread 8 uses the whole pool.
  const float pool[] = {-0.0f, 0.0f, 1.5f, -2.0f, 3.0f, 1e30f, -999999.0f, 7.25f};
  // The sizes sit on both sides of the cutoff of 20 and of 40, where both halves first reach the
  // merge path. Odd sizes make the two halves unequal.
  for (int n : {2, 19, 20, 21, 39, 40, 41, 64, 100, 257, 1000, 4099}) {
    for (int spread : {2, 8}) {
      std::vector<float> xs(static_cast<std::size_t>(n));
      std::vector<int> classes(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        xs[static_cast<std::size_t>(i)] = pool[next() % spread];
        classes[static_cast<std::size_t>(i)] = next() % 2;
      }
      RawData data = raw_data(xs, classes);
      std::vector<int> index(static_cast<std::size_t>(n));
      // 7919 is prime and larger than every listed n, so i * 7919 % n visits each row once and the
      // sort starts from a scrambled permutation.
      for (int i = 0; i < n; ++i) index[static_cast<std::size_t>(i)] = (i * 7919) % n;
      if (n % 7919 == 0) continue;
      std::vector<int> expected = index;
      documented_sort(*data.problem, data.set, expected.data(), n, 0);
      sort_by_attribute(*data.problem, data.set, index.data(), n, 0);
      EXPECT_EQ(index, expected) << "n=" << n << " spread=" << spread;
    }
  }
}

// The row sort written plainly as documented: exchange sort below 20 entries, else halves
// at n/2 merged with the first half's head taken only when it is smaller.
void documented_sort_rows(const DataSet& set, int* index, int n) {
  if (n < 20) {
    for (int i = 0; i < n - 1; ++i) {
      for (int p = i + 1; p < n; ++p) {
        if (compare_rows(set, index[i], index[p]) > 0) std::swap(index[i], index[p]);
      }
    }
    return;
  }
  const int h = n / 2;
  documented_sort_rows(set, index, h);
  documented_sort_rows(set, index + h, n - h);
  std::vector<int> merged;
  int f = 0;
  int s = h;
  while (f < h || s < n) {
    // A first-half row is taken first only when it is strictly smaller. Rows that compare equal
    // therefore come from the second half, the same tie rule as the single-attribute reference.
    if (f < h && (s >= n || compare_rows(set, index[f], index[s]) < 0)) {
      merged.push_back(index[f++]);
    } else {
      merged.push_back(index[s++]);
    }
  }
  std::copy(merged.begin(), merged.end(), index);
}

TEST(SortRows, AgreesWithTheDocumentedMergeSortOnRandomRows) {
  std::uint32_t state = 11;
  const auto next = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
  };
  auto problem = make_problem();
  const struct {
    int width;
    int spread;
  } shapes[] = {{1, 3}, {3, 2}, {4, 16}, {16, 2}, {17, 2}, {2, 40}, {3, -3}};
  for (const auto& shape : shapes) {
    for (int n : {2, 19, 20, 21, 45, 100, 1000, 3001}) {
      DataSet set{};
      set.capacity = set.numInstances = n;
      set.numAttributes = set.codeWidth = shape.width;
      for (int a = 0; a < shape.width; ++a) set.column[a] = a;
      set.counts.assign(static_cast<std::size_t>(n), 1);
      set.codes.resize(static_cast<std::size_t>(n * shape.width));
      for (auto& code : set.codes) {
        // A negative spread mixes in negative codes, which only the plain comparison handles.
        code = static_cast<std::int8_t>(shape.spread > 0 ? next() % shape.spread
                                                         : next() % 5 + shape.spread);
      }
      std::vector<int> index(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) index[static_cast<std::size_t>(i)] = (i * 7907) % n;
      std::vector<int> expected = index;
      documented_sort_rows(set, expected.data(), n);
      sort_rows(*problem, set, index.data(), n);
      EXPECT_EQ(index, expected) << "width=" << shape.width << " n=" << n;
    }
  }
}

}  // namespace
}  // namespace corvela
