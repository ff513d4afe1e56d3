#include "text/needs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "tests/support/tempdir.h"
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
  // A CR alone ends a line as CR LF does: no character of its own.
  const Needs cr = Read("a\rb\r\nc\rd\r");
  ASSERT_EQ(cr.chars.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cr.chars[i].c, U'a' + i);
    EXPECT_EQ(cr.chars[i].line, static_cast<int64_t>(i + 1));
  }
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


// A text read in parts at once finds what it finds read whole: parts cut at line ends, their
// lines counted on, a character where it first stands, the first bad bytes in order; a byte
// order mark only at the start, CR LF, form feeds, lines longer than a part.
TEST(Needs, PartsFindWhatTheWholeFinds) {
  Tempdir dir;
  const char* bits[] = {"a", "文", "\xC3", "\r\n", "\n", "\r", "\f", "\t", "a\xCC\x8C", "\xEF\xBB\xBF",
                        "\U00020000", "\xFF", " ", "\u1100\u1161", "\u0301"};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, std::size(bits) - 1);
  for (int round = 0; round < 40; ++round) {
    std::string text = round % 2 ? "\xEF\xBB\xBFx" : "";
    const int size = round % 5 == 0 ? 200000 : 3000;  // some lines longer than the buffer
    while (static_cast<int>(text.size()) < size) {
      const int k = pick(random);
      if (round % 5 == 0 && bits[k][0] == '\n') continue;
      text += bits[k];
    }
    Spill(dir / "t.txt", text);
    for (bool pagebreaks : {true, false}) {
      const Needs whole = Read(text, pagebreaks);
      for (int parts : {2, 3, 7}) {
        std::FILE* f = std::fopen((dir / "t.txt").c_str(), "rb");
        Needs got;
        int error = 0;
        EXPECT_TRUE(Readneedsparts(f, pagebreaks, parts, got, error));
        EXPECT_EQ(std::ftell(f), static_cast<long>(text.size()));
        std::fclose(f);
        EXPECT_TRUE(got == whole) << "round " << round << ", " << parts << " parts";
      }
    }
  }
}

// Lines whole in the buffer that are stable throughout are noted straight from their bytes;
// in a buffer of 64 bytes none of these lines is whole, so each is decoded: the same needs.
TEST(Needs, LinesTakenAsBytesFindWhatDecodedLinesFind) {
  const char* plain[] = {"word ", "文字", "ǎ", "\t", "\f", " ", "\U00020000", "가"};
  const char* other[] = {"a\xCC\x8C", "\xC3", "\u1100\u1161", "\u0301"};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pick(0, std::size(plain) - 1), odd(0, std::size(other) - 1);
  std::uniform_int_distribution<int> chance(0, 99);
  std::string text = "x\n";  // the first line is decoded to start the text: the others count
  for (int line = 0; line < 300; ++line) {
    const bool mixed = line > 5 && chance(random) < 30;  // characters first met in plain lines
    for (int k = 0; k < 20 + chance(random); ++k)
      text += mixed && chance(random) < 10 ? other[odd(random)] : plain[pick(random)];
    text += line % 3 ? "\n" : "\r\n";
  }
  for (bool pagebreaks : {true, false}) {
    std::FILE* f = fmemopen(text.data(), text.size(), "rb");
    Needs decoded;
    int error = 0;
    EXPECT_TRUE(Readneeds(f, pagebreaks, decoded, error, 64));
    std::fclose(f);
    EXPECT_GT(decoded.bad, 0);
    EXPECT_TRUE(Read(text, pagebreaks) == decoded) << pagebreaks;
  }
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
