// Glyphs of a built set drawn side by side in the print job's line window, as the job draws a
// line: for every pair of glyph kinds, with and without a tab between them, each glyph keeps
// all of its ink beside its neighbour, and the two inks stand at least the set's gap apart;
// and the glyphs of real fonts for real texts, each kept whole inside its own advance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "fontsrc/buildset.h"
#include "fontsrc/charlists.h"
#include "fontsrc/sourcefont.h"
#include "tests/support/tempdir.h"
#include "text/utf8.h"
#include "windows/window.h"

namespace {

struct Kind {
  const char* name;
  char32_t c;
  unsigned row;  // each of its 16 rows, the leftmost pixel the top bit of its 8 or 16
  int width;
};

// Glyphs that fill their cells are the worst case: nothing in the source parts them.
const Kind kinds[] = {
    {"Latin, full", U'm', 0xFF, 8},           {"digit", U'1', 0x18, 8},
    {"Latin, left ink", U'l', 0x80, 8},       {"pinyin, full", U'á', 0xFF, 8},
    {"pinyin, right ink", U'ǹ', 0x01, 8},     {"sign", U'¥', 0xFF, 8},
    {"hanzi, full", U'田', 0xFFFF, 16},       {"hanzi", U'日', 0x7FFE, 16},
    {"punctuation, full", U'，', 0xFFFF, 16}, {"punctuation, left", U'、', 0xC000, 16},
    {"symbol, full", U'①', 0xFFFF, 16},       {"space", U' ', 0x0000, 8},
};

std::string Hexline(char32_t c, unsigned row, int width) {
  char line[80];
  int n = std::snprintf(line, sizeof line, "%04X:", static_cast<unsigned>(c));
  for (int r = 0; r < 16; ++r)
    n += std::snprintf(line + n, sizeof line - n, width == 8 ? "%02X" : "%04X", row);
  return std::string(line) + "\n";
}

// The kinds, and capital letters with a blank column either side, which give a gap of 2.
std::string Hexfixture() {
  std::string hex;
  for (const Kind& k : kinds) hex += Hexline(k.c, k.row, k.width);
  for (char32_t c = U'A'; c <= U'Z'; ++c) hex += Hexline(c, 0x7E, 8);
  return hex;
}

GlyphCode Code(const Builtset& set, char32_t c) {
  for (const Mapentry& e : set.entries)
    if (e.character == c) return e.code;
  ADD_FAILURE() << "no code for U+" << std::hex << static_cast<unsigned>(c);
  return 0;
}

struct Drawn {
  std::vector<bool> ink;  // the line window's pixels, row by row
  int16_t pen;
};

// The line window after drawing the codes from pen x on the baseline, each as Printfile
// handles it: a tab moves the pen to the next stop, any other code takes its font from the
// code's high byte and goes through Wputglyph. The window is 650 x 25 at scale 1, with the
// baseline at row 17 and tab stops at 81, 161, ... 561; k times each at scale k.
Drawn Draw(const Builtset& set, int16_t x, const std::vector<GlyphCode>& codes,
           const Linegeometry& line = line75) {
  const Point size{line.width, line.height};
  Window* w = Newwindow(&size);
  Clearwindow(*w, 0);
  w->pen = Point{x, line.baseline};
  for (GlyphCode code : codes) {
    if (code == tabcode) {
      for (int16_t stop = line.firsttab; stop <= line.lasttab; stop = static_cast<int16_t>(stop + line.tabstep))
        if (stop > w->pen.x) {
          w->pen.x = stop;
          break;
        }
      continue;
    }
    w->font = code & 0x8000 ? set.fonts.pinyin : set.fonts.table[code >> 8 & 0x3F];
    Wputglyph(*w, code & 0xFF);
  }
  Drawn d{std::vector<bool>(static_cast<size_t>(size.x) * size.y), w->pen.x};
  for (int16_t y = 0; y < size.y; ++y)
    for (int16_t c = 0; c < size.x; ++c) d.ink[y * size.x + c] = Getpixel(*w, Point{c, y});
  Freewindow(w);
  return d;
}

int Count(const std::vector<bool>& ink) { return static_cast<int>(std::count(ink.begin(), ink.end(), true)); }

// The first and last inked columns of a window width columns wide, or width and -1.
std::pair<int, int> Columns(const std::vector<bool>& ink, int width = 650) {
  int first = width, last = -1;
  for (size_t i = 0; i < ink.size(); ++i)
    if (ink[i]) first = std::min<int>(first, i % width), last = std::max<int>(last, i % width);
  return {first, last};
}

// a, then b at the pen a leaves (after a tab when tab), drawn from pen x: both keep their ink.
void Expectapart(const Builtset& set, const Kind& a, const Kind& b, int16_t x, bool tab) {
  const std::vector<GlyphCode> after =
      tab ? std::vector<GlyphCode>{tabcode, Code(set, b.c)} : std::vector<GlyphCode>{Code(set, b.c)};
  std::vector<GlyphCode> both{Code(set, a.c)};
  both.insert(both.end(), after.begin(), after.end());
  const Drawn first = Draw(set, x, {Code(set, a.c)});
  const Drawn second = Draw(set, first.pen, after);
  const Drawn line = Draw(set, x, both);
  const std::string what = std::string(a.name) + (tab ? " tab " : " then ") + b.name +
                           " at " + std::to_string(x) + ", gap " + std::to_string(set.gap);
  ASSERT_EQ(Count(first.ink), std::popcount(a.row) * 16) << what;
  ASSERT_EQ(Count(second.ink), std::popcount(b.row) * 16) << what;
  std::vector<bool> joined(650 * 25);
  for (int i = 0; i < 650 * 25; ++i) {
    ASSERT_FALSE(first.ink[i] && second.ink[i]) << what;
    joined[i] = first.ink[i] || second.ink[i];
  }
  ASSERT_EQ(line.ink, joined) << what;
  if (a.row && b.row) {
    EXPECT_GE(Columns(second.ink).first - Columns(first.ink).second - 1, set.gap) << what;
  }
}

TEST(Collide, EveryPairOfGlyphKindsKeepsItsInk) {
  Tempdir dir;
  Spill(dir / "kinds.hex", Hexfixture());
  for (int gap : {-1, 0, 1, 3}) {
    Buildoptions options;
    options.gap = gap;
    Builtset set;
    std::string error;
    ASSERT_TRUE(Newbuiltset(dir / "kinds.hex", options, set, error)) << error;
    EXPECT_EQ(set.gap, gap < 0 ? 2 : gap);
    for (const Kind& a : kinds) {
      for (const Kind& b : kinds) {
        Expectapart(set, a, b, 5, false);
        // Ending just short of a stop, and right on one.
        const int16_t advance = static_cast<int16_t>(Draw(set, 0, {Code(set, a.c)}).pen);
        Expectapart(set, a, b, static_cast<int16_t>(80 - advance), true);
        Expectapart(set, a, b, static_cast<int16_t>(81 - advance), true);
      }
    }
    Freebuiltset(set);
  }
}

}  // namespace

