// glyphfont build and show, run as built, on fonts made here.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "fonts/font.h"
#include "graphics/graphics.h"
#include "tests/tools/toolrun.h"
#include "text/charmap.h"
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

TEST(Glyphfont, HexSetByteForByte) {
  Tempdir dir;
  // ā is absent, so á takes the first free pinyin place; Ж belongs to no font of the set.
  Spill(dir / "f.hex", Hexfont({U'?', U'A', U'á', U'、', U'啊', U'阿', U'埃', U'Ж'}));
  const Ran r = Runtool(dir, "glyphfont", "build f.hex set");
  ASSERT_EQ(r.status, 0) << r.err;

  std::vector<std::string> expected{"qlm.map", "qlmpunc.fnt", "qlmpyin.fnt"};
  for (int k = 1; k <= 21; ++k) expected.push_back("qlm" + std::to_string(k) + ".fnt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Files(dir / "set"), expected);

  // Pinyin: bearing 0, ASCII at its own glyph; 16 rows, 14 above the baseline.
  EXPECT_EQ(Slurp(dir / "set/qlmpyin.fnt"),
            Fontfilebytes(0xA0, 8, 3, 0, 16, 14, {{0x3F, {8, 0}}, {0x41, {8, 8}}, {0xA0, {8, 16}}},
                          Hexstrip({U'?', U'A', U'á'})));
  EXPECT_EQ(Slurp(dir / "set/qlmpunc.fnt"),
            Fontfilebytes(1, 16, 2, 1, 16, 14, {{1, {16, 0}}}, Hexstrip({U'、'})));
  EXPECT_EQ(Slurp(dir / "set/qlm1.fnt"),
            Fontfilebytes(3, 16, 6, 1, 16, 14, {{1, {16, 0}}, {2, {16, 16}}, {3, {16, 32}}},
                          Hexstrip({U'啊', U'阿', U'埃'})));
  // An empty font keeps the set's metrics and the widest glyph as its cell width.
  EXPECT_EQ(Slurp(dir / "set/qlm21.fnt"), Fontfilebytes(0, 16, 1, 1, 16, 14, {}, Bytes(16, '\0')));

  EXPECT_EQ(Slurp(dir / "set/qlm.map"),
            "# Character map of a glyphprint font set: one glyph a line, the Unicode character\n"
            "# (U+XXXX) and its glyph code (0xCCCC), then the character itself.\n"
            "U+3001 0x0001 、\n"
            "U+554A 0x0101 啊\n"
            "U+963F 0x0102 阿\n"
            "U+57C3 0x0103 埃\n"
            "U+003F 0x803F ?\n"
            "U+0041 0x8041 A\n"
            "U+00E1 0x80A0 á\n");
}

TEST(Glyphfont, BearingOfTheChineseFonts) {
  Tempdir dir;
  Spill(dir / "f.hex", Hexfont({U'A', U'、', U'啊'}));
  ASSERT_EQ(Runtool(dir, "glyphfont", "build --bearing 3 f.hex set").status, 0);
  for (const char* name : {"qlmpunc.fnt", "qlm1.fnt", "qlm21.fnt"})
    EXPECT_EQ(Slurp(dir / ("set/" + std::string(name)))[10], 3) << name;
  EXPECT_EQ(Slurp(dir / "set/qlmpyin.fnt")[10], 0);
  const Ran r = Runtool(dir, "glyphfont", "build --bearing 17 f.hex set2");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "glyphfont: --bearing takes a number from 0 to 16\n");
}

