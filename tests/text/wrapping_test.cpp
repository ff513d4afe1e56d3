// Line breaking as the encoder wraps: where a line that does not fit breaks, for Chinese,
// Japanese, Korean and Latin text, measured with fonts made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/exits.h"
#include "fonts/font.h"
#include "text/charmap.h"
#include "text/utf8.h"
#include "text/wrapping.h"

namespace {

// Latin letters and spaces 8 pixels wide in the pinyin font; every other character 16 wide
// in slot 1, in the order given, a code each.
struct Fixture {
  Charmap map;
  FontSet fonts{};
  Wrapping wrapping;
  explicit Fixture(const std::u32string& wide) {
    for (char32_t c = 0x20; c <= 0x7E; ++c) Add(c, static_cast<GlyphCode>(0x8000 | c));
    for (std::size_t k = 0; k < wide.size(); ++k) Add(wide[k], static_cast<GlyphCode>(0x0101 + k));
    fonts.pinyin = Newfont(8, 16, 255);
    for (Font*& f : fonts.table) f = Newfont(16, 16, 255);
    Measurewith(wrapping, &fonts);
    Setbreaks(wrapping, map);
  }
  ~Fixture() {
    Freefont(fonts.pinyin);
    for (Font* f : fonts.table) Freefont(f);
  }
  void Add(char32_t c, GlyphCode code) {
    map.code.emplace(c, code);
    map.character.emplace(code, c);
  }
  // The lines text wraps into when `fit` 16-pixel characters fill a line.
  std::vector<std::string> Wrap(const std::u32string& text, int fit) {
    wrapping.lastcolumn = static_cast<int16_t>(line75.penx + 16 * fit - 1);
    std::vector<GlyphCode> codes;
    for (char32_t c : text) codes.push_back(map.code.at(c));
    std::vector<std::span<const GlyphCode>> out;
    bool dropping = false;
    Wrapsome(wrapping, codes, true, out, dropping);
    std::vector<std::string> lines;
    for (const auto& l : out) {
      lines.emplace_back();
      for (GlyphCode code : l) Appendutf8(lines.back(), map.character.at(code));
    }
    return lines;
  }
};

TEST(Wrapping, BreaksWhereTheTextAllows) {
  const struct {
    const char* what;
    std::u32string text;
    int fit;
    std::vector<std::string> lines;
  } cases[] = {
      {"Chinese: anywhere between hanzi", U"中文中文中文", 4, {"中文中文", "中文"}},
      {"no line begins with ，", U"中文中文，中文", 4, {"中文中", "文，中文"}},
      {"nor with 。 or ）", U"中文中（文）。中文", 5, {"中文中", "（文）。中", "文"}},
      {"no line ends with （ or 「", U"中文中（文中文中", 4, {"中文中", "（文中文", "中"}},
      {"「 stays with what it opens", U"中文中「文」中文", 4, {"中文中", "「文」中", "文"}},
      {"—— is never parted", U"中文中——中文", 4, {"中文中", "——中文"}},
      {"…… is never parted, nor begins a line", U"中文中……中文", 4, {"中文", "中……中", "文"}},
      {"Korean between words: 사용할 stays whole", U"사용할 수 있다", 4, {"사용할", "수 있다"}},
      {"Korean: a word too long for a line is cut", U"사용할수있다", 4, {"사용할수", "있다"}},
      {"Japanese: never before a small kana", U"これはちょっと", 4, {"これは", "ちょっと"}},
      {"Japanese: never before ー", U"日本コーヒー", 3, {"日本", "コー", "ヒー"}},
      {"Japanese: never before 。 or 、", U"日本語です。はい、", 5, {"日本語で", "す。はい、"}},
      {"Latin: at spaces, the spaces dropped", U"ab cd  ef gh", 3, {"ab cd", "ef gh"}},
      {"Latin: after a hyphen", U"well-known", 3, {"well-", "known"}},
      {"Latin beside hanzi", U"ab中文cd", 3, {"ab中文", "cd"}},
  };
  Fixture f(U"中文（）「」，。——……사용할수있다これはちょっと日本コーヒー語です、い");
  for (const auto& c : cases) EXPECT_EQ(f.Wrap(c.text, c.fit), c.lines) << c.what;
}

// Quotes: as Chinese text takes them where the set has “ as wide as its hanzi (a break before
// “ and after ”), as Western text takes them where it is narrow (never beside a quote).
TEST(Wrapping, QuotesBreakAsTheSetSetsThem) {
  Fixture wide(U"中文引号“”");
  EXPECT_EQ(wide.Wrap(U"中文中“引号”", 4), (std::vector<std::string>{"中文中", "“引号”"}));
  Fixture narrow(U"中文引号");
  narrow.Add(U'“', 0x8080);
  narrow.Add(U'”', 0x8081);
  Setbreaks(narrow.wrapping, narrow.map);
  EXPECT_EQ(narrow.Wrap(U"中文中“引号”", 4), (std::vector<std::string>{"中文", "中“引号”"}));
  // An apostrophe is no closing quote, even in a Chinese set: a word too long for the line is
  // cut where it stops fitting, not after its ’.
  Fixture apostrophe(U"中“’");
  EXPECT_EQ(apostrophe.Wrap(U"don’ttt", 3), (std::vector<std::string>{"don’t", "tt"}));
}

}  // namespace
