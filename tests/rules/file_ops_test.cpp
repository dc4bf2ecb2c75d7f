// In-process copies, appends, deletions and the numeric line sort of the validation drivers.

#include "rules/file_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace corvela::testing {
namespace {

TEST(FileOps, NamesWithBlanksQuotesAndSemicolonsAreOnlyNames) {
  const std::string dir = make_temp_dir();
  const std::string sentinel = dir + "/keep.txt";
  write_file(sentinel, "kept\n");
  const std::string source = dir + "/a b'c\";rm keep.txt;.tmp";
  const std::string destination = dir + "/$(touch x) `y` & z.tmp";
  write_file(source, "one\n");
  ASSERT_EQ(copy_file(source.c_str(), destination.c_str(), false), 0);
  ASSERT_EQ(copy_file(source.c_str(), destination.c_str(), true), 0);
  EXPECT_EQ(read_file(destination), "one\none\n");
  // A copy replaces what was there.
  ASSERT_EQ(copy_file(source.c_str(), destination.c_str(), false), 0);
  EXPECT_EQ(read_file(destination), "one\n");
  EXPECT_EQ(delete_file(destination.c_str()), 0);
  EXPECT_FALSE(file_exists(destination));
  EXPECT_EQ(delete_file(destination.c_str()), 0);  // already gone: no failure
  EXPECT_EQ(read_file(sentinel), "kept\n");
  EXPECT_FALSE(file_exists(dir + "/x"));
}

TEST(FileOps, CopyFromAMissingFileFails) {
  const std::string dir = make_temp_dir();
  EXPECT_EQ(copy_file((dir + "/none").c_str(), (dir + "/out").c_str(), false), -1);
}

TEST(NumericFieldKey, ReadsTheNumberAtTheStartOfTheField) {
  struct Case {
    const char* line;
    int skip;
    double key;
  };
  const Case cases[] = {
      {.line = "a 12 x", .skip = 1, .key = 12.0},
      {.line = "a \t  -3.5 x", .skip = 1, .key = -3.5},  // leading blanks and tabs skipped
      {.line = "  a 7", .skip = 1, .key = 7.0},          // blanks before the first field
      {.line = "a 12abc", .skip = 1, .key = 12.0},       // the digits in front count
      {.line = "a 1e3", .skip = 1, .key = 1.0},          // no exponent
      {.line = "a .5", .skip = 1, .key = 0.5},
      {.line = "a ?", .skip = 1, .key = 0.0},   // no number: 0
      {.line = "a +4", .skip = 1, .key = 0.0},  // no plus sign
      {.line = "a", .skip = 1, .key = 0.0},     // no such field: 0
      {.line = "", .skip = 0, .key = 0.0},
      {.line = "9 1", .skip = 0, .key = 9.0},
  };
  for (const Case& c : cases) EXPECT_EQ(numeric_field_key(c.line, c.skip), c.key) << c.line;
}

TEST(SortLinesByField, OrdersByTheNumberAndKeepsEqualKeysInFileOrder) {
  const std::string dir = make_temp_dir();
  const std::string source = dir + "/in";
  const std::string sorted = dir + "/out";
  write_file(source,
             "x 10 b\n"
             "y 9.5 a\n"
             "z 10 a\n"
             "w -2 c\n"
             "\n"
             "v ? d\n"
             "u 10.0 e");
  ASSERT_EQ(sort_lines_by_field(source.c_str(), sorted.c_str(), 1), 0);
  // The blank line and "?" key as 0; the three lines of key 10 stay in their order (a
  // whole-line comparison would have put "u" first); the last line gets its line feed.
  EXPECT_EQ(read_file(sorted),
            "w -2 c\n"
            "\n"
            "v ? d\n"
            "y 9.5 a\n"
            "x 10 b\n"
            "z 10 a\n"
            "u 10.0 e\n");
}

}  // namespace
}  // namespace corvela::testing
