// The laser interpreter's commands, each probed by where one raster dot lands: cursor moves in
// every unit, page sizes and orientation, margins and perforation skip, raster limits, the job
// framing it skips, and printable text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/preview/probe.h"

using namespace std::string_literals;

namespace {

const std::string dot = "\x1B*r1A\x1B*b1W\x80\x1B*rB";  // one dot at the cursor

struct Case {
  std::string stream;
  std::vector<Box> sheets;  // the ink of each sheet put out
  int width = 2550, height = 3300, dpi = 300;
  const char* paper = "letter";
};

void Check(const Case& c) {
  SCOPED_TRACE(testing::PrintToString(c.stream));
  const Rendered r = Renderstream(c.stream, {.kind = Streamkind::laser, .paper = Findpaper(c.paper)});
  EXPECT_EQ(r.result.error, "");
  ASSERT_EQ(r.pages.size(), c.sheets.size());
  for (size_t i = 0; i < c.sheets.size(); ++i) {
    const Page& page = r.pages[i];
    EXPECT_EQ(page.width, c.width);
    EXPECT_EQ(page.height, c.height);
    EXPECT_EQ(page.xdpi, c.dpi);
    EXPECT_EQ(page.ydpi, c.dpi);
    const Box got = Inkbox(page);
    EXPECT_EQ(got, c.sheets[i]) << "sheet " << i + 1 << ": " << Showbox(got);
  }
}

// The logical page begins 1/4 in from the left edge at 300 dpi (75 pixels); the cursor starts
// at the top margin, 1/2 in (150).
TEST(Pcl, CursorMovesInEveryUnit) {
  const std::string hires = "\x1B*t300R";
  const Case cases[] = {
      {hires + dot, {Block(75, 150, 1, 1)}},
      {dot, {Block(75, 150, 4, 4)}},                                        // 75 dpi
      {hires + "\x1B&a720H\x1B&a720V" + dot, {Block(375, 450, 1, 1)}},       // decipoints
      {hires + "\x1B*p300x300Y" + dot, {Block(375, 450, 1, 1)}},            // dots, chained
      {hires + "\x1B*p300X\x1B*p-100X\x1B*p+20Y" + dot, {Block(275, 170, 1, 1)}},  // relative
      {hires + "\x1B&u600D\x1B*p600X" + dot, {Block(375, 150, 1, 1)}},       // 600 units an inch
      {hires + "\x1B&a2.5C\x1B&a2R" + dot, {Block(150, 250, 1, 1)}},         // columns, rows
      {hires + "\x1B&k60H\x1B&a1C" + dot, {Block(225, 150, 1, 1)}},          // 1/2 in columns
      {hires + "\x1B&l8D\n" + dot, {Block(75, 187, 1, 1)}},                  // 8 lines an inch
      {hires + "\x1B&l12C\n\n" + dot, {Block(75, 300, 1, 1)}},               // 12/48 in a line
      {hires + "\t\t\b" + dot, {Block(75 + 450, 150, 1, 1)}},                 // tabs of 8 columns
      {hires + "\x1B&a5C\n" + dot, {Block(225, 200, 1, 1)}},                 // LF keeps the column
      {hires + "\x1B&k2G\x1B&a5C\n" + dot, {Block(75, 200, 1, 1)}},          // LF with CR
      {hires + "\x1B&k1G\x1B&a5C\r" + dot, {Block(75, 200, 1, 1)}},          // CR with LF
      {hires + "\x1B*p-500x-500Y" + dot, {Block(75, 0, 1, 1)}},              // held at the edges
      {hires + "\x1B&l0E" + dot, {Block(75, 0, 1, 1)}},                      // top margin zeroed
      // Registration moves the logical page, its margins and the cursor kept.
      {hires + "\x1B&l0e-180u36Z" + dot, {Block(0, 15, 1, 1)}},
      {hires + "\x1B&l72.5u-60Z" + dot, {Block(75 + 30, 150 - 25, 1, 1)}},
      {hires + "\x1B&l2E" + dot, {Block(75, 100, 1, 1)}},                    // top margin 2 lines
      {hires + "\x1B&l2e0O" + dot, {Block(75, 150, 1, 1)}},  // orientation resets the margin
  };
  for (const Case& c : cases) Check(c);
}

TEST(Pcl, RasterResolutionsAndLimits) {
  const Case cases[] = {
      {"\x1B*t600R" + dot, {Block(150, 300, 1, 1)}, 5100, 6600, 600},
      {"\x1B*t200R" + dot, {Block(150, 300, 3, 3)}, 5100, 6600, 600},
      {"\x1B*t100R" + dot, {Block(75, 150, 3, 3)}},
      {"\x1B*t150R" + dot, {Block(75, 150, 2, 2)}},
      // Width in dots: the row's second dot is dropped. Height: the second row is.
      {"\x1B*t300R\x1B*r1S\x1B*r1A\x1B*b1W\xC0", {Block(75, 150, 1, 1)}},
      {"\x1B*t300R\x1B*r1T\x1B*r1A\x1B*b1W\x80\x1B*b1W\x80", {Block(75, 150, 1, 1)}},
      {"\x1B*t300R\x1B*r1A\x1B*b1W\x80\x1B*b3Y\x1B*b1W\x80", {{75, 150, 1, 5, 2}}},
      // A row outside raster graphics starts them at the left edge, not the cursor.
      {"\x1B*t300R\x1B&a10C\x1B*b1W\x80", {Block(75, 150, 1, 1)}},
      {"\x1B*t300R\x1B&a10C\x1B*r0A\x1B*b1W\x80", {Block(75, 150, 1, 1)}},
      {"\x1B*t300R\x1B&a10C\x1B*r3A\x1B*b1W\x80", {Block(375, 150, 1, 1)}},
      // A row reaching past the logical page: its dots up to the edge, 30 of 64.
      {"\x1B*t300R\x1B&a79C\x1B*r1A\x1B*b8W\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", {Block(75 + 2370, 150, 30, 1)}},
      {"\x1B*t300R\x1B*p-3X\x1B*r1A\x1B*b1W\x1F", {Block(78, 150, 5, 1)}},  // held at the edge
      // Delta rows: a row of no data repeats the seed row; a zero row clears it.
      {"\x1B*t300R\x1B*r1A\x1B*b3M\x1B*b2W\x00\x80\x1B*b0W"s, {{75, 150, 1, 2, 2}}},
      {"\x1B*t300R\x1B*r1A\x1B*b3m2W\x00\x80\x1B*b1Y\x1B*b0W"s, {Block(75, 150, 1, 1)}},
      // A reset leaves no seed row behind: the second page's delta row changes byte 1 only.
      {"\x1B*t300R\x1B*b1W\x80\x1B" "E\x1B*t300R\x1B*b3m2W\x01\x01"s,
       {Block(75, 150, 1, 1), Block(75 + 15, 150, 1, 1)}},
  };
  for (const Case& c : cases) Check(c);
}

// Page size, orientation, framing, and the commands that leave no mark.
TEST(Pcl, PagesAndFraming) {
  const std::string hires = "\x1B*t300R";
  const Case cases[] = {
      {"\x1B&l26A" + hires + dot, {Block(71, 150, 1, 1)}, 2480, 3508, 300},
      {"\x1B&l3A" + hires + dot, {Block(75, 150, 1, 1)}, 2550, 4200, 300},
      {"\x1B&l1A" + hires + dot, {Block(75, 150, 1, 1)}, 2175, 3150, 300},
      {"\x1B&l99A" + hires + dot, {Block(75, 150, 1, 1)}},  // a size not known: the paper stays
      // The stream's size is fed whatever paper was loaded first.
      {"\x1B&l2A" + hires + dot, {Block(75, 150, 1, 1)}, 2550, 3300, 300, "a4"},
      {hires + dot, {Block(71, 150, 1, 1)}, 2480, 3508, 300, "a4"},
      // Landscape: the logical page's top at the sheet's left edge, its left at the bottom.
      {"\x1B&l1O" + hires + dot, {Block(150, 3300 - 60 - 1, 1, 1)}},
      {"\x1B&l2O" + hires + dot, {Block(2550 - 75 - 1, 3300 - 150 - 1, 1, 1)}},
      {"\x1B&l3O" + hires + dot, {Block(2550 - 150 - 1, 60, 1, 1)}},
      {"\x1B%-12345X@PJL JOB NAME=\"x\"\r\n\r\n@PJL ENTER LANGUAGE=PCL\n\x1B" "E" + hires + dot +
           "\x1B" "E\x1B%-12345X@PJL EOJ\r\n",
       {Block(75, 150, 1, 1)}},
      {"\x1B" "E\x1B&l3X\x1B&l1h0s1G\x1B(8U\x1B(s0p10h12v0s0b3T\x1B)s3W\x01\x02\x03\x1B(f2W\x1B@\x0E\x0F" + hires + dot,
       {Block(75, 150, 1, 1)}},
      {hires + dot + "\f" + dot, {Block(75, 150, 1, 1), Block(75, 150, 1, 1)}},
      {hires + dot + "\x1B" "E\x1B" "E" + dot, {Block(75, 150, 1, 1), Block(75, 150, 4, 4)}},
      {"\f\f", {Box{}, Box{}}},  // a form feed puts out the sheet, blank or not
      {"\x1B*r3F" + hires + dot, {Block(75, 150, 1, 1)}},
  };
  for (const Case& c : cases) Check(c);
  // Rasters along the sheet on a landscape page are not drawn so: the preview says.
  const Rendered r = Renderstream("\x1B&l1O\x1B*r3F" + dot, {.kind = Streamkind::laser});
  EXPECT_EQ(r.result.warning,
            "offset 5: ESC * r F: rasters are drawn in the page's orientation, not along the sheet");
}

// Perforation skip: the text area is 60 lines from the top margin on letter paper; a line
// feed past it starts a new page when the page holds ink. Off, the page runs to its edge. A
// raster row moves the cursor a dot down, so 60 lines after one are past the area.
TEST(Pcl, TextLengthAndPerforationSkip) {
  const std::string hires = "\x1B*t300R";
  const std::string lines59(59, '\n'), lines60(60, '\n'), lines61(61, '\n');
  const Case cases[] = {
      {hires + dot + lines59 + dot, {{75, 150, 1, 2952, 2}}},
      {hires + dot + lines60 + dot, {Block(75, 150, 1, 1), Block(75, 150, 1, 1)}},
      {hires + lines61 + dot, {Block(75, 150, 1, 1)}},  // nothing on the page to put out
      {hires + "\x1B&l0L" + dot + lines61 + dot, {{75, 150, 1, 3052, 2}}},
      {hires + "\x1B&l4F" + dot + "\n\n\n\n" + dot, {Block(75, 150, 1, 1), Block(75, 150, 1, 1)}},
      {hires + "\x1B&l4F" + dot + "\n\n\n" + dot, {{75, 150, 1, 152, 2}}},
  };
  for (const Case& c : cases) Check(c);
}

// A raster moved far below the page, by many rows of zeros: the sums stay in range, a row
// goes to the top of a new cut sheet, and on fanfold every page passed goes out. The rows moved
// take the cursor to pixel row 2^31 - 2 at 75 dpi, where a row 4 pixels high once overflowed.
TEST(Pcl, RasterFarBelowThePage) {
  std::string far = "\x1B*r1A";
  for (int i = 0; i < 16384; ++i) far += "\x1B*b32767Y";
  far += "\x1B*b16346Y";
  const std::string row = "\x1B*b4W\xFF\xFF\xFF\xFF";
  const Case cases[] = {
      {far + row, {Box{}, Block(75, 150, 128, 4)}},
      {far + "\x1B*rBA", {Box{}}},  // text there is off the sheet
      // Fanfold: the rows go on across the perforations, two pages down.
      {"\x1B*t300R" + dot + "\x1B*b7000Y" + dot, {Block(75, 150, 1, 1), Box{}, Block(75, 551, 1, 1)},
       2550, 3300, 300, "fanfold"},
  };
  for (const Case& c : cases) Check(c);
  const Rendered r =
      Renderstream(far + row, {.kind = Streamkind::laser, .paper = Findpaper("fanfold"), .maxpages = 4});
  EXPECT_EQ(r.result.error, "offset " + std::to_string(far.size()) + ": past the page limit of 4");
  ASSERT_EQ(r.pages.size(), 4u);
  for (const Page& page : r.pages) EXPECT_EQ(Inkbox(page), Box{});
}

// Delta rows repeating a seed row of 32,767 bytes draw what a row of its first 80 bytes draws
// (600 dots of 4 pixels reach the printable width; two more are cut), sheet for sheet.
TEST(Pcl, DeltaRowsAfterALongSeedRow) {
  std::string seed(32767, '\0');
  for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<char>(i * 37 + 11);
  std::string delta = "\x1B*b0M\x1B*b32767W" + seed + "\x1B*b3M", whole;
  for (int i = 0; i < 20000; ++i) delta += "\x1B*b0W";
  for (int i = 0; i <= 20000; ++i) whole += "\x1B*b80W" + seed.substr(0, 80);
  const Rendered a = Renderstream(delta, {.kind = Streamkind::laser});
  const Rendered b = Renderstream(whole, {.kind = Streamkind::laser});
  EXPECT_EQ(a.result.error, "");
  EXPECT_EQ(a.result.warning, "offset 5: ESC * b W: ink past the printable width is cut");
  EXPECT_EQ(b.result.warning, "offset 0: ESC * b W: ink past the printable width is cut");
  ASSERT_EQ(a.pages.size(), 26u);
  ASSERT_EQ(b.pages.size(), a.pages.size());
  for (size_t i = 0; i < a.pages.size(); ++i) EXPECT_TRUE(a.pages[i].bits == b.pages[i].bits) << "sheet " << i + 1;
}

// Ink past the printable width is reported from the row's last ink, wherever the row ends:
// the first dot past the edge is cut, the last one before it is not, and neither are zeros
// after the ink, dots past the raster width, or rows that repeat a seed row without it.
TEST(Pcl, InkCutAtTheEdgeOfLongRows) {
  const auto row = [](int bytes, int at, uint8_t b) {
    std::string data(static_cast<size_t>(bytes), '\0');
    data[static_cast<size_t>(at)] = static_cast<char>(b);
    return "\x1B*b" + std::to_string(bytes) + "W" + data;
  };
  const std::string hires = "\x1B*t300R\x1B*r1A";  // 2400 dots reach the edge
  const std::string deltas = "\x1B*b3M\x1B*b0W\x1B*b0W";
  struct Warncase {
    std::string stream;
    long cutat;  // the offset of the row warned about, -1 for none
  } cases[] = {
      {hires + row(32767, 299, 0x01) + deltas, -1},
      {hires + row(32767, 300, 0x80), 12},
      {hires + row(32767, 32766, 0x01), 12},
      {"\x1B*t300R\x1B*r2400S\x1B*r1A" + row(32767, 300, 0x80), -1},
      {"\x1B*r1A" + row(32767, 74, 0x01), -1},  // 75 dpi: 600 dots
      {"\x1B*r1A" + row(32767, 75, 0x80), 5},
      // A delta row that puts ink at the end of a clean seed row: byte 32766 (31 + 255 x 128
      // + 95 from where the last change ended).
      {hires + row(32767, 0, 0x80) + "\x1B*b3M\x1B*b131W\x1F" + std::string(128, '\xFF') + "\x5F\x01" +
           "\x1B*b0W",
       static_cast<long>(hires.size() + row(32767, 0, 0x80).size() + 5)},
  };
  for (const Warncase& c : cases) {
    SCOPED_TRACE(c.stream.substr(0, 40));
    const Rendered r = Renderstream(c.stream, {.kind = Streamkind::laser});
    EXPECT_EQ(r.result.error, "");
    EXPECT_EQ(r.result.warning,
              c.cutat < 0 ? "" : "offset " + std::to_string(c.cutat) + ": ESC * b W: ink past the printable width is cut");
  }
}

// PJL takes its words in either case; a language other than PCL is refused by name.
TEST(Pcl, PjlLanguages) {
  const std::string uel = "\x1B%-12345X";
  struct Pjlcase {
    std::string line;
    std::string error;  // after "offset 9: "
  } cases[] = {
      {"@PJL ENTER LANGUAGE = PCL", ""},
      {"@PJL enter language = pcl", ""},
      {"@PJL Enter Language=PCL\r", ""},
      {"@PJL SET RESOLUTION = 300", ""},
      {"@PJL enter language = postscript", "@PJL ENTER LANGUAGE = POSTSCRIPT: only PCL is previewed"},
      {"@PJL ENTER LANGUAGE=PCLXL", "@PJL ENTER LANGUAGE = PCLXL: only PCL is previewed"},
      {"@PJL ENTER LANGUAGE = PDF", "@PJL ENTER LANGUAGE = PDF: only PCL is previewed"},
      {"@PJL ENTER", "@PJL ENTER: names no language (LANGUAGE = NAME)"},
      {"@PJL ENTER LANGUAGE", "@PJL ENTER: names no language (LANGUAGE = NAME)"},
  };
  for (const Pjlcase& c : cases) {
    SCOPED_TRACE(c.line);
    const Rendered r = Renderstream(uel + c.line + "\n" + dot, {.kind = Streamkind::laser});
    EXPECT_EQ(r.result.error, c.error.empty() ? "" : "offset 9: " + c.error);
    if (c.error.empty()) {
      ASSERT_EQ(r.pages.size(), 1u);
      EXPECT_EQ(Inkbox(r.pages[0]), Block(75, 150, 4, 4));
    }
  }
}

// Printable text: a glyph inside its cell of 1/10 x 1/6 in at the cursor, the cursor a
// column on; a space inks nothing; a byte the font lacks is a box filling 5 x 7 of the 6 x 12
// grid.
TEST(Pcl, TextInItsCell) {
  struct Textcase {
    std::string stream;
    int cellx, celly;  // the cell's top-left pixel
    std::string glyph;
  } cases[] = {
      {"A", 75, 150, "A"},
      {" A", 105, 150, "A"},
      {"\x1B&a3C\x1B&a1R_", 165, 200, "_"},
      {"\xE9", 75, 150, "box"},
  };
  for (const Textcase& c : cases) {
    SCOPED_TRACE(c.stream);
    const Rendered r = Renderstream(c.stream, {.kind = Streamkind::laser});
    EXPECT_EQ(r.result.error, "");
    ASSERT_EQ(r.pages.size(), 1u);
    const Box b = Inkbox(r.pages[0]);
    EXPECT_GE(b.x, c.cellx);
    EXPECT_GE(b.y, c.celly);
    EXPECT_LE(b.x + b.w, c.cellx + 30);
    EXPECT_LE(b.y + b.h, c.celly + 50);
    // The box: 5 grid columns of 5 pixels, 7 rows of 4 or 5 (a 50-pixel cell in 12 rows).
    // Its top and bottom rows 25 x 4, its sides 5 wide down the 21 rows between.
    if (c.glyph == "box") {
      EXPECT_EQ(b, (Box{75, 154, 25, 29, 25 * 4 * 2 + 2 * 5 * 21}));
    }
  }
  // Text past the logical page's right edge is cut, with a warning.
  const Rendered r = Renderstream("\x1B&a79C" "AB", {.kind = Streamkind::laser});
  EXPECT_EQ(r.result.warning, "offset 7: text: ink past the printable width is cut");
}

}  // namespace