// Every character of the Basic Multilingual Plane has a glyph: the set fills up.
TEST(Glyphfont, FullSetKeepsReservedCodesAndGb2312Order) {
  Tempdir dir;
  std::string hex;
  for (char32_t c = 0; c <= 0xFFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) hex += Hexline(c);
  Spill(dir / "all.hex", hex);
  const Ran r = Runtool(dir, "glyphfont", "build all.hex set");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("left out for want of room"), std::string::npos) << r.out;

  Charmap map;
  std::string error;
  ASSERT_TRUE(Readmap(dir / "set/qlm.map", map, error)) << error;
  std::map<int, int> perfont;  // slot, or 0x80 for pinyin
  for (auto [code, c] : map.character) {
    EXPECT_FALSE(Reservedcode(code)) << std::hex << code;
    EXPECT_NE(code & 0xFF, 0) << std::hex << code;
    EXPECT_EQ(code & 0x4000, 0) << std::hex << code;
    EXPECT_EQ(map.code.at(c), code) << "one code a character";
    ++perfont[code & 0x8000 ? 0x80 : code >> 8];
  }
  // U+3000 to U+303F, U+FF01 to U+FF65 and the rest of GB2312 row 1 leave room over.
  EXPECT_GE(perfont[0], 64 + 101);
  EXPECT_LT(perfont[0], 255);
  EXPECT_EQ(map.code.at(U'\u303F') >> 8, 0);
  EXPECT_EQ(map.code.at(U'\uFF65') >> 8, 0);
  for (int slot = 1; slot <= 21; ++slot) EXPECT_EQ(perfont[slot], 255) << slot;
  EXPECT_EQ(perfont.size(), 23u);
  for (char32_t c = 0x20; c <= 0x7E; ++c) EXPECT_EQ(map.code.at(c), 0x8000 | c);
  EXPECT_EQ(map.code.at(U'ā'), 0x80A0);
  EXPECT_EQ(map.code.at(U'á'), 0x80A1);
  EXPECT_EQ(map.code.at(U'　'), 0x0001);
  EXPECT_EQ(map.code.at(U'啊'), 0x0101);
  EXPECT_EQ(map.code.at(U'阿'), 0x0102);
  EXPECT_EQ(map.code.at(U'埃'), 0x0103);
}

// Strip row r of a font as '#' and '.', columns 0 to width - 1.
std::string Striprow(const Font& f, int r, int width) {
  Bitmap strip{static_cast<int16_t>(f.rowbytes * 8), f.height, f.bits};
  std::string row;
  for (int16_t x = 0; x < width; ++x)
    row += Getpixel(strip, Point{x, static_cast<int16_t>(r)}) ? '#' : '.';
  return row;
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

  // 啊 reaches 10 rows above the baseline, g and j 2 below it.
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
  EXPECT_EQ(pinyin->widths[0x6A], 6);
  EXPECT_EQ(pinyin->locns[0x41], 0);
  EXPECT_EQ(pinyin->locns[0x67], 7);
  EXPECT_EQ(pinyin->locns[0x6A], 14);
  // A (7 pixels), g (7) and j (6) side by side.
  const std::string strip =
      "....................\n"
      "....................\n"
      "....................\n"
      "...#................\n"
      "..#.#............#..\n"
      ".#...#..............\n"
      ".#####...####....#..\n"
      ".#...#..#...#....#..\n"
      ".#...#..#...#....#..\n"
      ".#...#...####....#..\n"
      "............#.#..#..\n"
      ".........###...##...\n";
  std::string got;
  for (int row = 0; row < 12; ++row) got += Striprow(*pinyin, row, 20) + "\n";
  EXPECT_EQ(got, strip);
  Freefont(pinyin);

  Font* slot1 = Readfont((dir / "set/qlm1.fnt").c_str());
  ASSERT_NE(slot1, nullptr);
  EXPECT_EQ(slot1->bearing, 1);
  EXPECT_EQ(slot1->widths[1], 12);
  std::string box;
  for (int row = 0; row < 12; ++row) box += Striprow(*slot1, row, 12) + "\n";
  EXPECT_EQ(box, "###########.\n" + Times(9, "#.........#.\n") + "###########.\n............\n");
  Freefont(slot1);

  const std::string map = Slurp(dir / "set/qlm.map");
  EXPECT_EQ(map.substr(map.find("\nU+") + 1),
            "U+554A 0x0101 啊\nU+0041 0x8041 A\nU+0067 0x8067 g\nU+006A 0x806A j\n");
}

std::string Bdfchar(char32_t c, const std::string& bbx, const std::string& rows) {
  return "STARTCHAR c\nENCODING " + std::to_string(c) + "\nDWIDTH 8 0\nBBX " + bbx + "\nBITMAP\n" +
         rows + "ENDCHAR\n";
}

