// glyphfont build and show, run as built, on fonts made here.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "fonts/exits.h"
#include "fonts/font.h"
#include "fontsrc/charlists.h"
#include "graphics/graphics.h"
#include "tests/support/toolrun.h"
#include "text/charmap.h"
#include "text/fontset.h"
#include "text/utf8.h"

namespace {

using Bytes = std::string;

void Put16(Bytes& b, unsigned v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(Bytes& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A proportional font file as the set's fonts are laid out: header, offsets (all 0), widths,
// locns, image; glyphs maps glyph number to width and locn, every other entry is 0xFF, 0.
Bytes Fontfilebytes(unsigned last, unsigned cellwidth, unsigned rowbytes, unsigned bearing,
                    unsigned height, unsigned ascent,
                    const std::map<int, std::pair<int, int>>& glyphs, const Bytes& image) {
  const unsigned n = last + 1;
  Bytes b;
  b += '\0', b += '\0';
  Put16(b, 0), Put16(b, last);
  b += static_cast<char>(cellwidth), b += '\0';
  Put16(b, rowbytes);
  for (unsigned v : {bearing, height, ascent, height - ascent, 0u, 0u}) b += static_cast<char>(v);
  Put32(b, 36), Put32(b, 36 + n), Put32(b, 0), Put32(b, 36 + 4 * n), Put32(b, 36 + 2 * n);
  b += Bytes(n, '\0');
  for (unsigned c = 0; c < n; ++c)
    b += static_cast<char>(glyphs.count(c) ? glyphs.at(c).first : 0xFF);
  for (unsigned c = 0; c < n; ++c) Put16(b, glyphs.count(c) ? glyphs.at(c).second : 0);
  return b + image;
}

// The strip image of fixture glyphs side by side, rows as the .hex font gives them.
Bytes Hexstrip(std::initializer_list<char32_t> chars) {
  Bytes image;
  for (int r = 0; r < 16; ++r) {
    for (char32_t c : chars) {
      const unsigned row = Fixturerow(c, r);
      if (Fixturewidth(c) == 16) image += static_cast<char>(row >> 8);
      image += static_cast<char>(row & 0xFF);
    }
  }
  return image;
}

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(dir)) return names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Strip row r of a font as '#' and '.', columns 0 to width - 1.
std::string Striprow(const Font& f, int r, int width) {
  Bitmap strip{static_cast<int16_t>(f.rowbytes * 8), f.height, f.bits};
  std::string row;
  for (int16_t x = 0; x < width; ++x)
    row += Getpixel(strip, Point{x, static_cast<int16_t>(r)}) ? '#' : '.';
  return row;
}

TEST(Glyphfont, HexSetByteForByte) {
  Tempdir dir;
  // ā is absent, so á takes the first free pinyin place; Ж, a GB2312 symbol, the next one.
  Spill(dir / "f.hex", Hexfont({U'?', U'A', U'á', U'、', U'啊', U'阿', U'埃', U'Ж'}));
  const Ran r = Runtool(dir, "glyphfont", "build --gap 0 f.hex set");
  ASSERT_EQ(r.status, 0) << r.err;

  std::vector<std::string> expected{"qlm.map", "qlmpunc.fnt", "qlmpyin.fnt"};
  for (int k = 1; k <= 21; ++k) expected.push_back("qlm" + std::to_string(k) + ".fnt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Files(dir / "set"), expected);

  // Bearing 0 in every font, ASCII at its own glyph; 16 rows, 14 above the baseline.
  EXPECT_EQ(Slurp(dir / "set/qlmpyin.fnt"),
            Fontfilebytes(0xA1, 8, 4, 0, 16, 14,
                          {{0x3F, {8, 0}}, {0x41, {8, 8}}, {0xA0, {8, 16}}, {0xA1, {8, 24}}},
                          Hexstrip({U'?', U'A', U'á', U'Ж'})));
  EXPECT_EQ(Slurp(dir / "set/qlmpunc.fnt"),
            Fontfilebytes(1, 16, 2, 0, 16, 14, {{1, {16, 0}}}, Hexstrip({U'、'})));
  EXPECT_EQ(Slurp(dir / "set/qlm1.fnt"),
            Fontfilebytes(3, 16, 6, 0, 16, 14, {{1, {16, 0}}, {2, {16, 16}}, {3, {16, 32}}},
                          Hexstrip({U'啊', U'阿', U'埃'})));
  // An empty font keeps the set's metrics and the widest glyph as its cell width.
  EXPECT_EQ(Slurp(dir / "set/qlm21.fnt"), Fontfilebytes(0, 16, 1, 0, 16, 14, {}, Bytes(16, '\0')));

  // FNV-1a 64 of the 23 files' bytes in load order.
  uint64_t digest = 0xcbf29ce484222325ull;
  for (int k = 0; k < setsize; ++k)
    for (unsigned char ch : Slurp(dir / ("set/" + Fontfile(k)))) digest = (digest ^ ch) * 0x100000001b3ull;
  char fonts[17];
  std::snprintf(fonts, sizeof fonts, "%016llx", static_cast<unsigned long long>(digest));
  EXPECT_EQ(Slurp(dir / "set/qlm.map"),
            "# Character map of a glyphprint font set: one glyph a line, the Unicode character\n"
            "# (U+XXXX) and its glyph code (0xCCCC), then the character itself.\n"
            "#! source " + dir / "f.hex" + "\n"
            "#! size 16\n"
            "#! chars default\n"
            "#! fonts " + fonts + "\n"
            "U+3001 0x0001 、\n"
            "U+554A 0x0101 啊\n"
            "U+963F 0x0102 阿\n"
            "U+57C3 0x0103 埃\n"
            "U+003F 0x803F ?\n"
            "U+0041 0x8041 A\n"
            "U+00E1 0x80A0 á\n"
            "U+0416 0x80A1 Ж\n");
}

// A .hex glyph whose 16 rows are all row (2 or 4 hex digits).
std::string Hexrows(char32_t c, const std::string& row) {
  char head[16];
  std::snprintf(head, sizeof head, "%04X:", static_cast<unsigned>(c));
  return head + Times(16, row) + "\n";
}

// The gap between characters lies inside each glyph's advance: blank columns are added left
// and right of the ink where the source glyph has fewer than half the gap on either side.
TEST(Glyphfont, GapInsideTheAdvance) {
  const struct {
    const char* letters;  // the rows of the letters A and B, which give the font's own gap
    const char* option;
    int hanzi, letter;        // widths of 一 (ink in all 16 columns) and of A
    const char* hanzirow;     // row 5 of 一 in the strip
  } cases[] = {
      // Letters with one blank column either side: a gap of 2, one column each side.
      {"7E", "", 18, 8, ".################."},
      {"7E", "--gap 0", 16, 8, "################"},
      {"7E", "--gap 1", 17, 8, "################."},
      {"7E", "--gap 3", 19, 9, ".################.."},
      // Letters with two blank columns either side: a gap of 4.
      {"3C", "", 20, 8, "..################.."},
      // Letters that fill their cell: at least one column, so that ink never touches.
      {"FF", "", 17, 9, "################."},
  };
  for (const auto& c : cases) {
    Tempdir dir;
    Spill(dir / "f.hex", Hexrows(U'A', c.letters) + Hexrows(U'B', c.letters) +
                             Hexrows(U'一', "FFFF") + Hexrows(U' ', "00"));
    const Ran r = Runtool(dir, "glyphfont", std::string("build ") + c.option + " f.hex set");
    ASSERT_EQ(r.status, 0) << r.err;
    Font* slot1 = Readfont((dir / "set/qlm1.fnt").c_str());
    Font* pinyin = Readfont((dir / "set/qlmpyin.fnt").c_str());
    ASSERT_TRUE(slot1 && pinyin);
    EXPECT_EQ(slot1->widths[1], c.hanzi) << c.letters << c.option;
    EXPECT_EQ(Striprow(*slot1, 5, c.hanzi), c.hanzirow) << c.letters << c.option;
    EXPECT_EQ(pinyin->widths[U'A'], c.letter) << c.letters << c.option;
    EXPECT_EQ(pinyin->widths[U' '], 8) << "a blank glyph keeps its advance";
    Freefont(slot1);
    Freefont(pinyin);
    for (int k = 0; k < setsize; ++k) EXPECT_EQ(Slurp(dir / ("set/" + Fontfile(k)))[10], 0);
  }
  Tempdir dir;
  Spill(dir / "f.hex", Hexrows(U'A', "7E"));
  const Ran r = Runtool(dir, "glyphfont", "build --gap 9 f.hex set");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("glyphfont: --gap: must be from 0 to 8, not 9\nUsage: glyphfont build", 0), 0u)
      << r.err;
}

// Every character of the Basic Multilingual Plane has a glyph: the set fills up, and the
// least used hanzi by the frequency list are left out.
TEST(Glyphfont, FullSetKeepsReservedCodesAndTheMostUsedHanzi) {
  Tempdir dir;
  std::string hex;
  for (char32_t c = 0; c <= 0xFFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) hex += Hexline(c);
  Spill(dir / "all.hex", hex);
  // No level 1 hanzi (rows 16 to 55) has a weight, and every level 2 one outweighs them: level
  // 1 is kept all the same. Level 2 is ranked by the words a character occurs in: 齄, GB2312's
  // last, only in a word, and 橘 and 淼 above the rest through words with level 1 characters.
  std::vector<char32_t> level1, level2;
  std::string error;
  ASSERT_TRUE(Gb2312(16, 55, level1, error)) << error;
  ASSERT_TRUE(Gb2312(56, 87, level2, error)) << error;
  std::string freq = "# weights\n---\nname: test\n...\n\n";
  for (char32_t c : level2) Appendutf8(freq, c), freq += "\tdu\t100\n";
  freq += "鑫\txin\t30000\n淼淼\tmiao miao\t20000\n橘子\tju zi\t10000\n齄齄\tzha\t99999\n";
  Spill(dir / "freq.yaml", freq);
  const Ran r = Runtool(dir, "glyphfont", "build --frequency freq.yaml all.hex set");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("characters left out for want of room"), std::string::npos) << r.out;

  Charmap map;
  ASSERT_TRUE(Readmap(dir / "set/qlm.map", map, error)) << error;
  std::map<int, int> perfont;  // slot, or 0x80 for pinyin
  for (auto [code, c] : map.character) {
    EXPECT_FALSE(Reservedcode(code)) << std::hex << code;
    EXPECT_NE(code & 0xFF, 0) << std::hex << code;
    EXPECT_NE(code, 0x80FF) << "the pinyin font leaves glyph 0xFF to the reserved code";
    EXPECT_EQ(code & 0x4000, 0) << std::hex << code;
    EXPECT_EQ(map.code.at(c), code) << "one code a character";
    ++perfont[code & 0x8000 ? 0x80 : code >> 8];
  }
  EXPECT_EQ(perfont[0x80], 252);
  for (int slot = 0; slot <= 21; ++slot) EXPECT_EQ(perfont[slot], 255) << slot;
  EXPECT_EQ(perfont.size(), 23u);
  for (char32_t c = 0x20; c <= 0x7E; ++c) EXPECT_EQ(map.code.at(c), 0x8000 | c);
  EXPECT_EQ(map.code.at(U'ā'), 0x80A0);
  EXPECT_EQ(map.code.at(U'á'), 0x80A1);
  EXPECT_EQ(map.code.at(U'　'), 0x0001);
  EXPECT_EQ(map.code.at(U'〿') >> 8, 0);
  EXPECT_EQ(map.code.at(U'･') >> 8, 0);
  EXPECT_EQ(map.code.at(U'啊'), 0x0101);
  EXPECT_EQ(map.code.at(U'阿'), 0x0102);
  // Every level 1 hanzi and the four heavy ones of level 2 are in, in GB2312 order; the pinyin
  // letters, the signs and the GB2312 symbols too.
  for (char32_t c : level1) EXPECT_EQ(map.code.count(c), 1u) << Describe(c);
  for (char32_t c : {U'鑫', U'淼', U'橘', U'齄', U'ḿ', U'ń', U'ň', U'ǹ', U'¥', U'€', U'£', U'©',
                     U'®', U'™', U'①', U'Ⅳ', U'α', U'─', U'￥', U'…'})
    EXPECT_EQ(map.code.count(c), 1u) << Describe(c);
  // In GB2312 order, not by weight.
  EXPECT_LT(map.code.at(U'橘'), map.code.at(U'淼'));
  EXPECT_LT(map.code.at(U'淼'), map.code.at(U'鑫'));
  EXPECT_LT(map.code.at(U'鑫'), map.code.at(U'齄'));
  // The level 2 hanzi of equal weight are kept in GB2312 order, as far as room goes: the one
  // before 齄 is left out.
  EXPECT_EQ(map.code.count(level2[level2.size() - 2]), 0u) << Describe(level2[level2.size() - 2]);
  EXPECT_EQ(map.code.count(level2[0]), 1u);
}

const char bdf[] =
    "STARTFONT 2.1\nFONT -test-\nSIZE 12 75 75\nFONTBOUNDINGBOX 12 13 -1 -2\n"
    "STARTPROPERTIES 2\nFONT_ASCENT 11\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 5\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 7 0\nBBX 5 7 1 0\nBITMAP\n"
    "20\n50\n88\nF8\n88\n88\n88\nENDCHAR\n"
    "STARTCHAR g\nENCODING 103\nDWIDTH 7 0\nBBX 5 6 1 -2\nBITMAP\n78\n88\n88\n78\n08\n70\nENDCHAR\n"
    // j reaches one pixel left of its pen: its cell grows to the left.
    "STARTCHAR j\nENCODING 106\nDWIDTH 5 0\nBBX 4 8 -1 "
    "-2\nBITMAP\n10\n00\n10\n10\n10\n10\n90\n60\nENDCHAR\n"
    "STARTCHAR nochar\nENCODING -1\nDWIDTH 7 0\nBBX 5 5 0 0\nBITMAP\nF8\nF8\nF8\nF8\nF8\nENDCHAR\n"
    "STARTCHAR uni554A\nENCODING 21834\nDWIDTH 12 0\nBBX 11 11 0 -1\nBITMAP\n"
    "FFE0\n8020\n8020\n8020\n8020\n8020\n8020\n8020\n8020\n8020\nFFE0\nENDCHAR\nENDFONT\n";

TEST(Glyphfont, BdfGlyphsOnTheBaseline) {
  Tempdir dir;
  Spill(dir / "f.bdf", bdf);
  const Ran r = Runtool(dir, "glyphfont", "build f.bdf set");
  ASSERT_EQ(r.status, 0) << r.err;

  // 啊 reaches 10 rows above the baseline, g and j 2 below it. The letters keep one blank
  // column either side, a gap of 2, which j and 啊 get on their left.
  Font* pinyin = Readfont((dir / "set/qlmpyin.fnt").c_str());
  ASSERT_NE(pinyin, nullptr);
  EXPECT_EQ(pinyin->fixed, 0);
  EXPECT_EQ(pinyin->last, 0x6A);
  EXPECT_EQ(pinyin->height, 12);
  EXPECT_EQ(pinyin->ascent, 10);
  EXPECT_EQ(pinyin->descent, 2);
  EXPECT_EQ(pinyin->bearing, 0);
  EXPECT_EQ(pinyin->cellwidth, 7);
  EXPECT_EQ(pinyin->rowbytes, 3);
  EXPECT_EQ(pinyin->widths[0x41], 7);
  EXPECT_EQ(pinyin->widths[0x67], 7);
  EXPECT_EQ(pinyin->widths[0x6A], 7);
  EXPECT_EQ(pinyin->locns[0x41], 0);
  EXPECT_EQ(pinyin->locns[0x67], 7);
  EXPECT_EQ(pinyin->locns[0x6A], 14);
  // A (7 pixels), g (7) and j (7) side by side.
  const std::string strip =
      ".....................\n"
      ".....................\n"
      ".....................\n"
      "...#.................\n"
      "..#.#.............#..\n"
      ".#...#...............\n"
      ".#####...####.....#..\n"
      ".#...#..#...#.....#..\n"
      ".#...#..#...#.....#..\n"
      ".#...#...####.....#..\n"
      "............#..#..#..\n"
      ".........###....##...\n";
  std::string got;
  for (int row = 0; row < 12; ++row) got += Striprow(*pinyin, row, 21) + "\n";
  EXPECT_EQ(got, strip);
  Freefont(pinyin);

  Font* slot1 = Readfont((dir / "set/qlm1.fnt").c_str());
  ASSERT_NE(slot1, nullptr);
  EXPECT_EQ(slot1->bearing, 0);
  EXPECT_EQ(slot1->widths[1], 13);
  std::string box;
  for (int row = 0; row < 12; ++row) box += Striprow(*slot1, row, 13) + "\n";
  EXPECT_EQ(box,
            ".###########.\n" + Times(9, ".#.........#.\n") + ".###########.\n.............\n");
  Freefont(slot1);

  const std::string map = Slurp(dir / "set/qlm.map");
  EXPECT_EQ(map.substr(map.find("\nU+") + 1),
            "U+554A 0x0101 啊\nU+0041 0x8041 A\nU+0067 0x8067 g\nU+006A 0x806A j\n");
}

TEST(Glyphfont, RefusesMalformedHexFonts) {
  const std::string ok = Hexline(U'A');
  const struct {
    std::string text, message;
  } cases[] = {
      {"0041:00FF\n", "f.hex:1: a glyph has 32 hex digits (8 x 16 pixels) or 64 (16 x 16), not 4"},
      {ok + "0042" + std::string(32, '0') + "\n", "f.hex:2: expected \"XXXX:hexdigits\""},
      {"41:" + std::string(32, '0') + "\n", "f.hex:1: the character needs 4 to 6 hex digits"},
      {"0041:" + std::string(31, '0') + "G\n", "f.hex:1: the glyph bits are not hex"},
      {"004G:" + std::string(32, '0') + "\n", "f.hex:1: the character is not hex"},
      {"110000:" + std::string(32, '0') + "\n", "f.hex:1: not a Unicode character"},
      {ok + ok, "f.hex:2: the character has a glyph already"},
  };
  for (const auto& c : cases) {
    Tempdir dir;
    Spill(dir / "f.hex", c.text);
    const Ran r = Runtool(dir, "glyphfont", "build f.hex set");
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "glyphfont: " + c.message + "\n");
    EXPECT_TRUE(Files(dir / "set").empty()) << c.message;
  }
}

