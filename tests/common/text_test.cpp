// The text helpers that the companion programs' tables share.

#include "tools/common/text.h"

#include <gtest/gtest.h>

namespace corvela_tools {
namespace {

TEST(Text, CsvFieldQuotesOnlyACommaOrAQuoteAndDoublesTheQuotes) {
  struct Case {
    const char* text;
    const char* field;
  };
  // Each case pairs the input with the exact field expected. Text with spaces but no comma or
  // quote stays bare. The lone quote becomes four quotes: the opening quote, the doubled quote and
  // the closing quote.
  const Case cases[] = {{.text = "", .field = ""},
                        {.text = "uniform-count 8", .field = "uniform-count 8"},
                        {.text = "a,b", .field = "\"a,b\""},
                        {.text = "say \"hi\"", .field = "\"say \"\"hi\"\"\""},
                        {.text = "\"", .field = "\"\"\"\""}};
  for (const Case& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

TEST(Text, Fixed4RoundsToFourDecimals) {
  // 47/51 is 0.921568..., so the fifth decimal rounds the fourth up to 0.9216.
  EXPECT_EQ(fixed4(47.0 / 51.0), "0.9216");
  EXPECT_EQ(fixed4(0.5), "0.5000");
  EXPECT_EQ(fixed4(-1), "-1.0000");
}

TEST(Text, LowerChangesOnlyAsciiCapitals) {
  EXPECT_EQ(lower("Class-ATTR"), "class-attr");
  EXPECT_EQ(lower("\xC3\x80Z@[`{"), "\xC3\x80z@[`{");  // UTF-8 bytes and the neighbours of A-Z
}

}  // namespace
}  // namespace corvela_tools