TEST(Glyphfont, RefusesMalformedFonts) {
  const std::string ok = Hexline(U'A');
  const std::string head = "STARTFONT 2.1\n";
  const struct {
    const char* name;
    std::string text, message;
  } cases[] = {
      {"f.hex", "0041:00FF\n",
       "f.hex:1: a glyph has 32 hex digits (8 x 16 pixels) or 64 (16 x 16), not 4"},
      {"f.hex", ok + "0042" + std::string(32, '0') + "\n", "f.hex:2: expected \"XXXX:hexdigits\""},
      {"f.hex", "41:" + std::string(32, '0') + "\n",
       "f.hex:1: the character needs 4 to 6 hex digits"},
      {"f.hex", "0041:" + std::string(31, '0') + "G\n", "f.hex:1: the glyph bits are not hex"},
      {"f.hex", "004G:" + std::string(32, '0') + "\n", "f.hex:1: the character is not hex"},
      {"f.hex", "110000:" + std::string(32, '0') + "\n", "f.hex:1: not a Unicode character"},
      {"f.hex", ok + ok, "f.hex:2: the character has a glyph already"},
      {"f.bdf", head + Bdfchar(65, "8 2 0 0", "FF\nFF\n"),
       "f.bdf:9: the file ends without ENDFONT"},
      {"f.bdf", head + Bdfchar(65, "8 2 0 0", "FF\n") + "ENDFONT\n",
       "f.bdf:8: ENDCHAR after 1 bitmap rows, the BBX height is 2"},
      {"f.bdf", head + Bdfchar(65, "8 1 0 0", "FF\nFF\n") + "ENDFONT\n",
       "f.bdf:8: more bitmap rows than the BBX height 1"},
      {"f.bdf", head + Bdfchar(65, "16 1 0 0", "FF\n") + "ENDFONT\n",
       "f.bdf:7: a bitmap row of 16 pixels needs 4 hex digits"},
      {"f.bdf", head + Bdfchar(65, "8 1 0 0", "FZ\n") + "ENDFONT\n",
       "f.bdf:7: the bitmap row is not hex"},
      {"f.bdf", head + Bdfchar(65, "8 1 0", "FF\n") + "ENDFONT\n",
       "f.bdf:5: BBX needs four numbers: width, height, x and y offset"},
      {"f.bdf", head + "STARTCHAR c\nBBX 8 1 0 0\nBITMAP\nFF\nENDCHAR\nENDFONT\n",
       "f.bdf:4: BITMAP before ENCODING"},
      {"f.bdf", head + "STARTCHAR c\nENCODING 65\nBITMAP\nFF\nENDCHAR\nENDFONT\n",
       "f.bdf:4: BITMAP before BBX"},
      {"f.bdf", head + "STARTCHAR c\nENCODING x\n", "f.bdf:3: ENCODING needs a number"},
      {"f.bdf",
       head + Bdfchar(65, "8 1 0 0", "FF\n") + Bdfchar(65, "8 1 0 0", "FF\n") + "ENDFONT\n",
       "f.bdf:9: the glyph's character has a glyph already"},
      {"f.bdf", "FONT x\n", "f.bdf:1: a BDF font begins with STARTFONT"},
      {"f.bdf", head + Bdfchar(65, "8 1 0 0", "FF\n"), "f.bdf:8: the file ends without ENDFONT"},
      // Glyphs that the line window cannot hold, named with their character and line.
      {"f.bdf", head + Bdfchar(65, "8 8 0 -8", "FF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\n") + "ENDFONT\n",
       "f.bdf:2: U+0041 'A' has 0 rows above the baseline and 8 below; the line has room for 16 "
       "above and 7 below"},
      {"f.bdf",
       head + "STARTCHAR c\nENCODING 65\nDWIDTH 128 0\nBBX 8 1 0 0\nBITMAP\nFF\nENDCHAR\nENDFONT\n",
       "f.bdf:2: U+0041 'A' is 128 pixels wide; a glyph may be at most 127"},
  };
  for (const auto& c : cases) {
    Tempdir dir;
    Spill(dir / c.name, c.text);
    const Ran r = Runtool(dir, "glyphfont", std::string("build ") + c.name + " set");
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "glyphfont: " + c.message + "\n");
    EXPECT_TRUE(Files(dir / "set").empty()) << c.message;
  }
}