// A BDF font of the given glyphs, with the header FreeType asks for.
std::string Bdffont(const std::string& glyphs, int count) {
  return "STARTFONT 2.1\nFONT -test-\nSIZE 12 75 75\nFONTBOUNDINGBOX 12 13 -1 -2\n"
         "STARTPROPERTIES 2\nFONT_ASCENT 11\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS " +
         std::to_string(count) + "\n" + glyphs;
}

std::string Bdfglyph(const std::string& dwidth, const std::string& bbx, const std::string& rows,
                     char32_t c = U'A') {
  return "STARTCHAR c\nENCODING " + std::to_string(c) + "\nDWIDTH " + dwidth + "\nBBX " + bbx +
         "\nBITMAP\n" + rows + "ENDCHAR\n";
}

// Damaged BDF fonts, the ones that once crashed the builder or took gigabytes among them: each
// is a clean error naming the file (and the glyph at fault), or a set built from what FreeType
// could read; no run takes more than a little memory.
TEST(Glyphfont, DamagedBdfFonts) {
  const std::string a = Bdfglyph("8 0", "8 2 0 0", "FF\nFF\n"), end = "ENDFONT\n";
  const struct {
    std::string text, message;  // no message: the set is built, with A
  } cases[] = {
      {Bdffont(a, 1), "f.bdf: a damaged font: Font glyphs corrupted or missing fields"},
      {Bdffont("STARTCHAR c\nBBX 8 1 0 0\nBITMAP\nFF\nENDCHAR\n", 1) + end,
       "f.bdf: a damaged font: `ENCODING' field missing"},
      {Bdffont(Bdfglyph("8 0", "1073741824 16 0 0", Times(16, "FF\n")), 1) + end,
       "f.bdf: a damaged font: `BBX' too big"},
      {Bdffont(Bdfglyph("8 0", "8 1 2147483640 0", "FF\n"), 1) + end,
       "f.bdf: U+0041 'A' is 32775 pixels wide; a glyph may be at most 127"},
      {Bdffont(Bdfglyph("2147483647 0", "8 1 0 0", "FF\n"), 1) + end,
       "f.bdf: U+0041 'A' is 65535 pixels wide; a glyph may be at most 127"},
      {Bdffont(Bdfglyph("128 0", "8 1 0 0", "FF\n"), 1) + end,
       "f.bdf: U+0041 'A' is 128 pixels wide; a glyph may be at most 127"},
      {Bdffont(Bdfglyph("8 0", "1 1 -120000 120000", "80\n"), 1) + end,
       "f.bdf: U+0041 'A' is 32775 pixels wide; a glyph may be at most 127"},
      {Bdffont(Bdfglyph("8 0", "8 8 0 -8", Times(8, "FF\n")), 1) + end,
       "f.bdf: U+0041 'A' has 0 rows above the baseline and 8 below; the line has room for 16 "
       "above and 7 below"},
      {Bdffont(Bdfglyph("8 0", "8 17 0 0", Times(17, "FF\n"), U'中'), 1) + end,
       "f.bdf: U+4E2D '中' has 17 rows above the baseline and 0 below; the line has room for 16 "
       "above and 7 below"},
      // A glyph no set wants is never drawn, however far from its pen it lies.
      {Bdffont(a + Bdfglyph("8 0", "1 1 -120000 120000", "80\n", 0xE000), 2) + end, ""},
      {Bdffont(Bdfglyph("8 0", "0 2 0 0", "\n\n", U'B') + a, 2) + end, ""},
      {Bdffont(Bdfglyph("8 0", "8 2 0 0", "FF\n"), 1) + end, ""},
      {Bdffont(Bdfglyph("8 0", "8 1 0 0", "FF\nFF\n"), 1) + end, ""},
      {Bdffont(Bdfglyph("8 0", "16 1 0 0", "FF\n"), 1) + end, ""},
      {Bdffont(Bdfglyph("8 0", "8 1 0 0", "FZ\n"), 1) + end, ""},
      {Bdffont(Bdfglyph("-5 0", "8 1 0 0", "FF\n"), 1) + end, ""},
      {Bdffont(a + a, 2) + end, ""},
  };
  for (const auto& c : cases) {
    Tempdir dir;
    Spill(dir / "f.bdf", c.text);
    const Ran r = Runtool(dir, "glyphfont", "build f.bdf set");
    if (c.message.empty()) {
      EXPECT_EQ(r.status, 0) << c.text << r.err;
      EXPECT_NE(Slurp(dir / "set/qlm.map").find("U+0041 0x8041 A\n"), std::string::npos) << c.text;
    } else {
      EXPECT_EQ(r.status, 1) << c.message;
      EXPECT_EQ(r.err, "glyphfont: " + c.message + "\n");
      EXPECT_TRUE(Files(dir / "set").empty()) << c.message;
    }
  }
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  EXPECT_LT(use.ru_maxrss, 256 * 1024) << "kilobytes at the peak of one run";
}

