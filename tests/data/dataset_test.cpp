#include "data/dataset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::make_problem;
using testing::read_stream;

// Attributes: 0 "colour" N (red green), 1 "size" R M (separators 1.5 3), 2 "row" F.
std::unique_ptr<Problem> three_attribute_problem() {
  auto problem = make_problem();
  problem->numAttributes = 3;
  Attribute& colour = problem->attributes[0];
  copy_name(colour.name, "colour");
  colour.type = 'N';
  colour.numValues = 2;
  copy_name(colour.valueNames[0], "red");
  copy_name(colour.valueNames[1], "green");
  Attribute& size = problem->attributes[1];
  copy_name(size.name, "size");
  size.type = 'R';
  size.discType = 'M';
  size.numValues = 3;
  size.separators[0] = 1.5f;
  size.separators[1] = 3.0f;
  Attribute& filler = problem->attributes[2];
  copy_name(filler.name, "row");
  filler.type = 'F';
  return problem;
}

// Every attribute a code column, in declaration order.
DataSet coded_set(int numAttributes, int rows) {
  DataSet set{};
  set.capacity = rows;
  set.numInstances = rows;
  set.numAttributes = numAttributes;
  set.codeWidth = numAttributes;
  for (int a = 0; a < numAttributes; ++a) set.column[a] = a;
  set.counts.assign(static_cast<std::size_t>(rows), 1);
  set.codes.assign(static_cast<std::size_t>(rows * numAttributes), 0);
  return set;
}

// Attribute 1 in a float column, attributes 0 and 2 in code columns.
DataSet raw_set(int rows) {
  DataSet set{};
  set.capacity = rows;
  set.numInstances = rows;
  set.numAttributes = 3;
  set.codeWidth = 2;
  set.realWidth = 1;
  set.isReal[1] = 1;
  set.column[0] = 0;
  set.column[1] = 0;
  set.column[2] = 1;
  set.counts.assign(static_cast<std::size_t>(rows), 1);
  set.codes.assign(static_cast<std::size_t>(rows * 2), 0);
  set.reals.assign(static_cast<std::size_t>(rows), 0.0f);
  return set;
}

void fill_fields(Name* fields, const char* a, const char* b, const char* c) {
  copy_name(fields[0], a);
  copy_name(fields[1], b);
  copy_name(fields[2], c);
}

TEST(ParseLine, StoresRawNumbersOrIntervalCodes) {
  auto problem = three_attribute_problem();
  Name fields[3];

  DataSet raw = raw_set(2);
  fill_fields(fields, "green", "2.25abc", "anything");
  ASSERT_EQ(parse_line(*problem, raw, fields, 1, false), 0);
  EXPECT_EQ(get_value(raw, 1, 0), 1.0f);
  EXPECT_EQ(get_value(raw, 1, 1), 2.25f);
  EXPECT_EQ(get_value(raw, 1, 2), 0.0f);

  DataSet coded = coded_set(3, 2);
  const struct {
    const char* number;
    float code;
  } cases[] = {{"?", 0.0f}, {"1.5", 0.0f}, {"2", 1.0f}, {"3", 1.0f}, {"3.5", 2.0f}};
  for (const auto& c : cases) {
    fill_fields(fields, "red", c.number, "x");
    ASSERT_EQ(parse_line(*problem, coded, fields, 0, true), 0) << c.number;
    EXPECT_EQ(get_value(coded, 0, 1), c.code) << c.number;
    EXPECT_EQ(get_value(coded, 0, 0), 0.0f);
  }
}

TEST(ParseLine, NumericFieldThatIsNoNumberFailsNamingLineAndAttribute) {
  auto problem = three_attribute_problem();
  DataSet raw = raw_set(5);
  Name fields[3];
  fill_fields(fields, "red", "tall", "x");
  EXPECT_EQ(parse_line(*problem, raw, fields, 4, false), -1);
  EXPECT_EQ(read_stream(problem->logStream), "Corvela: Not a number tall for size (2) line=4\n");
}

TEST(ParseLineDeathTest, UnknownNominalValueStopsTheProgram) {
  auto problem = three_attribute_problem();
  DataSet raw = raw_set(8);
  Name fields[3];
  fill_fields(fields, "Red", "1", "x");  // value names match case-sensitively
  problem->logStream = stderr;
  EXPECT_EXIT((void)parse_line(*problem, raw, fields, 7, false), ::testing::ExitedWithCode(255),
              "^Unrecognized value Red for colour \\(1\\) line=7\n$");
}

TEST(DataSet, GetAndSetFollowTheColumnLayout) {
  DataSet raw = raw_set(2);
  set_value(raw, 1, 1, 2.75f);
  set_value(raw, 1, 2, 5.0f);
  EXPECT_EQ(raw.reals[1], 2.75f);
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
  EXPECT_EQ(compare_rows(set, 0, 1), -1);
  EXPECT_EQ(compare_rows(set, 1, 0), 1);
  EXPECT_EQ(compare_rows(set, 0, 2), 0);
  EXPECT_EQ(compare_rows(set, 3, 0), -1);  // codes compare signed

  DataSet raw = raw_set(2);
  set_value(raw, 0, 1, 2.5f);
  set_value(raw, 1, 1, 2.25f);
  EXPECT_EQ(compare_rows(raw, 0, 1), 1);
  set_value(raw, 1, 0, 1.0f);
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
  EXPECT_EQ(raw.balance[0], 7);
}

TEST(DataSet, PrintsEachRowWithItsCountAndOneDecimalCodes) {
  DataSet set = coded_set(2, 2);
  set.counts[0] = 3;
  set_value(set, 0, 0, 1.0f);
  set_value(set, 1, 1, 12.0f);
  std::FILE* stream = std::tmpfile();
  print_training_set(stream, set);
  EXPECT_EQ(read_stream(stream), "Training Set:\n3: 1.0 0.0 \n1: 0.0 12.0 \n");
  std::fclose(stream);
}

TEST(DataSet, FreeGivesBackEveryArray) {
  DataSet raw = raw_set(4);
  raw.balance.assign(4, 0);
  free_data_set(raw);
  EXPECT_TRUE(raw.codes.empty() && raw.reals.empty() && raw.counts.empty() && raw.balance.empty());
  EXPECT_EQ(raw.codes.capacity(), 0u);
}

}  // namespace
}  // namespace corvela
