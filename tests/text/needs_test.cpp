#include "text/needs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/text/fixture.h"

namespace {

Needs Read(std::string text, bool pagebreaks = true) {
  std::FILE* f = fmemopen(text.data(), text.size(), "rb");
  Needs needs;
  int error = 0;
  EXPECT_TRUE(Readneeds(f, pagebreaks, needs, error));
  std::fclose(f);
  return needs;
}

TEST(Needs, EachCharacterOnceWhereItFirstStands) {
  const Needs needs = Read("ba\tb\n\fa\xCC\x8C \xF0\xA0\x80\x80\nx\xC3y\xFF");
  const struct {
    char32_t c;
    int64_t line;
    int32_t column, uses;
  } want[] = {{U'b', 1, 1, 2}, {U'a', 1, 2, 1}, {U'ǎ', 2, 2, 1}, {U' ', 2, 4, 1},
              {U'\U00020000', 2, 5, 1}, {U'x', 3, 1, 1}, {U'y', 3, 3, 1}};
  ASSERT_EQ(needs.chars.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(needs.chars[i].c, want[i].c) << i;
    EXPECT_EQ(needs.chars[i].line, want[i].line) << i;
    EXPECT_EQ(needs.chars[i].column, want[i].column) << i;
    EXPECT_EQ(needs.chars[i].uses, want[i].uses) << i;
  }
  EXPECT_EQ(needs.bad, 2);
  ASSERT_EQ(needs.badbytes.size(), 2u);
  EXPECT_EQ(Describe("t", needs.badbytes[1]), "t:3:4: not UTF-8 (byte 0xFF)");
  // Without page breaks a form feed is a character the text needs.
  EXPECT_EQ(Read("\fa", false).chars.front().c, U'\f');
}

TEST(Needs, LackingIsWhatTheMapHasNoCodeFor) {
  Encoding e;
  Setencoding(e, Fixturemap());
  const Needs needs = Read("a文啊\U00020000b文");
  const std::vector<Needed> lacking = Lacking(needs, e);
  ASSERT_EQ(lacking.size(), 2u);
  EXPECT_EQ(lacking[0].c, U'文');
  EXPECT_EQ(lacking[0].uses, 2);
  EXPECT_EQ(lacking[1].c, U'\U00020000');
}

TEST(Needs, AFailedReadIsNoEnd) {
  std::FILE* f = std::fopen("/", "rb");
  ASSERT_TRUE(f);
  Needs needs;
  int error = 0;
  EXPECT_FALSE(Readneeds(f, true, needs, error));
  EXPECT_EQ(error, EISDIR);
  std::fclose(f);
}

}  // namespace