TEST(Glyphfont, TallGlyphIsNamed) {
  Tempdir dir;
  std::string rows;
  for (int i = 0; i < 17; ++i) rows += "FF\n";
  Spill(dir / "f.bdf", "STARTFONT 2.1\n" + Bdfchar(U'中', "8 17 0 0", rows) + "ENDFONT\n");
  const Ran r = Runtool(dir, "glyphfont", "build f.bdf set");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "glyphfont: f.bdf:2: U+4E2D '中' has 17 rows above the baseline and 0 below; the line has "
      "room for 16 above and 7 below\n");
}

// 300 glyphs of 127 x 23 pixels: a strip image holds 179 of them within 65535 bytes
// (23 x 2842), the next font takes the rest.
TEST(Glyphfont, WideGlyphsSplitAtTheImageLimit) {
  Tempdir dir;
  std::string font = "STARTFONT 2.1\n", chars;
  const std::string row = std::string(31, 'F') + "E\n";
  for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) {
    font +=
        "STARTCHAR c\nENCODING " + std::to_string(c) + "\nDWIDTH 127 0\nBBX 127 23 0 -7\nBITMAP\n";
    for (int r = 0; r < 23; ++r) font += row;
    font += "ENDCHAR\n";
    Appendutf8(chars, c);
    chars += c % 10 == 0 ? "\n" : " ";
  }
  Spill(dir / "wide.bdf", font + "ENDFONT\n");
  Spill(dir / "chars.txt", chars);
  const Ran r = Runtool(dir, "glyphfont", "build --chars chars.txt wide.bdf set");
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

// The punctuation font cannot pass its characters on to another font: glyphs of 127 pixels
// and a height of 23 rows (a one-row glyph 16 rows up, one 7 rows down) leave no room for
// U+3000 to U+303F, U+FF01 to U+FF65 and GB2312 row 1.
TEST(Glyphfont, PunctuationTooWideIsAnError) {
  Tempdir dir;
  std::string font = "STARTFONT 2.1\n" + Bdfchar(U'_', "1 1 0 -7", "80\n");
  const std::string row = std::string(31, 'F') + "E\n";
  for (char32_t c = 0xA0; c <= 0xFFEF; c = c == 0x33FF ? 0xFF00 : c + 1)
    font += "STARTCHAR c\nENCODING " + std::to_string(c) +
            "\nDWIDTH 127 0\nBBX 127 1 0 15\nBITMAP\n" + row + "ENDCHAR\n";
  Spill(dir / "wide.bdf", font + "ENDFONT\n");
  const Ran r = Runtool(dir, "glyphfont", "build wide.bdf set");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("glyphfont: qlmpunc.fnt: the strip image would pass 65535 bytes at U+", 0),
            0u)
      << r.err;
  EXPECT_NE(r.err.find("; the source glyphs are too wide\n"), std::string::npos) << r.err;
  EXPECT_TRUE(Files(dir / "set").empty());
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

TEST(Glyphfont, ShowsHeaderTablesAndGlyphs) {
  Tempdir dir;
  Spill(dir / "f.bdf", bdf);
  ASSERT_EQ(Runtool(dir, "glyphfont", "build f.bdf set").status, 0);
  const Ran r = Runtool(dir, "glyphfont", "show set/qlm1.fnt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "fixed 0\nfirst 0\nlast 1\ncellwidth 12\nrowbytes 2\nbearing 1\nheight 12\nascent 10\n"
            "descent 2\nspare 0\n"
            "\ncode  width  locn  offset\n"
            "0x00  none       0  0\n"
            "0x01    12       0  0\n"
            "\nglyph 0x01 width 12 locn 0\n"
            "###########.\n#.........#.\n#.........#.\n#.........#.\n#.........#.\n#.........#.\n"
            "#.........#.\n#.........#.\n#.........#.\n#.........#.\n###########.  baseline\n"
            "............\n");

  const Ran missing = Runtool(dir, "glyphfont", "show set/none.fnt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "glyphfont: set/none.fnt: No such file or directory\n");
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