// 300 glyphs of 127 x 23 pixels: a strip image holds 179 of them within 65535 bytes
// (23 x 2842), the next font takes the rest.
TEST(Glyphfont, WideGlyphsSplitAtTheImageLimit) {
  Tempdir dir;
  std::string glyphs, chars;
  for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) {
    glyphs += Bdfglyph("127 0", "127 23 0 -7", Times(23, std::string(31, 'F') + "E\n"), c);
    Appendutf8(chars, c);
    chars += c % 10 == 0 ? "\n" : " ";
  }
  Spill(dir / "wide.bdf", Bdffont(glyphs, 300) + "ENDFONT\n");
  Spill(dir / "chars.txt", chars);
  const Ran r = Runtool(dir, "glyphfont", "build --gap 0 --chars chars.txt wide.bdf set");
  ASSERT_EQ(r.status, 0) << r.err;
  Charmap map;
  std::string error;
  ASSERT_TRUE(Readmap(dir / "set/qlm.map", map, error)) << error;
  EXPECT_EQ(map.code.at(0x4E00), 0x0101);
  EXPECT_EQ(map.code.at(0x4E00 + 178), 0x01B3);
  EXPECT_EQ(map.code.at(0x4E00 + 179), 0x0201);
  EXPECT_EQ(map.code.at(0x4E00 + 299), 0x0279);
  Font* f = Readfont((dir / "set/qlm1.fnt").c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->rowbytes, 2842);
  EXPECT_EQ(f->height, 23);
  EXPECT_EQ(f->ascent, 16);
  EXPECT_EQ(f->locns[179], 178 * 127);
  EXPECT_EQ(Striprow(*f, 22, 127 * 179), std::string(127 * 179, '#'));
  Freefont(f);
}

