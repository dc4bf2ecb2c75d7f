/*
 * Tests the DataSet row helpers against hand-built layouts. Each test builds a set with the
 * fixture builders, writes a few cells through set_value and checks either the raw arrays or a
 * helper's result. One layout has every attribute in a code column, the other mixes float and code
 * columns. Together the tests cover cell access, row ordering, row swapping, printing and freeing
 * of storage.
 */
#include "data/dataset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/data/dataset_fixture.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::coded_set;
using testing::fill_fields;
using testing::make_problem;
using testing::raw_set;
using testing::read_stream;
using testing::three_attribute_problem;

TEST(DataSet, GetAndSetFollowTheColumnLayout) {
  DataSet raw = raw_set(2);
  set_value(raw, 1, 1, 2.75f);
  set_value(raw, 1, 2, 5.0f);
  EXPECT_EQ(raw.reals[1], 2.75f);
  // Attribute 2 is code column 1, so row 1 keeps it at 1 * codeWidth + 1 = 3.
  EXPECT_EQ(raw.codes[1 * 2 + 1], 5);
  EXPECT_EQ(get_value(raw, 1, 1), 2.75f);
  set_value(raw, 0, 0, -3.0f);
  EXPECT_EQ(get_value(raw, 0, 0), -3.0f);
}

TEST(DataSet, CompareRowsIsLexicographicByAttributeIndex) {
  DataSet set = coded_set(3, 4);
  const std::int8_t rows[4][3] = {{1, 0, 5}, {1, 2, 0}, {1, 0, 5}, {-1, 9, 9}};
  for (int r = 0; r < 4; ++r) {
    for (int a = 0; a < 3; ++a) set_value(set, r, a, rows[r][a]);
  }
  // Rows 0 and 1 tie on attribute 0 (1 = 1) and first differ at attribute 1 (0 < 2), giving -1.
  EXPECT_EQ(compare_rows(set, 0, 1), -1);
  EXPECT_EQ(compare_rows(set, 1, 0), 1);
  EXPECT_EQ(compare_rows(set, 0, 2), 0);
  EXPECT_EQ(compare_rows(set, 3, 0), -1);  // codes compare signed

  DataSet raw = raw_set(2);
  set_value(raw, 0, 1, 2.5f);
  set_value(raw, 1, 1, 2.25f);
  // Attribute 0 ties at 0, so the float attribute 1 decides: 2.5 > 2.25.
  EXPECT_EQ(compare_rows(raw, 0, 1), 1);
  set_value(raw, 1, 0, 1.0f);
  // Row 1's attribute 0 is now 1.0 against 0, and the earlier attribute outranks the later one, so
  // the order flips.
  EXPECT_EQ(compare_rows(raw, 0, 1), -1);
}

TEST(DataSet, SwapRowsExchangesValuesAndCountsButNotBalance) {
  DataSet raw = raw_set(2);
  raw.balance.assign(2, 0);
  raw.balance[0] = 7;
  set_value(raw, 0, 0, 1.0f);
  set_value(raw, 0, 1, 4.5f);
  raw.counts[0] = 3;
  swap_rows(raw, 0, 1);
  EXPECT_EQ(get_value(raw, 1, 0), 1.0f);
  EXPECT_EQ(get_value(raw, 1, 1), 4.5f);
  EXPECT_EQ(get_value(raw, 0, 1), 0.0f);
  EXPECT_EQ(raw.counts[1], 3);
  EXPECT_EQ(raw.counts[0], 1);
  // balance[0] keeps 7 after the swap, so balance stays with the position and not with the row's
  // content.
  EXPECT_EQ(raw.balance[0], 7);
}

TEST(DataSet, PrintsEachRowWithItsCountAndOneDecimalCodes) {
  DataSet set = coded_set(2, 2);
  set.counts[0] = 3;
  set_value(set, 0, 0, 1.0f);
  set_value(set, 1, 1, 12.0f);
  std::FILE* stream = std::tmpfile();
  print_training_set(stream, set);
  // Each line starts with the row's count, then every code as a number with one decimal, each
  // followed by a space.
  EXPECT_EQ(read_stream(stream), "Training Set:\n3: 1.0 0.0 \n1: 0.0 12.0 \n");
  std::fclose(stream);
}

TEST(DataSet, FreeGivesBackEveryArray) {
  DataSet raw = raw_set(4);
  raw.balance.assign(4, 0);
  free_data_set(raw);
  EXPECT_TRUE(raw.codes.empty() && raw.reals.empty() && raw.counts.empty() && raw.balance.empty());
  // A capacity of 0 shows the storage was handed back, not merely cleared.
  EXPECT_EQ(raw.codes.capacity(), 0u);
}

}  // namespace
}  // namespace corvela
