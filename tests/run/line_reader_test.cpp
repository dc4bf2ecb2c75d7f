/*
 * Tests read_words, which reads one line per call from a stream and splits it into Name slots, and
 * lower_copy. A call returns the word count of the line, -1 at end of input, -2 when the line has
 * more words than the slots allow, and -3 when the line runs past 4999 characters; after a refused
 * line the next call goes on at the following line. Words are cut to 63 characters, and a CR is
 * dropped only when an LF follows it. Slots beyond the returned count keep what earlier lines put
 * there.
 */
#include "run/line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace corvela {
namespace {

// The text is written to a temporary file and rewound, so reads start from its first character.
std::FILE* stream_of(const std::string& text) {
  std::FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

TEST(ReadWords, CountsWordsOfEachLine) {
  struct Case {
    const char* line;
    int words;
  };
  // As these cases show, a 0xFF byte separates words like a blank does, while a lone CR stays
  // inside the word.
  const Case cases[] = {
      {.line = "\n", .words = 0},
      {.line = " \t  \n", .words = 0},
      {.line = "a b\n", .words = 2},
      {.line = "  a\t\tb  c \n", .words = 3},
      {.line = "a\xff"
               "b\n",
       .words = 2},
      {.line = "a\rb\n", .words = 1},
      {.line = "last", .words = 1},
  };
  for (const Case& c : cases) {
    std::FILE* f = stream_of(c.line);
    Name words[8];
    EXPECT_EQ(read_words(f, words, 8), c.words) << c.line;
    // Each case holds exactly one line, so the second call must report end of input, even for
    // "last" with no line end.
    EXPECT_EQ(read_words(f, words, 8), -1) << c.line;
    std::fclose(f);
  }
}

TEST(ReadWords, DropsCarriageReturnBeforeLineFeedOnly) {
  std::FILE* f = stream_of("ab\r\nc\rd\r\n");
  Name words[4];
  ASSERT_EQ(read_words(f, words, 4), 1);
  EXPECT_STREQ(words[0].data(), "ab");
  ASSERT_EQ(read_words(f, words, 4), 1);
  EXPECT_STREQ(words[0].data(), "c\rd");
  std::fclose(f);
}

TEST(ReadWords, LineEndSplitByAFullBufferIsStillOneLineEnd) {
  // 4998 characters, then CR LF: the buffer fills up between the CR and the LF.
  std::FILE* f = stream_of(std::string(4997, ' ') + "z\r\nnext\r\n");
  Name words[2];
  ASSERT_EQ(read_words(f, words, 2), 1);
  EXPECT_STREQ(words[0].data(), "z");
  ASSERT_EQ(read_words(f, words, 2), 1);
  EXPECT_STREQ(words[0].data(), "next");
  EXPECT_EQ(read_words(f, words, 2), -1);
  std::fclose(f);
}

// The second line has four words against three slots, so it returns -2; the third slot then holds
// "c", which both lines have third.
TEST(ReadWords, TooManyWordsStoresTheFirstMax) {
  std::FILE* f = stream_of("a b c\na b c d\n");
  Name words[3];
  EXPECT_EQ(read_words(f, words, 3), 3);
  EXPECT_EQ(read_words(f, words, 3), -2);
  EXPECT_STREQ(words[2].data(), "c");
  std::fclose(f);
}

// The rest of the long word is dropped rather than read as a further word, since "y" still comes
// back as the second word.
TEST(ReadWords, LongWordKeepsItsFirst63Characters) {
  std::string word(100, 'x');
  std::FILE* f = stream_of(word + " y\n");
  Name words[2];
  ASSERT_EQ(read_words(f, words, 2), 2);
  EXPECT_EQ(std::strlen(words[0].data()), 63u);
  EXPECT_STREQ(words[1].data(), "y");
  std::fclose(f);
}

TEST(ReadWords, LineLongerThanTheBufferIsSkippedWhole) {
  // Read in pieces, a 6000-character line would pass for two lines; it is refused whole and
  // the reader goes on at the next line.
  struct Case {
    const char* what;
    std::string text;
    int first;
  };
  std::string pairs;
  // 3000 copies of "a " make a 6000-character line.
  for (int i = 0; i < 3000; ++i) pairs += "a ";  // 6000 characters
  // Adding "y" makes the longest line that is accepted, 4999 characters; adding "yz" makes one
  // that is refused.
  const std::string full(4998, 'x');             // with one more character, 4999
  const Case cases[] = {
      {"6000 characters", pairs + "\nb c\n", -3},
      {"a zero byte inside", std::string("a\0", 2) + pairs + "\nb c\n", -3},
      {"5000 characters", full + "yz\nb c\n", -3},
      {"a CR that is not a line end after 4999 characters", full + "y\rz\nb c\n", -3},
      {"4999 characters and LF", full + "y\nb c\n", 1},
      {"4999 characters and CR LF", full + "y\r\nb c\n", 1},
      {"4998 characters and CR LF", full + "\r\nb c\n", 1},
  };
  for (const Case& c : cases) {
    std::FILE* f = stream_of(c.text);
    // Static keeps the 4000 slots off the stack; so many slots mean the word limit is not what
    // refuses the 3000-word line.
    static Name words[4000];
    EXPECT_EQ(read_words(f, words, 4000), c.first) << c.what;
    // Whatever the first line did, the reader must land on "b c" as the next line.
    ASSERT_EQ(read_words(f, words, 4000), 2) << c.what;
    EXPECT_STREQ(words[0].data(), "b") << c.what;
    EXPECT_EQ(read_words(f, words, 4000), -1) << c.what;
    std::fclose(f);
  }
  // The last line of a file needs no line end.
  std::FILE* f = stream_of(full + "y");
  Name words[2];
  // A 4999-character last line without a line end is still read as one word.
  EXPECT_EQ(read_words(f, words, 2), 1);
  EXPECT_EQ(read_words(f, words, 2), -1);
  std::fclose(f);
}

TEST(ReadWords, SlotsBeyondTheCountKeepEarlierWords) {
  std::FILE* f = stream_of("a b c d e\nx y\n");
  Name words[5];
  ASSERT_EQ(read_words(f, words, 5), 5);
  ASSERT_EQ(read_words(f, words, 5), 2);
  EXPECT_STREQ(words[0].data(), "x");
  // Only two words were read this time, so slots 2 and 4 still hold "c" and "e" from the first
  // line.
  EXPECT_STREQ(words[2].data(), "c");
  EXPECT_STREQ(words[4].data(), "e");
  std::fclose(f);
}

TEST(LowerCopy, LowersOnlyAsciiLetters) {
  Name out;
  // Only A to Z change; '+', '_' and the byte 0xC4 are copied as they are.
  lower_copy(out, "Learn+TEST_\xC4x");
  EXPECT_STREQ(out.data(), "learn+test_\xC4x");
}

}  // namespace
}  // namespace corvela