// Glyphs of 127 pixels and a height of 23 rows (a one-row glyph 16 rows up, one 7 rows down)
// leave the punctuation font room for 179 glyphs: the rest of the punctuation and the symbols
// go to the numbered fonts, and nothing is left out.
TEST(Glyphfont, PunctuationTooWideSpillsOver) {
  Tempdir dir;
  std::string glyphs = Bdfglyph("1 0", "1 1 0 -7", "80\n", U'_');
  int count = 1;
  for (char32_t c = 0xA0; c <= 0xFFEF; c = c == 0x33FF ? 0xFF00 : c + 1, ++count)
    glyphs += Bdfglyph("127 0", "127 1 0 15", std::string(31, 'F') + "E\n", c);
  Spill(dir / "wide.bdf", Bdffont(glyphs, count) + "ENDFONT\n");
  const Ran r = Runtool(dir, "glyphfont", "build --gap 0 wide.bdf set");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("left out"), std::string::npos) << r.out;
  Charmap map;
  std::string error;
  ASSERT_TRUE(Readmap(dir / "set/qlm.map", map, error)) << error;
  int punctuation = 0;
  for (auto [code, c] : map.character) punctuation += code >> 8 == 0;
  EXPECT_EQ(punctuation, 179);
  EXPECT_EQ(map.code.at(U'\u3000'), 0x0001);
  EXPECT_EQ(map.code.at(U'\uFF65'), 0x00A5);
  // One of the last of GB2312 row 1 in the numbered fonts, and a symbol of row 8.
  EXPECT_EQ(map.code.at(U'☆') >> 8, 1);
  EXPECT_EQ(map.code.count(U'ㄩ'), 1u);
  Font* f = Readfont((dir / "set/qlmpunc.fnt").c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->last, 179);
  EXPECT_LE(f->rowbytes * f->height, 65535);
  Freefont(f);
}

