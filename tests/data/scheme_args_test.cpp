/*
 * Checks how a scheme's argument words are read as whole, float and double numbers, and how factor
 * words map to kinds. problem_with_arguments fills every argument slot of attribute 0 with "null"
 * before writing the given words. Readers take a zero-based slot, while the exit messages count
 * arguments from one.
 */
#include "data/scheme_args.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>

#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::make_problem;

// Attribute 0 "x" with the scheme "sigma" and the given argument words.
std::unique_ptr<Problem> problem_with_arguments(std::initializer_list<const char*> words) {
  auto problem = make_problem();
  Attribute& x = problem->attributes[0];
  copy_name(x.name, "x");
  copy_name(x.scheme, "sigma");
  for (Name& slot : x.schemeArgs) copy_name(slot, "null");
  int pos = 0;
  for (const char* word : words) copy_name(x.schemeArgs[static_cast<std::size_t>(pos++)], word);
  return problem;
}

TEST(SchemeArguments, EachNumberIsReadAtItsSchemesPrecision) {
  auto problem = problem_with_arguments({"7", "0.1", "0.3", "2.5kg", "-4"});
  EXPECT_EQ(whole_argument(*problem, 0, 0), 7);
  EXPECT_EQ(whole_argument(*problem, 0, 4), -4);
  // A 32-bit fraction is the float nearest the decimal, not a rounded 64-bit read.
  EXPECT_EQ(float_argument(*problem, 0, 1), 0.1f);
  EXPECT_EQ(float_argument(*problem, 0, 2), 0.3f);
  EXPECT_EQ(double_argument(*problem, 0, 1), 0.1);
  EXPECT_EQ(double_argument(*problem, 0, 2), 0.3);
  EXPECT_NE(static_cast<double>(float_argument(*problem, 0, 2)), 0.3);
  // A formatted read takes the number in front of other characters.
  EXPECT_EQ(float_argument(*problem, 0, 3), 2.5f);
  // Reading "0.1" as a whole number stops at the point and yields 0 without exiting. By contrast,
  // "abc" in slot 0 stops the program in the next test.
  EXPECT_EQ(whole_argument(*problem, 0, 1), 0);
}

TEST(SchemeArgumentsDeathTest, MissingOrNonNumericWordsStopTheProgram) {
  auto problem = problem_with_arguments({"abc"});
  // The exit messages go to this stream, so pointing it at stderr lets EXPECT_EXIT match them.
  problem->logStream = stderr;
  EXPECT_EXIT((void)whole_argument(*problem, 0, 0), ::testing::ExitedWithCode(255),
              "Corvela: Scheme sigma of x needs a whole number as argument 1, not abc\n");
  EXPECT_EXIT((void)float_argument(*problem, 0, 1), ::testing::ExitedWithCode(255),
              "Corvela: Scheme sigma of x needs a number as argument 2, not null\n");
  EXPECT_EXIT((void)double_argument(*problem, 0, 0), ::testing::ExitedWithCode(255),
              "Corvela: Scheme sigma of x needs a number as argument 1, not abc\n");
}

TEST(SchemeArguments, FactorWordsAreMatchedExactly) {
  struct Case {
    int (*parse)(const char*);
    const char* word;
    int kind;
  };
  const Case cases[] = {
      {.parse = parse_evaluation, .word = "info-gain", .kind = EVALUATION_INFO_GAIN},
      {.parse = parse_evaluation, .word = "chi-square", .kind = -1},
      {.parse = parse_value_factor, .word = "sigma", .kind = VALUE_SIGMA},
      {.parse = parse_value_factor, .word = "Range", .kind = -1},
      {.parse = parse_count_factor, .word = "util", .kind = COUNT_UTIL},
      {.parse = parse_count_factor, .word = "", .kind = -1},
      {.parse = parse_class_factor, .word = "chi-square", .kind = CLASS_CHI_SQUARE},
      {.parse = parse_class_factor, .word = "info", .kind = -1}};
  // Each parser wants an exact word. A change of case ("Range"), a shorter word ("info"), an empty
  // word, or a word of another factor ("chi-square" as an evaluation) all give -1.
  for (const Case& c : cases) EXPECT_EQ(c.parse(c.word), c.kind) << c.word;
}

}  // namespace
}  // namespace corvela
