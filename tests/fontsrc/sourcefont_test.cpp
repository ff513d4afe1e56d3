// Source fonts read as glyph cells: the same glyphs from BDF, PCF and .pcf.gz made here, legacy
// encodings converted, outline and bitmap fonts from Debian packages, and files that are not
// fonts named in the error.
#include "fontsrc/sourcefont.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unordered_set>

#include "fontsrc/legacy.h"
#include "tests/support/tempdir.h"

namespace {

std::string Bdfglyph(unsigned encoding, int dwidth, const std::string& bbx,
                     const std::string& rows) {
  return "STARTCHAR c\nENCODING " + std::to_string(encoding) + "\nSWIDTH 500 0\nDWIDTH " +
         std::to_string(dwidth) + " 0\nBBX " + bbx + "\nBITMAP\n" + rows + "ENDCHAR\n";
}

// A BDF font with the given glyphs and extra properties.
std::string Bdffont(const std::vector<std::string>& glyphs, const std::string& props = "") {
  std::string text = "STARTFONT 2.1\nFONT -test-\nSIZE 12 75 75\nFONTBOUNDINGBOX 12 13 -1 -2\n";
  const int nprops = 2 + static_cast<int>(std::count(props.begin(), props.end(), '\n'));
  text += "STARTPROPERTIES " + std::to_string(nprops) + "\nFONT_ASCENT 11\nFONT_DESCENT 2\n" +
          props + "ENDPROPERTIES\nCHARS " + std::to_string(glyphs.size()) + "\n";
  for (const std::string& g : glyphs) text += g;
  return text + "ENDFONT\n";
}


std::string Rows(const Sourceglyph& g) {
  std::string out;
  const int stride = (g.width + 7) / 8;
  for (int y = 0; y < g.above + g.below; ++y) {
    for (int x = 0; x < g.width; ++x) out += g.bits[y * stride + x / 8] >> (7 - x % 8) & 1 ? '#' : '.';
    out += '\n';
  }
  return out;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The cells of a BDF glyph: the ink placed from the pen (widened left for j, which reaches one
// column left of it), from the top of the ink to its bottom, the baseline included.
TEST(Sourcefont, BdfPcfAndGzippedPcfGiveTheSameCells) {
  Tempdir dir;
  std::string box;
  for (int i = 0; i < 9; ++i) box += "8020\n";
  const std::vector<std::string> g = {
      Bdfglyph(U'A', 7, "5 7 1 0", "20\n50\n88\nF8\n88\n88\n88\n"),
      Bdfglyph(U'j', 5, "4 8 -1 -2", "10\n00\n10\n10\n10\n10\n90\n60\n"),
      Bdfglyph(U'啊', 12, "11 11 0 -1", "FFE0\n" + box + "FFE0\n"),
      // A negative advance is none in every format: the cell is the ink from the pen.
      Bdfglyph(U'B', -5, "4 3 0 0", "F0\n90\nF0\n"),
  };
  Spill(dir / "f.bdf", Bdffont(g, "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"));
  std::vector<std::string> files{"f.bdf"};
  if (Shell("command -v bdftopcf >/dev/null")) {
    ASSERT_TRUE(Shell("cd '" + dir.path() + "' && bdftopcf -o f.pcf f.bdf && gzip -k -n f.pcf"));
    files.push_back("f.pcf");
    files.push_back("f.pcf.gz");
  } else {
    std::fprintf(stderr, "bdftopcf (xfonts-utils) is not installed: BDF only\n");
  }
  for (const std::string& name : files) {
    Sourcefont font;
    std::string error;
    ASSERT_TRUE(Readsource(dir / name, {}, font, error)) << name << ": " << error;
    ASSERT_EQ(font.glyphs.size(), 4u) << name;
    EXPECT_EQ(Rows(font.glyphs.at(U'B')), "####\n#..#\n####\n") << name;
    const Sourceglyph &a = font.glyphs.at(U'A'), &j = font.glyphs.at(U'j'),
                      &hanzi = font.glyphs.at(U'啊');
    EXPECT_EQ(a.width, 7) << name;
    EXPECT_EQ(a.above, 7) << name;
    EXPECT_EQ(a.below, 0) << name;
    EXPECT_EQ(Rows(a), "...#...\n..#.#..\n.#...#.\n.#####.\n.#...#.\n.#...#.\n.#...#.\n") << name;
    EXPECT_EQ(j.width, 6) << name;
    EXPECT_EQ(j.above, 6) << name;
    EXPECT_EQ(j.below, 2) << name;
    EXPECT_EQ(Rows(j), "...#..\n......\n...#..\n...#..\n...#..\n...#..\n#..#..\n.##...\n") << name;
    EXPECT_EQ(hanzi.width, 12) << name;
    EXPECT_EQ(hanzi.above, 10) << name;
    EXPECT_EQ(hanzi.below, 1) << name;
    EXPECT_EQ(font.size, 13) << name << ": the strike, FONT_ASCENT + FONT_DESCENT";
  }
}

// A bitmap font in a legacy encoding: its codes are characters of that encoding.
TEST(Sourcefont, LegacyEncodingsAreConverted) {
  const struct {
    const char *registry, *encoding;
    unsigned code;
    char32_t c;
  } cases[] = {
      {"GB2312.1980", "0", 0x3021, U'啊'},  // 94 x 94 codes in GL
      {"GB2312.1980", "1", 0xB0A1, U'啊'},  // and in GR
      {"Big5", "0", 0xA440, U'一'},
      {"JISX0208.1983", "0", 0x3021, U'亜'},
      {"KSC5601.1987", "0", 0x3021, U'가'},
      {"ISO8859", "2", 0xB1, U'ą'},
      {"ISO8859", "1", 0xE9, U'é'},
      {"KOI8", "R", 0xC1, U'а'},
      {"ISO10646", "1", 0x4E00, U'一'},
  };
  for (const auto& c : cases) {
    Tempdir dir;
    const std::string props = std::string("CHARSET_REGISTRY \"") + c.registry +
                              "\"\nCHARSET_ENCODING \"" + c.encoding + "\"\n";
    Spill(dir / "f.bdf", Bdffont({Bdfglyph(c.code, 8, "8 2 0 0", "FF\n81\n")}, props));
    Sourcefont font;
    std::string error;
    ASSERT_TRUE(Readsource(dir / "f.bdf", {}, font, error)) << c.registry << ": " << error;
    ASSERT_EQ(font.glyphs.size(), 1u) << c.registry;
    EXPECT_EQ(font.glyphs.count(c.c), 1u) << c.registry << "-" << c.encoding;
  }
  Tempdir dir;
  Spill(dir / "f.bdf", Bdffont({Bdfglyph(0x41, 8, "8 2 0 0", "FF\n81\n")},
                               "CHARSET_REGISTRY \"NOSUCH\"\nCHARSET_ENCODING \"7\"\n"));
  Sourcefont font;
  std::string error;
  EXPECT_FALSE(Readsource(dir / "f.bdf", {}, font, error));
  EXPECT_EQ(error, dir / "f.bdf" + ": the font's codes are NOSUCH-7, which the C library cannot convert");
}

TEST(Sourcefont, LegacyCodesOfOneCharacterOnly) {
  Decoder d;
  ASSERT_TRUE(Newdecoder("EUC-CN", 0x8080, d));
  EXPECT_EQ(Tounicode(d, 0x3021), U'啊');
  EXPECT_EQ(Tounicode(d, 0x2121), U'\u3000');
  EXPECT_EQ(Tounicode(d, 0x7F7F), 0u) << "no character there";
  Freedecoder(d);
  ASSERT_TRUE(Newdecoder("BIG5", 0, d));
  EXPECT_EQ(Tounicode(d, 0x41), U'A');
  EXPECT_EQ(Tounicode(d, 0xA4), 0u) << "half a character";
  Freedecoder(d);
  EXPECT_FALSE(Newdecoder("NO-SUCH-CHARSET", 0, d));
}

// A TrueType font made here: glyph 1 a box 800 units high and 800 wide in an em of 1000, and
// one cmap (platform 3, the encoding given) that maps code to it.
std::string Truetype(uint16_t encoding, uint16_t code) {
  const auto be = [](std::string& s, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>(i < 4 ? v >> (8 * i) & 0xFF : 0);
  };
  std::string head, hhea, maxp, hmtx, loca, glyf, cmap;
  be(head, 0x00010000, 4), be(head, 0x00010000, 4), be(head, 0, 4), be(head, 0x5F0F3CF5, 4);
  be(head, 0x000B, 2), be(head, 1000, 2), be(head, 0, 16);
  be(head, 100, 2), be(head, 0, 2), be(head, 900, 2), be(head, 800, 2);  // bounding box
  be(head, 0, 2), be(head, 8, 2), be(head, 2, 2), be(head, 0, 2), be(head, 0, 2);
  be(hhea, 0x00010000, 4), be(hhea, 800, 2), be(hhea, 0x10000 - 200, 2), be(hhea, 0, 2);
  be(hhea, 1000, 2), be(hhea, 0, 2), be(hhea, 0, 2), be(hhea, 1000, 2), be(hhea, 1, 2);
  be(hhea, 0, 2), be(hhea, 0, 2), be(hhea, 0, 8), be(hhea, 0, 2), be(hhea, 2, 2);
  be(maxp, 0x00010000, 4), be(maxp, 2, 2), be(maxp, 4, 2), be(maxp, 1, 2), be(maxp, 0, 4);
  be(maxp, 2, 2), be(maxp, 0, 16);
  be(hmtx, 500, 2), be(hmtx, 0, 2), be(hmtx, 1000, 2), be(hmtx, 100, 2);
  // The box: one contour of four points on the curve, coordinates as 16-bit steps.
  be(glyf, 1, 2), be(glyf, 100, 2), be(glyf, 0, 2), be(glyf, 900, 2), be(glyf, 800, 2);
  be(glyf, 3, 2), be(glyf, 0, 2), glyf += std::string(4, '\x01');
  for (int x : {100, 0, 800, 0}) be(glyf, static_cast<uint16_t>(x), 2);
  for (int y : {0, 800, 0, -800}) be(glyf, static_cast<uint16_t>(y), 2);
  be(loca, 0, 2), be(loca, 0, 2), be(loca, glyf.size() / 2, 2);
  // Format 4, two segments: code alone, then the closing 0xFFFF.
  be(cmap, 0, 2), be(cmap, 1, 2), be(cmap, 3, 2), be(cmap, encoding, 2), be(cmap, 12, 4);
  be(cmap, 4, 2), be(cmap, 32, 2), be(cmap, 0, 2), be(cmap, 4, 2), be(cmap, 4, 2), be(cmap, 1, 2);
  be(cmap, 0, 2);
  be(cmap, code, 2), be(cmap, 0xFFFF, 2), be(cmap, 0, 2), be(cmap, code, 2), be(cmap, 0xFFFF, 2);
  be(cmap, (1 - code) & 0xFFFF, 2), be(cmap, 1, 2), be(cmap, 0, 2), be(cmap, 0, 2);
  const std::pair<const char*, std::string*> tables[] = {
      {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
      {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}};
  std::string font, body;
  be(font, 0x00010000, 4), be(font, 7, 2), be(font, 64, 2), be(font, 2, 2), be(font, 48, 2);
  const std::size_t start = 12 + 16 * std::size(tables);
  for (const auto& [tag, table] : tables) {
    font += tag;
    be(font, 0, 4), be(font, start + body.size(), 4), be(font, table->size(), 4);
    body += *table + std::string((4 - table->size() % 4) % 4, '\0');
  }
  return font + body;
}

// A TrueType font with only a legacy charmap: its codes are that code page's characters.
TEST(Sourcefont, LegacyTruetypeCmapsAreConverted) {
  const struct {
    uint16_t encoding, code;
    char32_t c;
  } cases[] = {
      {1, 0x554A, U'啊'},  // Unicode
      {3, 0xB0A1, U'啊'},  // PRC
      {4, 0xA440, U'一'},  // Big5
      {2, 0x889F, U'亜'},  // Shift JIS
      {5, 0xB0A1, U'가'},  // Wansung
  };
  for (const auto& c : cases) {
    Tempdir dir;
    Spill(dir / "f.ttf", Truetype(c.encoding, c.code));
    Sourcefont font;
    std::string error;
    ASSERT_TRUE(Readsource(dir / "f.ttf", {}, font, error)) << c.encoding << ": " << error;
    ASSERT_EQ(font.glyphs.size(), 1u) << c.encoding;
    ASSERT_EQ(font.glyphs.count(c.c), 1u) << c.encoding;
    const Sourceglyph& g = font.glyphs.at(c.c);
    // 16 pixels an em: the box 12.8 high from the baseline, 1.6 to 14.4 across.
    EXPECT_EQ(g.width, 16) << c.encoding;
    EXPECT_EQ(g.above, 13) << c.encoding;
    EXPECT_EQ(g.below, 0) << c.encoding;
    // Ink from column 2 to column 13 or 14 in every row: the rasteriser's half-grey edges.
    std::istringstream rows(Rows(g));
    for (std::string row; std::getline(rows, row);)
      EXPECT_TRUE(row == "..############.." || row == "..#############.") << Rows(g);
  }
}

TEST(Sourcefont, FilesThatAreNoFontsAreNamed) {
  Tempdir dir;
  Spill(dir / "text.ttf", "hello\n");
  Spill(dir / "empty.otf", "");
  Spill(dir / "png.bdf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  std::filesystem::create_directory(dir / "adir");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string name, message;
  } cases[] = {
      {"text.ttf", ": not a font file (neither .hex nor a format FreeType reads: BDF, PCF, "
                   "TrueType, OpenType)"},
      {"png.bdf", ": not a font file (neither .hex nor a format FreeType reads: BDF, PCF, "
                  "TrueType, OpenType)"},
      {"empty.otf", ": is empty, not a font file"},
      {"adir", ": is a directory"},
      {"fifo", ": is not a regular file"},
      {"none.hex", ": cannot open: No such file or directory"},
  };
  for (const auto& c : cases) {
    Sourcefont font;
    std::string error;
    EXPECT_FALSE(Readsource(dir / c.name, {}, font, error)) << c.name;
    EXPECT_EQ(error, dir / c.name + c.message);
  }
}

// The first n bytes of a file, as a new file.
void Cutcopy(const std::string& from, const std::string& to, std::size_t n) {
  const std::string bytes = Slurp(from);
  Spill(to, bytes.substr(0, n));
}

// Fonts cut short or with tables past their end are named damaged, however much of them is
// left (a TrueType font cut anywhere once gave a set of blank glyphs and exit 0).
TEST(Sourcefont, DamagedOrCutShortFontsAreNamed) {
  Tempdir dir;
  int checked = 0;
  for (const std::string font : {"/usr/share/fonts/truetype/unifont/unifont_sample.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    if (access(font.c_str(), R_OK) != 0) continue;
    ++checked;
    const std::size_t size = std::filesystem::file_size(font);
    for (int percent : {30, 60, 90, 99}) {
      Cutcopy(font, dir / "cut.ttf", size * percent / 100);
      Sourcefont f;
      std::string error;
      const std::unordered_set<char32_t> wanted{U'A', U'B', U'一'};
      EXPECT_FALSE(Readsource(dir / "cut.ttf", Sourceoptions{16, 0, &wanted}, f, error)) << font << percent;
      // A table past the end, or FreeType's own word where it cannot open the rest.
      EXPECT_EQ(error.rfind(dir / "cut.ttf: damaged or cut short: ", 0), 0u) << error;
    }
  }
  // A collection whose first table lies at 0xFFFFFFFF.
  const std::string ttc = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  if (access(ttc.c_str(), R_OK) == 0) {
    ++checked;
    std::string bytes = Slurp(ttc);
    const auto get32 = [&](std::size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
             static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
             static_cast<uint8_t>(bytes[at + 3]);
    };
    const std::size_t dir0 = get32(12);
    bytes.replace(dir0 + 12 + 8, 4, "\xFF\xFF\xFF\xFF");
    const std::string tag = bytes.substr(dir0 + 12, 4);
    Spill(dir / "far.ttc", bytes);
    Sourcefont f;
    std::string error;
    EXPECT_FALSE(Readsource(dir / "far.ttc", {}, f, error));
    EXPECT_EQ(error, dir / "far.ttc: damaged or cut short: its " + tag + " table reaches past the end of the file");
    Cutcopy(ttc, dir / "cut.ttc", 5000);
    EXPECT_FALSE(Readsource(dir / "cut.ttc", {}, f, error));
    EXPECT_EQ(error.rfind(dir / "cut.ttc: damaged or cut short: ", 0), 0u) << error;
  }
  if (checked == 0) GTEST_SKIP() << "needs fonts-unifont, fonts-dejavu-core or fonts-wqy-zenhei";
}

// A bitmap font whose glyphs are all blank prints nothing: named damaged; one blank glyph
// among others (a space, an empty box) is taken as it is.
TEST(Sourcefont, AFontOfBlankGlyphsIsDamaged) {
  Tempdir dir;
  Spill(dir / "blank.bdf", Bdffont({Bdfglyph(U'A', 8, "8 2 0 0", "00\n00\n"),
                                    Bdfglyph(U'B', 8, "8 2 0 0", "00\n00\n"),
                                    Bdfglyph(U' ', 8, "8 2 0 0", "00\n00\n")}));
  Spill(dir / "some.bdf", Bdffont({Bdfglyph(U'A', 8, "8 2 0 0", "00\n00\n"),
                                   Bdfglyph(U'B', 8, "8 2 0 0", "FF\n81\n")}));
  Sourcefont font;
  std::string error;
  EXPECT_FALSE(Readsource(dir / "blank.bdf", {}, font, error));
  EXPECT_EQ(error, dir / "blank.bdf: damaged or cut short: every glyph of it renders blank");
  Sourcefont some;
  EXPECT_TRUE(Readsource(dir / "some.bdf", {}, some, error)) << error;
  // Only spaces wanted: nothing that should show.
  const std::unordered_set<char32_t> spaces{U' '};
  Sourcefont space;
  EXPECT_TRUE(Readsource(dir / "blank.bdf", Sourceoptions{16, 0, &spaces}, space, error)) << error;
}

// The PCF with zeros before its bitmaps table, which moves to offset far (the tables after it
// moving as far), as a new file.
void Farbitmaps(const std::string& pcf, const std::string& to, uint32_t far) {
  std::string b = Slurp(pcf);
  const auto get = [&](std::size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(b[at + k]);
    return v;
  };
  const auto put = [&](std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> 8 * k);
  };
  uint32_t at = 0;
  for (uint32_t i = 0, tables = get(4); i < tables; ++i)
    if (get(8 + 16 * i) == 1u << 3) at = get(8 + 16 * i + 12);  // PCF_BITMAPS
  ASSERT_GT(at, 0u);
  const uint32_t pad = far - at;
  for (uint32_t i = 0, tables = get(4); i < tables; ++i)
    if (get(8 + 16 * i + 12) >= at) put(8 + 16 * i + 12, get(8 + 16 * i + 12) + pad);
  b.insert(at, pad, '\0');
  Spill(to, b);
}

// PCF cut short, gzipped or not, named damaged (once "not a font file"); a .pcf.gz whose
// bitmaps lie far into the stream is inflated once and reads as the PCF does (it once took a
// minute for bitmaps 300 MiB in).
TEST(Sourcefont, CompressedAndCutPcf) {
  if (std::system("command -v bdftopcf >/dev/null") != 0) GTEST_SKIP() << "needs bdftopcf (xfonts-utils)";
  Tempdir dir;
  Spill(dir / "f.bdf", Bdffont({Bdfglyph(U'A', 7, "5 7 1 0", "20\n50\n88\nF8\n88\n88\n88\n"),
                                Bdfglyph(U'B', 7, "5 2 0 0", "F8\n88\n")},
                               "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"));
  ASSERT_TRUE(Shell("cd '" + dir.path() + "' && bdftopcf -o f.pcf f.bdf && gzip -kn f.pcf"));
  Farbitmaps(dir / "f.pcf", dir / "far.pcf", 64u << 20);
  ASSERT_TRUE(Shell("cd '" + dir.path() + "' && gzip -n -1 far.pcf"));
  Sourcefont want, far;
  std::string error;
  ASSERT_TRUE(Readsource(dir / "f.pcf", {}, want, error)) << error;
  ASSERT_TRUE(Readsource(dir / "far.pcf.gz", {}, far, error)) << error;
  EXPECT_EQ(Rows(far.glyphs.at(U'A')), Rows(want.glyphs.at(U'A')));
  EXPECT_EQ(Rows(far.glyphs.at(U'B')), Rows(want.glyphs.at(U'B')));
  const std::size_t pcf = std::filesystem::file_size(dir / "f.pcf"),
                    gz = std::filesystem::file_size(dir / "f.pcf.gz");
  Cutcopy(dir / "f.pcf", dir / "cut.pcf", pcf / 2);
  Cutcopy(dir / "f.pcf.gz", dir / "cut.pcf.gz", gz / 2);
  Sourcefont f;
  EXPECT_FALSE(Readsource(dir / "cut.pcf", {}, f, error));
  EXPECT_EQ(error.rfind(dir / "cut.pcf: damaged or cut short: ", 0), 0u) << error;
  EXPECT_FALSE(Readsource(dir / "cut.pcf.gz", {}, f, error));
  EXPECT_EQ(error, dir / "cut.pcf.gz: damaged or cut short: the stream ends early");
}

// Inflating stops where the stream passes the cap, whatever its trailer says of its size.
TEST(Sourcefont, InflatingStopsAtTheCap) {
  Tempdir dir;
  ASSERT_TRUE(Shell("head -c 3000000 /dev/zero | gzip -n >'" + dir / "z.gz" + "'"));
  for (const bool forged : {false, true}) {
    std::string bytes = Slurp(dir / "z.gz");
    if (forged) bytes.replace(bytes.size() - 4, 4, std::string("\x10\0\0\0", 4));  // 16 bytes
    std::string error;
    EXPECT_FALSE(Inflate(bytes, 1 << 20, "z.gz", error)) << forged;
    EXPECT_EQ(error, "z.gz: larger than 1 MiB inflated") << forged;
  }
  std::string bytes = Slurp(dir / "z.gz"), error;
  ASSERT_TRUE(Inflate(bytes, 4 << 20, "z.gz", error)) << error;
  EXPECT_EQ(bytes, std::string(3000000, '\0'));
  bytes = std::string("\x1F\x8B junk that is no deflate stream\0\0\0\0", 38);
  EXPECT_FALSE(Inflate(bytes, 4 << 20, "j.gz", error));
  EXPECT_EQ(error.rfind("j.gz: damaged or cut short: ", 0), 0u) << error;
}

// An outline font of a Debian package, rendered at two sizes, and its face with bitmap
// strikes; the wanted characters only.
TEST(Sourcefont, OutlineFontFromDebian) {
  const std::string ttc = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  if (access(ttc.c_str(), R_OK) != 0) GTEST_SKIP() << ttc << " missing: install fonts-wqy-zenhei";
  const std::unordered_set<char32_t> wanted{U'm', U'田', U'1', U'元', U' '};
  for (int face : {0, 2}) {
    for (int size : {12, 16}) {
      Sourcefont font;
      std::string error;
      ASSERT_TRUE(Readsource(ttc, Sourceoptions{size, face, &wanted}, font, error)) << error;
      EXPECT_EQ(font.glyphs.size(), wanted.size());
      EXPECT_EQ(font.size, size);
      const Sourceglyph& tian = font.glyphs.at(U'田');
      EXPECT_EQ(tian.width, size) << "an em wide";
      EXPECT_LE(tian.above, size) << face << " " << size;
      EXPECT_GT(tian.above, size / 2) << face << " " << size;
      EXPECT_NE(Rows(tian).find('#'), std::string::npos);
      EXPECT_LT(font.glyphs.at(U'm').width, size);
      EXPECT_EQ(Rows(font.glyphs.at(U' ')).find('#'), std::string::npos);
    }
  }
  Sourcefont font;
  std::string error;
  EXPECT_FALSE(Readsource(ttc, Sourceoptions{16, 3, &wanted}, font, error));
  EXPECT_EQ(error, ttc + ": has 3 faces; --face 3 is not one of them");
}

// A bitmap font of a Debian package: its strike nearest the size asked for.
TEST(Sourcefont, PcfFontFromDebian) {
  const std::string pcf = "/usr/share/fonts/X11/misc/wenquanyi_12pt.pcf";
  if (access(pcf.c_str(), R_OK) != 0) GTEST_SKIP() << pcf << " missing: install xfonts-wqy";
  const std::unordered_set<char32_t> wanted{U'm', U'田', U'日', U'1'};
  Sourcefont font;
  std::string error;
  ASSERT_TRUE(Readsource(pcf, Sourceoptions{40, 0, &wanted}, font, error)) << error;
  EXPECT_EQ(font.glyphs.size(), wanted.size());
  EXPECT_GT(font.size, 10);
  EXPECT_LT(font.size, 20);
}

}  // namespace