TEST(Glyphfont, CharacterListOrdersTheNumberedFonts) {
  Tempdir dir;
  Spill(dir / "f.hex", Hexfont({U'A', U'Z', U'啊', U'阿', U'埃'}));
  // Blanks and line ends are no characters; repeats, characters of the pinyin font and
  // characters the font lacks (中) take no place.
  Spill(dir / "chars.txt", "埃 啊\n啊Z\t中阿\n");
  Ran r = Runtool(dir, "glyphfont", "build --chars chars.txt f.hex set");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string map = Slurp(dir / "set/qlm.map");
  EXPECT_EQ(
      map.substr(map.find("\nU+") + 1),
      "U+57C3 0x0101 埃\nU+554A 0x0102 啊\nU+963F 0x0103 阿\nU+0041 0x8041 A\nU+005A 0x805A Z\n");

  Spill(dir / "bad.txt", "啊\n阿\xFF");
  r = Runtool(dir, "glyphfont", "build --chars bad.txt f.hex set2");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyphfont: bad.txt:2:2: not UTF-8\n");
}

// A shell command line run in dir, "$g" standing for the built glyphfont.
Ran Shell(const Tempdir& dir, const std::string& line) {
  return Runshell(dir, "g=" + Built("glyphfont") + "; " + line);
}

// A .hex font of the first n GB2312 hanzi and ASCII.
std::string Hanzifont(std::size_t n) {
  std::vector<char32_t> hanzi;
  std::string error;
  EXPECT_TRUE(Gb2312(16, 87, hanzi, error)) << error;
  std::string hex;
  for (char32_t c = 0x20; c <= 0x7E; ++c) hex += Hexline(c);
  for (std::size_t i = 0; i < n && i < hanzi.size(); ++i) hex += Hexline(hanzi[i]);
  return hex;
}

