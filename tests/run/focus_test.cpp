/*
 * Tests that a focus subtree text such as "(outlook=overcast)(temp>1)(play=no)" turns into
 * attribute and value code pairs, using a three-attribute problem built fresh for each case.
 * parse_focus_subtree reads focusText at the index it is given and writes focusConditionCount and
 * focusConditions at that same index, and prepare_focus_subtrees is checked to fill both of two
 * stored texts. The attribute code is the position in attributes. A value code that cannot be
 * found becomes -1, an unknown attribute name ends the process with code 255 after logging the
 * word, and more than twenty conditions return -1.
 */
#include "run/focus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/test_support.h"

namespace corvela {
namespace {

// outlook (nominal sunny/overcast/rain), temp (cut points 15 and 25: three intervals),
// play (nominal yes/no).
std::unique_ptr<Problem> weather_problem() {
  // Attribute codes are the array positions: outlook 0, temp 1, play 2, which is what every
  // expected pair below uses.
  auto problem = testing::make_problem();
  Problem& p = *problem;
  p.numAttributes = 3;
  copy_name(p.attributes[0].name, "outlook");
  p.attributes[0].type = 'N';
  p.attributes[0].numValues = 3;
  copy_name(p.attributes[0].valueNames[0], "sunny");
  copy_name(p.attributes[0].valueNames[1], "overcast");
  copy_name(p.attributes[0].valueNames[2], "rain");
  copy_name(p.attributes[1].name, "temp");
  // The two separators split temp into codes 0, 1 and 2; the cases show that a range only finds a
  // code when its bounds fit the cut points, so (15<=temp<=25) gives 1 but (20<=temp<=25) gives
  // -1.
  p.attributes[1].type = 'R';
  p.attributes[1].numValues = 3;
  p.attributes[1].separators[0] = 15.0f;
  p.attributes[1].separators[1] = 25.0f;
  copy_name(p.attributes[2].name, "play");
  p.attributes[2].type = 'N';
  p.attributes[2].numValues = 2;
  copy_name(p.attributes[2].valueNames[0], "yes");
  copy_name(p.attributes[2].valueNames[1], "no");
  return problem;
}

TEST(ParseFocusSubtree, TurnsEachConditionIntoAttributeAndValueCodes) {
  struct Pair {
    int attribute;
    int value;
  };
  struct Case {
    const char* text;
    int count;
    Pair pairs[3];
  };
  const Case cases[] = {
      {.text = "(outlook=rain)", .count = 1, .pairs = {{0, 2}}},
      {.text = "(temp<=15)", .count = 1, .pairs = {{1, 0}}},
      {.text = "(15<=temp<=25)", .count = 1, .pairs = {{1, 1}}},
      {.text = "(25<=temp<=99)", .count = 1, .pairs = {{1, 2}}},
      {.text = "(temp>25)", .count = 1, .pairs = {{1, 2}}},
      {.text = "(outlook=overcast)(temp>1)(play=no)",
       .count = 3,
       .pairs = {{0, 1}, {1, 2}, {2, 1}}},
      // No value code can be told for these: the value stays -1, which no row holds.
      {.text = "(outlook=fog)", .count = 1, .pairs = {{0, -1}}},
      {.text = "(outlook=Rain)", .count = 1, .pairs = {{0, -1}}},
      {.text = "(outlook=)", .count = 1, .pairs = {{0, -1}}},
      {.text = "(temp)", .count = 1, .pairs = {{1, -1}}},
      {.text = "(20<=temp<=25)", .count = 1, .pairs = {{1, -1}}},
      {.text = "(temp<20)", .count = 1, .pairs = {{1, -1}}},
      {.text = "", .count = 0, .pairs = {}},
  };
  // Each case gets its own problem, so conditions left by one parse cannot be mistaken for the
  // next one's.
  for (const Case& c : cases) {
    auto problem = weather_problem();
    // Slot 1 is used with focusCount 2, so a parser that read or wrote slot 0 instead would fail
    // every case.
    copy_name(problem->focusText[1], c.text);
    problem->focusCount = 2;
    ASSERT_EQ(parse_focus_subtree(*problem, 1), 0) << c.text;
    ASSERT_EQ(problem->focusConditionCount[1], c.count) << c.text;
    for (int k = 0; k < c.count; ++k) {
      EXPECT_EQ(problem->focusConditions[1][k].attribute, c.pairs[k].attribute) << c.text << k;
      EXPECT_EQ(problem->focusConditions[1][k].value, c.pairs[k].value) << c.text << k;
    }
  }
}

// Attribute names match case-sensitively: "Temp" is not "temp", so the second condition ends the
// program even though the first is valid.
TEST(ParseFocusSubtree, UnknownAttributeNameEndsTheProgram) {
  auto problem = weather_problem();
  copy_name(problem->focusText[0], "(outlook=rain)(Temp<=15)");
  problem->focusCount = 1;
  // The death test runs the call in a child process, so the problem here is left unchanged and can
  // be given a second text below.
  EXPECT_EXIT((void)parse_focus_subtree(*problem, 0), ::testing::ExitedWithCode(255), "");
  // Without a name the condition names no attribute either.
  copy_name(problem->focusText[0], "(=rain)");
  EXPECT_EXIT((void)parse_focus_subtree(*problem, 0), ::testing::ExitedWithCode(255), "");
}

TEST(ParseFocusSubtree, BadAttributeMessageNamesTheWord) {
  std::string dir = testing::make_temp_dir();
  auto problem = weather_problem();
  // The log stream is swapped for a file so the child's message can be read back after it exits;
  // output goes to the same file.
  std::fclose(problem->logStream);
  problem->logStream = std::fopen((dir + "/log").c_str(), "w");
  problem->outputStream = problem->logStream;
  copy_name(problem->focusText[0], "(Temp<=15)");
  EXPECT_EXIT((void)parse_focus_subtree(*problem, 0), ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(testing::read_file(dir + "/log"), "Bad Attribute Name: Temp\n");
}

TEST(ParseFocusSubtree, MoreThanTwentyConditionsAreRefused) {
  auto problem = weather_problem();
  // A description word holds at most 63 characters, so such a text can only be put here by
  // hand; it must still stay inside the 20 slots.
  std::snprintf(problem->focusText[0].data(), NAME_SIZE, "%s",
                "(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)");
  // "a" names no attribute, yet the call returns -1 instead of exiting, so the count of conditions
  // is checked before any name is looked up.
  EXPECT_EQ(parse_focus_subtree(*problem, 0), -1);
  // rfind with position 0 only matches at the start, so this checks that the log begins with the
  // refusal.
  EXPECT_EQ(testing::read_stream(problem->logStream)
                .rfind("Corvela: A focus subtree has at most 20 conditions", 0),
            0u);
}

TEST(PrepareFocusSubtrees, ParsesEveryStoredText) {
  auto problem = weather_problem();
  copy_name(problem->focusText[0], "(play=yes)");
  copy_name(problem->focusText[1], "(outlook=sunny)(temp<=15)");
  problem->focusCount = 2;
  ASSERT_EQ(prepare_focus_subtrees(*problem), 0);
  EXPECT_EQ(problem->focusConditionCount[0], 1);
  EXPECT_EQ(problem->focusConditionCount[1], 2);
  // The second condition of the second text, temp<=15, is attribute 1 with the first interval,
  // code 0.
  EXPECT_EQ(problem->focusConditions[1][1].attribute, 1);
  EXPECT_EQ(problem->focusConditions[1][1].value, 0);
}

}  // namespace
}  // namespace corvela