namespace {

int Ink(const Sourceglyph& g) {
  int n = 0;
  for (uint8_t b : g.bits) n += std::popcount(b);
  return n;
}

// Real fonts from Debian packages, in sets for the sample and the vim tutors' Chinese texts:
// every character of the texts is in the set, and every glyph drawn in the line window keeps
// all of its source ink, inside rows 1 to 23 and its own advance with the gap's blank columns
// on either side, so that no neighbour can touch it.
TEST(Collide, RealFontsForRealTexts) {
  const std::vector<std::string> texts = {GP_SOURCE_DIR "/demo/sample.txt",
                                          "/usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8",
                                          "/usr/share/vim/vim90/tutor/tutor.zh_tw.utf-8"};
  const struct {
    const char* path;
    int face;
  } fonts[] = {{"/usr/share/unifont/unifont.hex", 0},
               {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
               {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 2}};
  for (const std::string& t : texts)
    if (access(t.c_str(), R_OK) != 0) GTEST_SKIP() << t << " missing: install vim-runtime";
  for (const auto& f : fonts) {
    if (access(f.path, R_OK) != 0) {
      std::fprintf(stderr, "%s missing: install unifont and fonts-wqy-zenhei\n", f.path);
      continue;
    }
    Buildoptions options;
    options.face = f.face;
    options.chars.documents = texts;
    Builtset set;
    std::string error;
    ASSERT_TRUE(Newbuiltset(f.path, options, set, error)) << error;
    EXPECT_EQ(set.identity.face, f.face) << "the map names the face, for a set built again";
    std::unordered_set<char32_t> wanted;
    for (const std::string& t : texts) {
      std::vector<char32_t> chars;
      ASSERT_TRUE(Filechars(t, false, chars, error)) << error;
      wanted.insert(chars.begin(), chars.end());
    }
    Sourcefont source;
    ASSERT_TRUE(Readsource(f.path, Sourceoptions{16, f.face, &wanted}, source, error)) << error;
    std::unordered_set<char32_t> inset;
    for (const Mapentry& e : set.entries) inset.insert(e.character);
    for (char32_t c : wanted) {
      if (c == U'\t') continue;
      ASSERT_EQ(inset.count(c), 1u) << f.path << ": U+" << std::hex << static_cast<unsigned>(c);
    }
    for (const Mapentry& e : set.entries) {
      if (!wanted.count(e.character)) continue;
      const Drawn d = Draw(set, 20, {e.code});
      const std::string what = std::string(f.path) + ": " + Describe(e.character);
      const auto [first, last] = Columns(d.ink);
      // A box drawing or dash in a Chinese text's set is stretched to both edges of its cell,
      // to join its neighbours.
      const char32_t c = e.character;
      if ((c >= 0x2500 && c <= 0x257F) || c == 0x2014 || c == 0x2015) {
        EXPECT_GE(Count(d.ink), Ink(source.glyphs.at(c))) << what;
        if (c == 0x2500 || c == 0x2014) EXPECT_EQ(first, 20) << what;
        if (c == 0x2500 || c == 0x2014) EXPECT_EQ(last, d.pen - 1) << what;
        continue;
      }
      ASSERT_EQ(Count(d.ink), Ink(source.glyphs.at(c))) << what;
      if (last < 0) continue;
      EXPECT_GE(first - 20, set.gap / 2) << what;
      EXPECT_GE(d.pen - 1 - last, set.gap - set.gap / 2) << what;
      for (int x = 0; x < 650; ++x) EXPECT_FALSE(d.ink[x] || d.ink[24 * 650 + x]) << what;
    }
    Freebuiltset(set);
  }
}

}  // namespace

namespace {

// Pinyin that NFC cannot compose, in sets built from real fonts: each mark lands inside the
// advance of the letter it marks, keeps all of its ink and touches none of the letter's, and
// the pen moves by the letter alone.
TEST(Collide, MarksLieOverTheirLetters) {
  Tempdir dir;
  Spill(dir / "pinyin.txt", "ê̄ ê̌ m̀ n̄ ê̄̌\n");
  // DejaVu Sans, whose marks lie left of the pen, at a size its capitals with marks fit.
  const struct {
    const char* path;
    int size;
  } fonts[] = {{"/usr/share/unifont/unifont.hex", 16},
               {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 13}};
  const std::vector<std::vector<char32_t>> words = {
      {U'ê', 0x0304}, {U'ê', 0x030C}, {U'm', 0x0300}, {U'n', 0x0304}, {U'ê', 0x0304, 0x030C}};
  for (const auto& f : fonts) {
    if (access(f.path, R_OK) != 0) {
      std::fprintf(stderr, "%s missing: install unifont and fonts-dejavu-core\n", f.path);
      continue;
    }
    Buildoptions options;
    options.size = f.size;
    options.chars.documents = {dir / "pinyin.txt"};
    Builtset set;
    std::string error;
    ASSERT_TRUE(Newbuiltset(f.path, options, set, error)) << error;
    for (const auto& word : words) {
      std::vector<GlyphCode> codes;
      int alone = 0;
      for (char32_t c : word) {
        codes.push_back(Code(set, c));
        alone += Count(Draw(set, 100, {codes.back()}).ink);
      }
      const Drawn letter = Draw(set, 20, {codes[0]});
      const Drawn all = Draw(set, 20, codes);
      const std::string what = std::string(f.path) + ": " + Describe(word[0]) + " + " +
                               Describe(word[1]);
      EXPECT_EQ(all.pen, letter.pen) << what;
      EXPECT_EQ(Count(all.ink), alone) << what << ": ink lost under another";
      const auto [first, last] = Columns(all.ink);
      EXPECT_GE(first, 20) << what;
      EXPECT_LT(last, all.pen) << what;
      for (int i = 0; i < 650 * 25; ++i)
        if (letter.ink[i]) EXPECT_TRUE(all.ink[i]) << what << ": the letter is kept";
    }
    Freebuiltset(set);
  }
}

}  // namespace

namespace {

// A set for Chinese text sets the ambiguous-width signs full-width, as wide as its hanzi, the
// way Chinese fonts draw them; a set for English text keeps them narrow.
TEST(Collide, ChineseTextSetsAmbiguousSignsFullWidth) {
  Tempdir dir;
  std::string hex = Hexline(U'中', 0x7FFE, 16);
  for (char32_t c = U'A'; c <= U'Z'; ++c) hex += Hexline(c, 0x7E, 8);
  for (char32_t c : {U'“', U'”', U'‘', U'’', U'※', U'·'}) hex += Hexline(c, 0x3C, 8);
  // A dash of one full row, an ellipsis of three one-column dots.
  hex += "2014:000000000000000000FF000000000000\n";
  hex += "2026:00000000000000000000000049490000\n";
  Spill(dir / "f.hex", hex);
  Spill(dir / "zh.txt", "中“中”‘中’——中……※·\n");
  Spill(dir / "en.txt", "“QUOTE” ‘A’ — B… ※ · 中\n");
  const struct {
    const char* document;
    Ambiguous ambiguous;
    bool wide;
  } cases[] = {{"zh.txt", Ambiguous::guess, true},
               {"en.txt", Ambiguous::guess, false},
               {"en.txt", Ambiguous::wide, true},
               {"zh.txt", Ambiguous::narrow, false}};
  for (const auto& k : cases) {
    Buildoptions options;
    options.chars.documents = {dir / k.document};
    options.chars.ambiguous = k.ambiguous;
    Builtset set;
    std::string error;
    ASSERT_TRUE(Newbuiltset(dir / "f.hex", options, set, error)) << error;
    const std::string what = std::string(k.document) + (k.wide ? " wide" : " narrow");
    const int hanzi = Draw(set, 20, {Code(set, U'中')}).pen - 20;
    for (char32_t c : {U'“', U'”', U'‘', U'’', U'※', U'·', U'—', U'…'}) {
      const Drawn d = Draw(set, 20, {Code(set, c)});
      if (k.wide) {
        EXPECT_EQ(d.pen - 20, hanzi) << what << ": " << Describe(c);
      } else {
        EXPECT_LT(d.pen - 20, hanzi) << what << ": " << Describe(c);
      }
    }
    if (!k.wide) {
      Freebuiltset(set);
      continue;
    }
    // Opening quotes stand against the text after them, closing ones against the text before;
    // the rest in the middle; each keeps the gap's blank column inside its cell.
    const auto columns = [&](char32_t c) { return Columns(Draw(set, 20, {Code(set, c)}).ink); };
    // (the fixture signs have 4 columns of ink)
    EXPECT_EQ(columns(U'“'), std::make_pair(20 + hanzi - 2 - 3, 20 + hanzi - 2)) << what;
    EXPECT_EQ(columns(U'‘'), std::make_pair(20 + hanzi - 2 - 3, 20 + hanzi - 2)) << what;
    EXPECT_EQ(columns(U'”'), std::make_pair(21, 24)) << what;
    EXPECT_EQ(columns(U'’'), std::make_pair(21, 24)) << what;
    EXPECT_EQ(columns(U'※'), std::make_pair(20 + (hanzi - 4) / 2, 20 + (hanzi - 4) / 2 + 3));
    // "——" is one unbroken line from cell edge to cell edge.
    const GlyphCode dash = Code(set, U'—');
    const Drawn dashes = Draw(set, 20, {dash, dash});
    EXPECT_EQ(Count(dashes.ink), 2 * hanzi) << what;
    EXPECT_EQ(Columns(dashes.ink), std::make_pair(20, 20 + 2 * hanzi - 1)) << what;
    // "……": six dots evenly spaced, within a column, across both cells.
    const GlyphCode dots = Code(set, U'…');
    const Drawn ellipses = Draw(set, 20, {dots, dots});
    std::vector<int> at;
    for (int x = 0; x < 650; ++x)
      if (ellipses.ink[(17 - 14 + 12) * 650 + x]) at.push_back(x);
    ASSERT_EQ(at.size(), 6u) << what;
    for (std::size_t i = 2; i < at.size(); ++i)
      EXPECT_LE(std::abs((at[i] - at[i - 1]) - (at[i - 1] - at[i - 2])), 1) << what;
    Freebuiltset(set);
  }
}

}  // namespace

namespace {

// Sets for the finer printers' lines: outline glyphs rendered at 32 and 64 pixels and a bitmap
// font drawn 2 and 4 times as large, for the sample and the Chinese tutor. Drawn in the line
// window of the set's scale, every glyph keeps all of its ink inside its own advance, the gap
// apart from its neighbours, and off the window's first and last rows.
TEST(Collide, EveryScaleKeepsGlyphsInsideTheirAdvanceAndTheLine) {
  const std::vector<std::string> texts = {GP_SOURCE_DIR "/demo/sample.txt",
                                          "/usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8"};
  for (const std::string& t : texts)
    if (access(t.c_str(), R_OK) != 0) GTEST_SKIP() << t << " missing: install vim-runtime";
  // Sets in pixels (scale > 0) are drawn in the line of their scale; sets in points (10.5 pt
  // at a resolution, a bitmap font drawn as large as fits its em among them) in the solid line
  // of their glyphs' rows, as the finer printers print them.
  const struct {
    const char* path;
    int size, magnify, scale, xdpi, ydpi;
  } sets[] = {{"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 32, 1, 2, 0, 0},
              {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 64, 1, 4, 0, 0},
              {"/usr/share/unifont/unifont.hex", 16, 2, 2, 0, 0},
              {"/usr/share/unifont/unifont.hex", 16, 4, 4, 0, 0},
              {"/usr/share/fonts/truetype/arphic/uming.ttc", 0, 1, 0, 300, 300},
              {"/usr/share/fonts/truetype/arphic/uming.ttc", 0, 1, 0, 360, 180},
              {"/usr/share/fonts/truetype/arphic/uming.ttc", 0, 1, 0, 120, 144},
              {"/usr/share/unifont/unifont.hex", 0, 1, 0, 300, 300}};
  for (const auto& s : sets) {
    SCOPED_TRACE(testing::Message() << s.path << " at " << s.size << " x " << s.magnify << ", "
                                    << s.xdpi << " x " << s.ydpi << " dpi");
    if (access(s.path, R_OK) != 0) {
      std::fprintf(stderr, "%s missing: install unifont, fonts-wqy-zenhei and fonts-arphic-uming\n", s.path);
      continue;
    }
    Buildoptions options;
    options.size = s.size ? s.size : 16, options.magnify = s.magnify;
    if (!s.size) options.points10 = 105, options.xdpi = s.xdpi, options.ydpi = s.ydpi;
    options.chars.documents = texts;
    Builtset set;
    std::string error;
    ASSERT_TRUE(Newbuiltset(s.path, options, set, error)) << error;
    Linegeometry line = Lineat(s.scale);
    if (s.scale) {
      EXPECT_EQ(Scaleof(set.identity), s.scale);
    } else {
      const Em em = Setem(set.identity);
      line = Linefor(em.x64, em.y64, 2000);
      line.height = static_cast<int16_t>(set.height + 2), line.baseline = static_cast<int16_t>(set.ascent + 1);
    }
    const int width = line.width, height = line.height;
    for (const Mapentry& e : set.entries) {
      const std::string what = Describe(e.character);
      const int16_t x = static_cast<int16_t>(4 * line.penx);
      const Drawn d = Draw(set, x, {e.code}, line);
      const auto [first, last] = Columns(d.ink, width);
      if (last < 0) continue;
      // Box drawings and dashes are stretched to their cells' edges, to join their neighbours.
      const char32_t c = e.character;
      if (!((c >= 0x2500 && c <= 0x257F) || c == 0x2014 || c == 0x2015)) {
        EXPECT_GE(first - x, set.gap / 2) << what;
        EXPECT_GE(d.pen - 1 - last, set.gap - set.gap / 2) << what;
      }
      for (int col = 0; col < width; ++col)
        ASSERT_FALSE(d.ink[col] || d.ink[(height - 1) * width + col]) << what;
    }
    Freebuiltset(set);
  }
}

}  // namespace