// A read that fails part-way through the font is the font's read error, and no set is made.
TEST(Glyphfont, ReadErrorPartWay) {
  Tempdir dir;
  if (Shell(dir, "command -v strace").status != 0) GTEST_SKIP() << "strace is not installed";
  Spill(dir / "f.hex", Hanzifont(6000));  // some 600 KiB, read 64 KiB at a time
  // LeakSanitizer cannot work under a tracer.
  const std::string strace = "ASAN_OPTIONS=detect_leaks=0 strace ";
  const Ran traced =
      Shell(dir, strace + "-o trace.txt -e trace=openat,read \"$g\" build f.hex first >/dev/null");
  ASSERT_EQ(traced.status, 0) << traced.err;
  // The reads in order, and which of them read the font.
  std::vector<bool> fontread;
  std::string fd;
  std::istringstream trace(Slurp(dir / "trace.txt"));
  for (std::string line; std::getline(trace, line);) {
    // Until the next file opened: the font's descriptor is used again for other files.
    if (line.starts_with("openat("))
      fd = line.find("\"f.hex\"") != std::string::npos ? line.substr(line.rfind("= ") + 2) : "";
    if (line.starts_with("read(")) fontread.push_back(!fd.empty() && line.starts_with("read(" + fd + ","));
  }
  const auto first = std::find(fontread.begin(), fontread.end(), true) - fontread.begin();
  const auto count = std::count(fontread.begin(), fontread.end(), true);
  ASSERT_GT(count, 4) << Slurp(dir / "trace.txt");
  const std::string when = std::to_string(first + count / 2 + 1);
  const Ran r = Shell(dir, strace + "-o /dev/null -e trace=read -e inject=read:error=EIO:when=" +
                               when + " \"$g\" build f.hex set");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyphfont: f.hex: cannot read: Input/output error\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "set"));
}

