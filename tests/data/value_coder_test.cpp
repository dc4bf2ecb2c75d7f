/*
 * Checks how field words become numbers and codes. parse_number reads a word like a "%f" read,
 * turns "?" into the missing marker -999999, and refuses words that give no finite float.
 * interval_code finds the interval a number falls into. code_test_line codes a test line, giving
 * -1 for what it cannot place. parse_line writes one DataSet row either as raw numbers or as
 * interval codes, using fixture problems and the local one with a numeric, a filler and a nominal
 * attribute.
 */
#include "data/value_coder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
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

// Attributes: 0 "size" R M (separators 1.5 3), 1 "row" F, 2 "colour" N (red green).
std::unique_ptr<Problem> size_and_filler_problem() {
  // Separators 1.5 and 3 give three intervals: up to 1.5 is code 0, above 1.5 up to 3 is code 1,
  // and above 3 is code 2.
  auto problem = make_problem();
  problem->numAttributes = 3;
  Attribute& size = problem->attributes[0];
  copy_name(size.name, "size");
  size.type = 'R';
  size.discType = 'M';
  size.isNumeric = 1;
  size.numValues = 3;
  size.separators[0] = 1.5f;
  size.separators[1] = 3.0f;
  Attribute& filler = problem->attributes[1];
  copy_name(filler.name, "row");
  filler.type = 'F';
  Attribute& colour = problem->attributes[2];
  copy_name(colour.name, "colour");
  colour.type = 'N';
  colour.numValues = 2;
  copy_name(colour.valueNames[0], "red");
  copy_name(colour.valueNames[1], "green");
  return problem;
}

TEST(ParseNumber, AgreesWithAFormattedFloatRead) {
  const char* words[] = {"0",
                         "-0",
                         "1",
                         "+3",
                         "-2.5",
                         ".5",
                         "5.",
                         "0.1",
                         "3.14159",
                         "123456.789",
                         "16777216",
                         "16777217",
                         "16777218",
                         "0.0000001",
                         "1e5",
                         "1e",
                         "1e+",
                         "1.5e-3x",
                         "12abc",
                         "1..2",
                         "0x1p3",
                         "0x1.8",
                         "1e-46",
                         "99999999999999999999",
                         "0.12345678901",
                         "-999999",
                         "1e5.5",
                         "7x"};
  for (const char* word : words) {
    float expected = 0.0f;
    // The reference is the C library's own "%f" read. got starts at -7 so an unwritten result
    // shows, and memcmp compares bit patterns, so -0 against 0 or any rounding difference fails.
    ASSERT_EQ(std::sscanf(word, "%f", &expected), 1) << word;
    float got = -7.0f;
    EXPECT_EQ(parse_number(word, got), 0) << word;
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << word << " " << got;
  }
}

TEST(ParseNumber, FieldsThatReadAsNoFiniteFloatAreRefused) {
  // 3.4028236e38 is past the float range's rounding edge, so a "%f" read gives infinity.
  const char* words[] = {"nan",  "NaN",      "-nan",      "nan(12)",      "inf",   "-INF",
                         "+Inf", "infinity", "INFINITYx", "3.4028236e38", "-1e39", "0x1p200"};
  // A refused word leaves the destination untouched, which the value 42 checks.
  for (const char* word : words) {
    float value = 42.0f;
    EXPECT_EQ(parse_number(word, value), -1) << word;
    EXPECT_EQ(value, 42.0f) << word;
  }
  // 3.4028234e38 is the largest finite float, so it is still accepted.
  float largest = 0.0f;
  EXPECT_EQ(parse_number("3.4028234e38", largest), 0);
  EXPECT_EQ(largest, 3.4028234e38f);
}

TEST(ParseNumber, QuestionMarkIsMissingAndNonNumbersFail) {
  float got = 1.0f;
  EXPECT_EQ(parse_number("?", got), 0);
  EXPECT_EQ(got, -999999.0f);
  // An empty word, or a sign, point or hex prefix with no digits, fails.
  const char* bad[] = {"-", "+", ".", "0x", "0xg", "abc", "e5", "-.e1", "??", ""};
  for (const char* word : bad) {
    float value = 42.0f;
    EXPECT_EQ(parse_number(word, value), -1) << word;
    EXPECT_EQ(value, 42.0f) << word;
  }
}

