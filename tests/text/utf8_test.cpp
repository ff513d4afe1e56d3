/*
 * Checks UTF-8 decoding against hand-written bytes, then against what the encoder appends, and the
 * text that describes a character.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, DecodesAndRefuses) {
  const struct {
    std::string bytes;
    char32_t c;
    // Where pos stands after decoding from 0: past a whole character, but only one byte on after a
    // refusal, so in E5 41 8A the 'A' is still there to decode next.
    std::size_t next;
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA1", U'á', 2},
      {"\xE5\x95\x8A", U'啊', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"\xC0\x80", badchar, 1},          // overlong
      {"\xE0\x80\x80", badchar, 1},      // overlong
      {"\xED\xA0\x80", badchar, 1},      // surrogate
      {"\xF4\x90\x80\x80", badchar, 1},  // past U+10FFFF
      {"\xE5\x95", badchar, 1},          // cut short
      {"\x80", badchar, 1},              // continuation alone
      {"\xE5"
       "A\x8A",
       badchar, 1},  // not a continuation
      {"\xFF", badchar, 1},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    EXPECT_EQ(Decodeutf8(c.bytes, pos), c.c) << c.bytes;
    EXPECT_EQ(pos, c.next) << c.bytes;
  }
  // Both sides of a length change: U+07FF takes two bytes, U+0800 three, U+10000 four.
  for (char32_t c :
       {U'A', U'\u00E1', U'\u07FF', U'\u0800', U'啊', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    Appendutf8(text, c);
    std::size_t pos = 0;
    EXPECT_EQ(Decodeutf8(text, pos), c);
    EXPECT_EQ(pos, text.size());
  }
}

TEST(Utf8, DescribesCharacters) {
  EXPECT_EQ(Describe(U'啊'), "U+554A '啊'");
  // Tab and space get no quoted character, and hex is padded to four digits.
  EXPECT_EQ(Describe(U'\t'), "U+0009");
  EXPECT_EQ(Describe(U' '), "U+0020");
  EXPECT_EQ(Describe(U'\U0001F600'), "U+1F600 '\xF0\x9F\x98\x80'");
}

}  // namespace
