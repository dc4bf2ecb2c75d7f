// The importer's word rules, its split, and the road from a CSV file to a corvela run.

#include "tools/import/importer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace corvela_import {
namespace {

using corvela::testing::file_exists;
using corvela::testing::make_temp_dir;
using corvela::testing::ProgramResult;
using corvela::testing::read_file;
using corvela::testing::run_corvela;
using corvela::testing::run_program;
using corvela::testing::write_file;

// Each row pairs a text with whether it names an attribute. Attribute names turn '(', ')', '=',
// '<', '>' and a leading '*' into underscores, while the same text as a value keeps them. Blanks,
// tabs and line breaks become underscores either way, an empty text becomes "_", and the two bytes
// of "é" pass through unchanged.
TEST(LegalName, BlanksControlsAndConditionCharactersBecomeUnderscores) {
  struct Case {
    const char* text;
    bool attribute;
    const char* legal;
  };
  const Case cases[] = {
      {.text = "sepal length", .attribute = true, .legal = "sepal_length"},
      {.text = "a\tb\rc\nd", .attribute = false, .legal = "a_b_c_d"},
      {.text = "x(1)=<y>", .attribute = true, .legal = "x_1___y_"},
      {.text = "x(1)=<y>", .attribute = false, .legal = "x(1)=<y>"},
      {.text = "*starred", .attribute = true, .legal = "_starred"},
      {.text = "*starred", .attribute = false, .legal = "*starred"},
      {.text = "", .attribute = false, .legal = "_"},
      {.text = "caf\xC3\xA9", .attribute = true, .legal = "caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(legal_name(c.text, c.attribute), c.legal) << c.text;
}

TEST(LegalName, CutsAt63BytesWithoutSplittingACharacter) {
  // A 70-byte ASCII name keeps its first 63 bytes.
  EXPECT_EQ(legal_name(std::string(70, 'a'), true), std::string(63, 'a'));
  // 62 ASCII bytes and a two-byte character: the character would end at byte 64.
  std::string text = std::string(62, 'a') + "\xC3\xA9";
  // The cut stops at 62 bytes, not 63, because keeping the first byte of the two-byte character
  // would leave half a character.
  EXPECT_EQ(legal_name(text, false), std::string(62, 'a'));
}

TEST(UniqueName, AddsASuffixWithinTheLimit) {
  // `taken` is shared by every call below, so each name that is handed out counts against the next
  // request for the same text.
  std::vector<std::string> taken;
  EXPECT_EQ(unique_name("a", taken), "a");
  EXPECT_EQ(unique_name("a", taken), "a_2");
  EXPECT_EQ(unique_name("a", taken), "a_3");
  // A name already at the 63-byte limit is returned whole the first time it is asked for.
  std::string longName(63, 'b');
  EXPECT_EQ(unique_name(longName, taken), longName);
  // The suffix "_2" adds two bytes, so the base is shortened to 61 bytes to keep the result at 63.
  EXPECT_EQ(unique_name(longName, taken), std::string(61, 'b') + "_2");
}

TEST(IsNumber, AcceptsDecimalNotationThatAFloatHolds) {
  struct Case {
    const char* text;
    bool number;
  };
  // The rows bracket the largest float, about 3.40e38: 3.4e38 is accepted and 3.5e38 is not. Hex,
  // a decimal comma, nan, inf, a leading blank, a lone "." and a bare exponent are all refused.
  const Case cases[] = {
      {.text = "0", .number = true},       {.text = "-1.5", .number = true},
      {.text = "+.5", .number = true},     {.text = "5.", .number = true},
      {.text = "1e-3", .number = true},    {.text = "3.4e38", .number = true},
      {.text = "3.5e38", .number = false}, {.text = "1e", .number = false},
      {.text = ".", .number = false},      {.text = "12abc", .number = false},
      {.text = "nan", .number = false},    {.text = "inf", .number = false},
      {.text = "0x10", .number = false},   {.text = "1,5", .number = false},
      {.text = " 1", .number = false},     {.text = "", .number = false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_number(c.text), c.number) << c.text;
}

// 30 rows of class a, 12 of b and 1 of c, one numeric column holding the row number.
std::string three_class_csv() {
  // Rows 0 to 29 are labelled a, 30 to 41 are b, and 42 is c. Each row ends with its label, and
  // its number column also gives the row's place in the file.
  std::string text = "n,label\n";
  for (int i = 0; i < 43; ++i)
    text += std::to_string(i) + "," + (i < 30 ? "a" : i < 42 ? "b" : "c") + "\n";
  return text;
}

// Splits at '\n'. A final newline yields no empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(Split, KeepsAThirdOfEachClassInFileOrderAndRepeatsForASeed) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/data.csv", three_class_csv());
  ProgramResult first = run_program(CORVELA_IMPORT_BIN, dir, {"data.csv", "--seed", "7"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string train = read_file(dir + "/data.trn");
  const std::string test = read_file(dir + "/data.tst");

  // round(30/3) = 10, round(12/3) = 4, round(1/3) = 0.
  int testCounts[3] = {0, 0, 0};
  int previous = -1;
  for (const std::string& line : lines_of(test)) {
    // The leading row number shows the test file's order, which must rise through the file.
    int n = std::stoi(line);
    EXPECT_GT(n, previous) << "test rows keep the file order";
    previous = n;
    // The last character of each line is the label, so a, b and c map to slots 0, 1 and 2.
    ++testCounts[line.back() - 'a'];
  }
  EXPECT_EQ(testCounts[0], 10);
  EXPECT_EQ(testCounts[1], 4);
  EXPECT_EQ(testCounts[2], 0);
  // With 14 rows in the test file, the training file must hold the other 29.
  EXPECT_EQ(lines_of(train).size() + lines_of(test).size(), 43u);

  // Running again with the same seed must reproduce both files byte for byte.
  ProgramResult again = run_program(CORVELA_IMPORT_BIN, dir, {"data.csv", "--seed", "7"});
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(read_file(dir + "/data.trn"), train);
  EXPECT_EQ(read_file(dir + "/data.tst"), test);

  ProgramResult other = run_program(CORVELA_IMPORT_BIN, dir, {"data.csv", "--seed", "8"});
  ASSERT_EQ(other.status, 0);
  // Only the test file is compared. A different seed must draw a different third.
  EXPECT_NE(read_file(dir + "/data.tst"), test) << "another seed draws other rows";
}

TEST(Import, WritesADescriptionThatCorvelaLearnsAndTestsFrom) {
  const std::string dir = make_temp_dir();
  // Two numeric columns: x alone decides the class, y is noise.
  std::string text = "x,y,kind\n";
  for (int i = 0; i < 60; ++i) {
    // x runs from 0 to 59, and the first 30 rows are low. y cycles through the values 0 to 10, for
    // example i=3 gives 21%11=10.
    text += std::to_string(i) + "," + std::to_string((i * 7) % 11) + "," +
            (i < 30 ? "low" : "high") + "\n";
  }
  write_file(dir + "/mine.csv", text);
  ProgramResult imported = run_program(CORVELA_IMPORT_BIN, dir, {"mine.csv"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // A third of the 30 low rows and of the 30 high rows gives 10+10 test rows. The other 40 go to
  // training.
  EXPECT_EQ(imported.out, "wrote mine.trn (40 rows), mine.tst (20 rows) and mine.cvp\n");

  ProgramResult run = run_corvela(dir, {"mine.cvp"});
  EXPECT_EQ(run.status, 0) << read_file(dir + "/mine.log");
  EXPECT_TRUE(file_exists(dir + "/mine.rul"));
  const std::string log = read_file(dir + "/mine.log");
  EXPECT_NE(log.find("Rules in line form"), std::string::npos);
  EXPECT_NE(log.find("FINAL RULE SET:"), std::string::npos);
  // The 20 test rows come from the import step above.
  EXPECT_EQ(lines_of(read_file(dir + "/mine.out")).size(), 21u) << "a heading and 20 result lines";
}

TEST(Import, HelpAndVersionEndWithStatusZero) {
  const std::string dir = make_temp_dir();
  ProgramResult help = run_program(CORVELA_IMPORT_BIN, dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--test-fraction"), std::string::npos);
  ProgramResult version = run_program(CORVELA_IMPORT_BIN, dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("corvela-import ", 0), 0u);
  ProgramResult none = run_program(CORVELA_IMPORT_BIN, dir, {});
  // Status 2 separates a usage error from the 0 that help and version give.
  EXPECT_EQ(none.status, 2) << "the input file is required";
}

}  // namespace
}  // namespace corvela_import