// A file size limit makes the first large font file come out short: the set is written
// completely or not at all, an old set stays as it was, and the message names the file.
TEST(Glyphfont, WriteFailureLeavesNoHalfSet) {
  Tempdir dir;
  Spill(dir / "f.hex", Hanzifont(300));
  Spill(dir / "old.hex", Hexfont({U'A', U'啊'}));
  ASSERT_EQ(Runtool(dir, "glyphfont", "build old.hex set").status, 0);
  std::vector<std::string> before;
  for (const std::string& name : Files(dir / "set")) before.push_back(Slurp(dir / ("set/" + name)));
  for (const char* out : {"new", "set"}) {
    const Ran r = Shell(dir, std::string("ulimit -f 16; \"$g\" build f.hex ") + out);
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_EQ(r.err.rfind(std::string("glyphfont: ") + out + "/qlm1.fnt: cannot write the font: 8192 of ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find(" bytes reached the disk\n"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "new"));
  // A directory where the map would go: found before any file is replaced.
  std::filesystem::rename(dir / "set/qlm.map", dir / "qlm.map");
  std::filesystem::create_directory(dir / "set/qlm.map");
  const Ran r = Runtool(dir, "glyphfont", "build f.hex set");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyphfont: set/qlm.map: is a directory\n");
  std::filesystem::remove(dir / "set/qlm.map");
  std::filesystem::rename(dir / "qlm.map", dir / "set/qlm.map");
  std::vector<std::string> after;
  for (const std::string& name : Files(dir / "set")) after.push_back(Slurp(dir / ("set/" + name)));
  EXPECT_EQ(after, before);
  EXPECT_EQ(Files(dir.path()), (std::vector<std::string>{"f.hex", "old.hex", "set"}));
}

// Standard output that takes nothing is a failure of the run, for build and show alike.
TEST(Glyphfont, StandardOutputFull) {
  Tempdir dir;
  Spill(dir / "f.hex", Hexfont({U'A', U'啊'}));
  for (const char* line : {"\"$g\" build f.hex set >/dev/full", "\"$g\" show set/qlm1.fnt >/dev/full"}) {
    const Ran r = Shell(dir, line);
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_EQ(r.err, "glyphfont: cannot write standard output: No space left on device\n") << line;
  }
}

// Character lists and documents are regular files, lists of at most 64 MiB: a device that never
// ends or a huge file is refused before it is read.
TEST(Glyphfont, ListsThatNeverEnd) {
  Tempdir dir;
  Spill(dir / "f.hex", Hexfont({U'A', U'啊'}));
  ASSERT_EQ(truncate((dir / "huge.txt").c_str(), 0), -1);
  Spill(dir / "huge.txt", "");
  ASSERT_EQ(truncate((dir / "huge.txt").c_str(), (64L << 20) + 1), 0);
  std::filesystem::create_directory(dir / "adir");
  const struct {
    std::string args, message;
  } cases[] = {
      {"--chars /dev/zero", "/dev/zero: is not a regular file"},
      {"--for /dev/zero", "/dev/zero: is not a regular file"},
      {"--chars huge.txt", "huge.txt: larger than 64 MiB"},
      {"--chars adir", "adir: is a directory"},
      {"--for none.txt", "none.txt: cannot open: No such file or directory"},
      {"--frequency /dev/zero", ""},
  };
  for (const auto& c : cases) {
    const Ran r = Runtool(dir, "glyphfont", "build " + c.args + " f.hex set");
    if (c.message.empty()) {
      // No frequencies: the level 2 hanzi are kept in GB2312 order, and the run says why.
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.out.find("glyphfont: no character frequencies (/dev/zero: is not a regular "
                           "file): the level 2 hanzi kept are the first in GB2312 order\n"),
                std::string::npos)
          << r.out;
    } else {
      EXPECT_EQ(r.status, 1) << c.args;
      EXPECT_EQ(r.err, "glyphfont: " + c.message + "\n");
    }
  }
}

// --for: exactly the documents' characters (in NFC, as the encoder reads them) beside ASCII and
// the pinyin letters, in any script the font has; the ones it lacks are listed.
TEST(Glyphfont, SetForDocuments) {
  Tempdir dir;
  Spill(dir / "f.hex", Hexfont({U'é', U'ā', U'啊', U'阿', U'Ж', U'א', U'，', U'　'}) +
                           Hanzifont(0));
  Spill(dir / "a.txt", "Ae\u0301 啊，Ж\n");
  Spill(dir / "b.txt", "\t阿\u3000א 中\n");
  const Ran r = Runtool(dir, "glyphfont", "build --for a.txt --for b.txt --missing miss.txt f.hex set");
  ASSERT_EQ(r.status, 0) << r.err;
  // The font lacks most pinyin letters and the marks, and of the documents 中.
  EXPECT_NE(r.out.find("glyphfont: 68 wanted characters are not in f.hex: U+00E1 'á', "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" ... (all of them in miss.txt)\n"), std::string::npos) << r.out;
  const std::string missing = Slurp(dir / "miss.txt");
  EXPECT_EQ(std::count(missing.begin(), missing.end(), '\n'), 68);
  EXPECT_TRUE(missing.starts_with("U+00E1 'á'\nU+01CE 'ǎ'\n")) << missing;
  EXPECT_TRUE(missing.ends_with("U+FFFD '\uFFFD'\nU+4E2D '中'\n")) << missing;
  const std::string map = Slurp(dir / "set/qlm.map");
  EXPECT_NE(map.find("#! chars for a.txt b.txt\n"), std::string::npos);
  // The documents' characters in order of first use; punctuation in its font.
  EXPECT_EQ(map.substr(map.find("\nU+") + 1, map.find("U+0020") - map.find("\nU+") - 1),
            "U+FF0C 0x0001 ，\nU+3000 0x0002\nU+554A 0x0101 啊\nU+0416 0x0102 Ж\nU+963F 0x0103 阿\n"
            "U+05D0 0x0104 א\n");
  EXPECT_NE(map.find("U+00E9 0x"), std::string::npos);
  EXPECT_NE(map.find("U+0101 0x80A0 ā\n"), std::string::npos);
  EXPECT_EQ(map.find("U+4E2D"), std::string::npos);

  // "-" is standard input, for a document and for a list alike.
  for (const char* option : {"--for", "--chars"}) {
    const Ran in = Shell(dir, std::string("printf '阿啊' | \"$g\" build ") + option + " - f.hex piped");
    EXPECT_EQ(in.status, 0) << option << in.err;
    const std::string piped = Slurp(dir / "piped/qlm.map");
    EXPECT_NE(piped.find("U+963F 0x"), std::string::npos) << option;
    EXPECT_NE(piped.find("U+554A 0x"), std::string::npos) << option;
    std::filesystem::remove_all(dir / "piped");
  }
  // An endless stream stops at the cap (1 GiB for a document), here sooner at a file-size limit.
  const Ran endless =
      Shell(dir, "ulimit -f 1024; \"$g\" build --for - f.hex piped </dev/zero");
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.err, "glyphfont: standard input: cannot keep: File too large\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "piped"));
}

// A stop (SIGINT, as Ctrl-C sends) while the files of a set go in, sent by strace at the fifth
// rename or at a font file's write: the set is the whole new one (each file as an undisturbed
// build writes it), no temporary directory is left, and the run then ends by the signal. It
// once left four fonts replaced, the map of the old set and .glyphfont-XXXXXX beside them.
TEST(Glyphfont, StopWhileTheSetGoesInLeavesAWholeSet) {
  Tempdir dir;
  if (Runshell(dir, "command -v strace").status != 0) GTEST_SKIP() << "strace is not installed";
  Spill(dir / "old.hex", Hexfont({U'A', U'啊'}));
  Spill(dir / "f.hex", Hanzifont(600));
  ASSERT_EQ(Runtool(dir, "glyphfont", "build f.hex whole").status, 0);
  for (const char* at : {"rename:signal=INT:when=5", "write:signal=INT:when=3"}) {
    SCOPED_TRACE(at);
    std::filesystem::remove_all(dir / "set");
    ASSERT_EQ(Runtool(dir, "glyphfont", "build old.hex set").status, 0);
    const Ran r = Shell(dir, std::string("strace -o /dev/null -e inject=") + at + " \"$g\" build f.hex set");
    EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
    EXPECT_EQ(Files(dir / "set"), Files(dir / "whole"));
    for (const std::string& name : Files(dir / "whole"))
      EXPECT_TRUE(Slurp(dir / ("set/" + name)) == Slurp(dir / ("whole/" + name))) << name;
  }
}

// --missing naming the source font, a document or a character list (itself or through a
// link) is refused before anything is written: it once replaced the font or the document with
// the list of what the font lacks, and exited 0.
TEST(Glyphfont, MissingListThatIsAnInputIsRefused) {
  Tempdir dir;
  Spill(dir / "f.hex", Hexfont({U'A'}));
  Spill(dir / "doc.txt", "A中\n");
  Spill(dir / "list.txt", "A 中\n");
  std::filesystem::create_symlink("f.hex", dir / "link");
  const std::string font = Slurp(dir / "f.hex");
  const struct {
    std::string args, out, in;
  } cases[] = {
      {"--for doc.txt --missing f.hex f.hex set", "f.hex", "f.hex"},
      {"--for doc.txt --missing link f.hex set", "link", "f.hex"},
      {"--for doc.txt --missing doc.txt f.hex set", "doc.txt", "doc.txt"},
      {"--chars list.txt --missing list.txt f.hex set", "list.txt", "list.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Ran r = Runtool(dir, "glyphfont", "build " + c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphfont: the output " + c.out + " is also the input " + c.in + "; name another output\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "set"));
  }
  EXPECT_EQ(Slurp(dir / "f.hex"), font);
  EXPECT_EQ(Slurp(dir / "doc.txt"), "A中\n");
  EXPECT_EQ(Slurp(dir / "list.txt"), "A 中\n");
  EXPECT_EQ(Runtool(dir, "glyphfont", "build --for doc.txt --missing missing.txt f.hex set").status, 0);
  EXPECT_NE(Slurp(dir / "missing.txt").find("U+4E2D"), std::string::npos);
}

// Memory running out (ulimit -v) while a gzip-compressed font is inflated, 200 MB of it, under
// the 256 MiB cap: one line saying so and status 1 (once an uncaught std::bad_alloc, the
// runtime's message and an abort with a core), and no set or temporary directory left.
TEST(Glyphfont, MemoryRunningOutIsSaid) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build's programs reserve more address space than the limit";
#endif
  Tempdir dir;
  ASSERT_EQ(Runshell(dir, "head -c 200000000 /dev/zero | gzip -n >z.pcf.gz").status, 0);
  const Ran r = Shell(dir, "ulimit -v 150000; \"$g\" build z.pcf.gz set");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyphfont: out of memory\n");
  EXPECT_EQ(Files(dir.path()), (std::vector<std::string>{"z.pcf.gz"}));
}

// More distinct characters than 21 fonts of 255 and the free glyphs of the other two hold.
TEST(Glyphfont, DocumentsBeyondTheFontsAreAnError) {
  Tempdir dir;
  std::string hex, text;
  for (char32_t c = 0x4E00; c < 0x4E00 + 6000; ++c) {
    hex += Hexline(c);
    Appendutf8(text, c);
  }
  Spill(dir / "f.hex", hex);
  Spill(dir / "doc.txt", text);
  const Ran r = Runtool(dir, "glyphfont", "build --for doc.txt f.hex set");
  EXPECT_EQ(r.status, 1);
  // 21 x 255, 157 free pinyin glyphs and 255 punctuation glyphs take 5767.
  EXPECT_EQ(r.err.rfind("glyphfont: the documents use 6000 distinct characters, 233 more than the "
                        "23 fonts hold; left out: U+6487 '撇', ",
                        0),
            0u)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "set"));
  // 3,000 more that no font has are counted with the rest (once only those in the font were).
  for (char32_t c = 0x4E00 + 6000; c < 0x4E00 + 9000; ++c) Appendutf8(text, c);
  Spill(dir / "doc.txt", text);
  const Ran more = Runtool(dir, "glyphfont", "build --for doc.txt f.hex set");
  EXPECT_EQ(more.err.rfind("glyphfont: the documents use 9000 distinct characters (3000 of them in "
                           "no font), 233 more than the 23 fonts hold; ",
                           0),
            0u)
      << more.err;
}