TEST(IntervalCode, EveryIntervalIncludesItsUpperBound) {
  auto problem = size_and_filler_problem();
  Attribute& size = problem->attributes[0];
  struct Case {
    float x;
    int code;
  };
  // -999999, the missing marker, falls in interval 0. The values 1.5 and 3 equal their separators
  // and stay in the lower interval.
  const Case cases[] = {{.x = -999999.0f, .code = 0}, {.x = 1.5f, .code = 0},
                        {.x = 1.6f, .code = 1},       {.x = 3.0f, .code = 1},
                        {.x = 3.01f, .code = 2},      {.x = 1e30f, .code = 2}};
  for (const Case& c : cases) EXPECT_EQ(interval_code(size, c.x), c.code) << c.x;

  // Unordered separators: the first one that is not below x decides.
  size.separators[0] = 5.0f;
  size.separators[1] = 2.0f;
  // For x = 3, separator 5 is the first not below 3, so the code is 0. For x = 6, both separators
  // are below it, so it gets the last code, 2.
  EXPECT_EQ(interval_code(size, 3.0f), 0);
  EXPECT_EQ(interval_code(size, 6.0f), 2);

  // With one value no separator is consulted and the code is 0; the filler attribute also codes 0.
  size.numValues = 1;
  EXPECT_EQ(interval_code(size, 1e30f), 0);
  EXPECT_EQ(interval_code(problem->attributes[1], 7.0f), 0);
}

// The code a test line gives `word` as the field of attribute a, the other fields "?".
int test_code(const Problem& problem, int a, const char* word) {
  Name words[3];
  // Every other field is "?" so only attribute a's word matters; the returned float code is
  // truncated to int.
  for (Name& w : words) copy_name(w, "?");
  copy_name(words[a], word);
  float codes[3] = {};
  code_test_line(problem, words, 3, codes);
  return static_cast<int>(codes[a]);
}

TEST(CodeTestLine, NumbersAndNamesCodeAsInTheTrainingSet) {
  auto problem = size_and_filler_problem();
  const Attribute& size = problem->attributes[0];
  // Every word the training reader takes codes the same in a test line.
  const char* numbers[] = {"?",   "-1e30",     "1.5", "1.50000001", "1.5000002", "2",    "3",
                           "3.0", "3.0000002", "7kg", "1e30",       "-0",        "0x1p1"};
  // For any word parse_number accepts, including missing values, trailing units and hexadecimal,
  // the test-line code must equal interval_code of the parsed number.
  for (const char* word : numbers) {
    float x = 0.0f;
    ASSERT_EQ(parse_number(word, x), 0) << word;
    EXPECT_EQ(test_code(*problem, 0, word), interval_code(size, x)) << word;
  }
  struct Case {
    int attribute;
    const char* word;
    int code;
  };
  // What the training reader refuses, a test line codes: no number and unknown names as -1,
  // numbers beyond the float range by their place among the separators (NaN is above all).
  const Case cases[] = {{.attribute = 0, .word = "abc", .code = -1},
                        {.attribute = 0, .word = "inf", .code = 2},
                        {.attribute = 0, .word = "-1e39", .code = 0},
                        {.attribute = 0, .word = "nan", .code = 2},
                        {.attribute = 2, .word = "green", .code = 1},
                        {.attribute = 2, .word = "Green", .code = -1},
                        {.attribute = 2, .word = "gree", .code = -1},
                        {.attribute = 1, .word = "anything", .code = -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(test_code(*problem, c.attribute, c.word), c.code) << c.word;
  }
  // A numeric attribute without values: the training reader gives 0, a test line -1.
  problem->attributes[0].numValues = 0;
  EXPECT_EQ(interval_code(problem->attributes[0], 5.0f), 0);
  EXPECT_EQ(test_code(*problem, 0, "5"), -1);
}

TEST(ParseLine, StoresRawNumbersOrIntervalCodes) {
  auto problem = three_attribute_problem();
  Name fields[3];

  DataSet raw = raw_set(2);
  fill_fields(fields, "green", "2.25abc", "anything");
  // With coding off, the first field (green) stores 1, the second stores the number read before
  // "abc", and the third stores 0.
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
    // With coding on, the numeric field is stored as its interval code, with "?" in interval 0,
    // while the first field keeps its name code.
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
  // A bad number returns -1 after logging. The attribute is numbered from one, and the row passed
  // in is printed as line=.
  EXPECT_EQ(parse_line(*problem, raw, fields, 4, false), -1);
  EXPECT_EQ(read_stream(problem->logStream), "Corvela: Not a number tall for size (2) line=4\n");
}

TEST(ParseLineDeathTest, UnknownNominalValueStopsTheProgram) {
  auto problem = three_attribute_problem();
  DataSet raw = raw_set(8);
  Name fields[3];
  fill_fields(fields, "Red", "1", "x");  // value names match case-sensitively
  problem->logStream = stderr;
  // Unlike a bad number, an unknown nominal value exits with status 255. The anchors require the
  // message to be all of what is written to stderr.
  EXPECT_EXIT((void)parse_line(*problem, raw, fields, 7, false), ::testing::ExitedWithCode(255),
              "^Unrecognized value Red for colour \\(1\\) line=7\n$");
}

}  // namespace
}  // namespace corvela
