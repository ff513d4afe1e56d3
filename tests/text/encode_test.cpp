// The encoder over texts made here, read from memory through fmemopen: its lines and page
// breaks, its faults, and the same result however small the pieces it reads.
#include "text/encode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/text/fixture.h"
#include "text/utf8.h"

namespace {

struct Result {
  std::vector<std::string> lines;  // decoded, "\f" before a line that starts a page
  std::vector<std::string> faults;
  Next last;
  int error = 0;
};

Result Encodetext(const Encoding& encoding, const std::string& text, std::size_t bufsize = 1 << 16) {
  static const Charmap map = Fixturemap();
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (text.empty()) f = fopen("/dev/null", "rb");
  Encoder e;
  Openencoder(e, f, bufsize);
  Result r;
  Codeline line;
  while ((r.last = Nextline(encoding, e, line)) == Next::line) {
    std::string s = line.newpage ? "\f" : "";
    for (GlyphCode code : line.codes) {
      if (code == tabcode)
        s += '\t';
      else
        Appendutf8(s, map.character.at(code));
    }
    r.lines.push_back(s);
  }
  for (const Textfault& fault : e.first) r.faults.push_back(Describe("t", fault));
  r.error = e.in.error;
  std::fclose(f);
  return r;
}

Encoding Plain(bool pagebreaks = true) {
  Encoding e;
  Setencoding(e, Fixturemap());
  e.pagebreaks = pagebreaks;
  return e;
}

using Lines = std::vector<std::string>;

TEST(Encode, LinesAndPageBreaks) {
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"ab\ncd\n", {"ab", "cd"}},
      {"ab\r\ncd", {"ab", "cd"}},
      {"\xEF\xBB\xBF" "ab\n\n", {"ab", ""}},
      {"a\tb", {"a\tb"}},
      {"ma\xCC\x8C\n", {"mǎ"}},  // NFC first
      // A form feed starts a page: the text before it is a line of its own, a line end right
      // after it goes with it.
      {"ab\fcd\n", {"ab", "\fcd"}},
      {"ab\n\fcd\n", {"ab", "\fcd"}},
      {"ab\n\f\ncd\n", {"ab", "\fcd"}},
      {"ab\n\f\n\ncd\n", {"ab", "\f", "cd"}},
      {"ab\f", {"ab"}},
      // No sheet comes out blank: not before the first line, nor between two breaks.
      {"\fab\n", {"ab"}},
      {"\f\nab\n", {"ab"}},
      {"ab\n\f\f\n\fcd", {"ab", "\fcd"}},
      {"", {}},
  };
  const Encoding encoding = Plain();
  for (const auto& c : cases) {
    const Result r = Encodetext(encoding, c.text);
    EXPECT_EQ(r.lines, c.lines) << c.text;
    EXPECT_EQ(r.last, Next::end);
    EXPECT_TRUE(r.faults.empty());
  }
  // Without page breaks a form feed is a character, which the map lacks.
  const Result r = Encodetext(Plain(false), "ab\fcd");
  EXPECT_EQ(r.lines, Lines{"abcd"});
  EXPECT_EQ(r.faults, Lines{"t:1:3: U+000C is not in the character map"});
}

TEST(Encode, FaultsHaveLineAndColumn) {
  const Result r = Encodetext(Plain(), "ab\nx\xC3(文\n啊\xCC\x8C\xFF");
  EXPECT_EQ(r.faults, (Lines{"t:2:2: not UTF-8 (byte 0xC3)",
                             "t:2:4: U+6587 '文' is not in the character map",
                             "t:3:2: U+030C '\xCC\x8C' is not in the character map",
                             "t:3:3: not UTF-8 (byte 0xFF)"}));
  EXPECT_EQ(r.lines, (Lines{"ab", "x(", "啊"}));
  Encoding replacing = Plain();
  replacing.replacement = 0x803F;
  EXPECT_EQ(Encodetext(replacing, "a文b").lines, Lines{"a?b"});
}

TEST(Encode, FailedReadsAreNotTheEnd) {
  const struct {
    const char* path;
    int error;
  } cases[] = {{"/proc/self/mem", EIO}, {"/", EISDIR}};
  for (const auto& c : cases) {
    std::FILE* f = std::fopen(c.path, "rb");
    ASSERT_TRUE(f) << c.path;
    Encoder e;
    Openencoder(e, f);
    Codeline line;
    EXPECT_EQ(Nextline(Plain(), e, line), Next::failed) << c.path;
    EXPECT_EQ(e.in.error, c.error) << c.path;
    std::fclose(f);
  }
}

// A text of long lines: words, Chinese runs, combining marks, tabs, form feeds and bad bytes.
// Plain, only characters the map has that need no NFC, and lines of tens to hundreds of
// bytes: whole in a large buffer they are encoded straight from their bytes, in pieces not.
std::string Randomtext(std::mt19937& random, bool plain) {
  const char* parts[] = {"word ", "ab", "啊阿", "，", "  ", "ǎ", "\r\n", "x", "\n", "         ",
                         "阿", "文", "\t", "a\xCC\x8C", "\xCC\x8C", "\xC3", "\f"};
  std::string text;
  std::uniform_int_distribution<int> pick(0, std::size(parts) - (plain ? 7 : 1));
  std::uniform_int_distribution<int> longline(0, plain ? 12 : 40);
  for (int n = 0; n < 6000; ++n) {
    const int k = pick(random);
    if (parts[k][0] == '\n' && longline(random) != 0) continue;  // lines thousands long
    text += parts[k];
  }
  return text;
}

TEST(Encode, SmallPiecesGiveTheSameLines) {
  Fixturefonts fonts;
  Encoding wrapped = Plain();
  Measurewith(wrapped.wrapping, &fonts.set);
  wrapped.wrapping.lastcolumn = 599;
  Encoding unwrapped = Plain();
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    const std::string text = Randomtext(random, seed % 2 == 0);
    for (const Encoding* encoding : {&wrapped, &unwrapped}) {
      const Result whole = Encodetext(*encoding, text, 1 << 20);
      for (std::size_t bufsize : {64, 100, 4096}) {
        const Result pieces = Encodetext(*encoding, text, bufsize);
        ASSERT_EQ(pieces.lines, whole.lines) << "seed " << seed << ", buffer " << bufsize;
        ASSERT_EQ(pieces.faults, whole.faults) << "seed " << seed << ", buffer " << bufsize;
      }
    }
  }
}

}  // namespace