TEST(Glyphfont, ShowsHeaderTablesAndGlyphs) {
  Tempdir dir;
  Spill(dir / "f.bdf", bdf);
  ASSERT_EQ(Runtool(dir, "glyphfont", "build f.bdf set").status, 0);
  const Ran r = Runtool(dir, "glyphfont", "show set/qlm1.fnt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "fixed 0\nfirst 0\nlast 1\ncellwidth 13\nrowbytes 2\nbearing 0\nheight 12\nascent 10\n"
            "descent 2\nspare 0\n"
            "\ncode  width  locn  offset\n"
            "0x00  none       0  0\n"
            "0x01    13       0  0\n"
            "\nglyph 0x01 width 13 locn 0\n"
            ".###########.\n" +
                Times(9, ".#.........#.\n") + ".###########.  baseline\n.............\n");

  const Ran missing = Runtool(dir, "glyphfont", "show set/none.fnt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "glyphfont: set/none.fnt: No such file or directory\n");

  // A damaged font is shown as far as it loaded, and the run fails.
  Spill(dir / "cut.fnt", Slurp(dir / "set/qlm1.fnt").substr(0, 40));
  std::filesystem::create_directory(dir / "adir");
  const struct {
    const char* file;
    const char* message;
  } damaged[] = {
      {"cut.fnt", "Readfont: font file cut.fnt is cut short\n"},
      {"adir", "Readfont: cannot read font file adir: Is a directory\n"},
  };
  for (const auto& d : damaged) {
    const Ran r = Runtool(dir, "glyphfont", std::string("show ") + d.file);
    EXPECT_EQ(r.status, 1) << d.file;
    EXPECT_EQ(r.err, d.message);
  }
}

// A new set's directory has the mode mkdir gives, so other users can print with it; "-" is no
// directory name.
TEST(Glyphfont, SetDirectoryModeAndName) {
  Tempdir dir;
  Spill(dir / "f.hex", Hexfont({U'A', U'啊'}));
  const Ran made = Shell(dir, "umask 022; \"$g\" build f.hex set >/dev/null && stat -c %a set");
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "755\n");
  const Ran dash = Runtool(dir, "glyphfont", "build f.hex -");
  EXPECT_EQ(dash.status, 1);
  EXPECT_EQ(dash.err, "glyphfont: a font set is a directory; name one, not -\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "-"));
}

// The sheet's pixels, 8-bit grey, row by row.
std::vector<uint8_t> Readgray(const std::string& path, unsigned& width, unsigned& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> pixels;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_GRAY;
  pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  width = image.width, height = image.height;
  return pixels;
}

TEST(Glyphfont, DrawsAPngSheet) {
  Tempdir dir;
  Spill(dir / "f.bdf", bdf);
  ASSERT_EQ(Runtool(dir, "glyphfont", "build f.bdf set").status, 0);
  const Ran r = Runtool(dir, "glyphfont", "show set/qlmpyin.fnt --png sheet.png");
  ASSERT_EQ(r.status, 0) << r.err;
  unsigned width = 0, height = 0;
  const std::vector<uint8_t> gray = Readgray(dir / "sheet.png", width, height);
  ASSERT_FALSE(gray.empty());
  // 16 cells of the widest glyph (7) and a grid line, 7 rows of cells 12 + 1 high, 3 x scale.
  EXPECT_EQ(width, (16 * 8 + 1) * 3u);
  EXPECT_EQ(height, (7 * 13 + 1) * 3u);
  // Ink inside the cells is the glyphs' ink: A, g and j, each pixel 3 x 3.
  const auto at = [&](unsigned x, unsigned y) { return gray[y * width + x]; };
  std::size_t ink = 0;
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) ink += x / 3 % 8 != 0 && y / 3 % 13 != 0 && at(x, y) == 0;
  EXPECT_EQ(ink, (16u + 16 + 9) * 9);
  // A (code 0x41: cell row 4, column 1) has its top pixel at strip row 3, column 3.
  EXPECT_EQ(at((1 * 8 + 1 + 3) * 3 + 1, (4 * 13 + 1 + 3) * 3 + 1), 0);
  EXPECT_NE(at((1 * 8 + 1 + 2) * 3 + 1, (4 * 13 + 1 + 3) * 3 + 1), 0);
  // The grid is dotted.
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_NE(at(1, 0), 0);
}

}  // namespace
