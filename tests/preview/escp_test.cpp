// The dot-matrix interpreter's commands, each probed by where its dots land: every bit-image
// density and pin spacing, line spacing and feeds in both families' units, positioning,
// resets, text, and fanfold paper running across its perforations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/preview/probe.h"

using namespace std::string_literals;

namespace {

struct Case {
  std::string stream;
  std::vector<Box> sheets;  // the ink of each sheet put out
  int pins = 0;
  int xdpi = 360;
  const char* paper = "letter";
  int ydpi = 360;
};

void Check(const Case& c) {
  SCOPED_TRACE(testing::PrintToString(c.stream));
  const Rendered r =
      Renderstream(c.stream, {.kind = Streamkind::dots, .paper = Findpaper(c.paper), .pins = c.pins});
  EXPECT_EQ(r.result.error, "");
  ASSERT_EQ(r.pages.size(), c.sheets.size());
  for (size_t i = 0; i < c.sheets.size(); ++i) {
    EXPECT_EQ(r.pages[i].xdpi, c.xdpi);
    EXPECT_EQ(r.pages[i].ydpi, c.ydpi);
    EXPECT_EQ(Inkbox(r.pages[i]), c.sheets[i]) << "sheet " << i + 1;
  }
}

// The left margin is 1/4 in, the top 1/2 in: (90, 180) at 360 dpi, 180 across at 720. A dot
// is as wide as its column and as high as its pin's row.
TEST(Escp, EveryDensityAndPinSpacing) {
  const Case cases[] = {
      {"\x1BK\x01\x00\x80"s, {Block(90, 180, 6, 5)}},
      {"\x1BL\x01\x00\x80"s, {Block(90, 180, 3, 5)}},
      {"\x1BY\x01\x00\x80"s, {Block(90, 180, 3, 5)}},
      {"\x1BZ\x01\x00\x80"s, {Block(180, 180, 3, 5)}, 0, 720},
      {"\x1B*\x00\x01\x00\x01"s, {Block(90, 180 + 7 * 5, 6, 5)}},  // bit 0: the eighth pin
      {"\x1B*\x01\x01\x00\x80"s, {Block(90, 180, 3, 5)}},
      {"\x1B*\x02\x01\x00\x80"s, {Block(90, 180, 3, 5)}},
      {"\x1B*\x03\x01\x00\x80"s, {Block(180, 180, 3, 5)}, 0, 720},
      {"\x1B*\x04\x01\x00\x80"s, {Block(180, 180, 9, 5)}, 0, 720},
      {"\x1B*\x05\x01\x00\x80"s, {Block(90, 180, 5, 5)}},
      {"\x1B*\x06\x01\x00\x80"s, {Block(90, 180, 4, 5)}},
      {"\x1B*\x07\x01\x00\x80"s, {Block(180, 180, 5, 5)}, 0, 720},
      // 24-dot images: three bytes a column, pins 1/180 in apart; the stream tells 24 pins.
      {"\x1B*\x20\x01\x00\x00\x00\x01"s, {Block(90, 180 + 23 * 2, 6, 2)}},
      {"\x1B*\x21\x01\x00\x00\x80\x00"s, {Block(90, 180 + 8 * 2, 3, 2)}},
      {"\x1B*\x26\x01\x00\x80\x00\x00"s, {Block(90, 180, 4, 2)}},
      {"\x1B*\x27\x02\x00\x80\x00\x00\x80\x00\x00"s, {Block(90, 180, 4, 2)}},
      {"\x1B*\x28\x01\x00\x80\x00\x00"s, {Block(90, 180, 1, 2)}},
      // 48-dot images: six bytes a column, dots 1/360 in apart; the last is bit 0 of the sixth.
      {"\x1B*\x47\x01\x00\x80\x00\x00\x00\x00\x01"s, {Box{90, 180, 2, 48, 4}}},
      {"\x1B*\x48\x01\x00\x00\x80\x00\x00\x00\x00"s, {Block(90, 180 + 8, 1, 1)}},
      {"\x1B*\x49\x02\x00\x00\x00\x00\x00\x00\x00\x80\x00\x00\x00\x00\x00"s, {Block(91, 180, 1, 1)}},
      // 8-dot images on a 24-pin printer: every third pin, 1/60 in.
      {"\x1BK\x01\x00\x01"s, {Block(90, 180 + 7 * 6, 6, 6)}, 24},
      // The ninth pin of ESC ^: bit 7 of a column's second byte.
      {"\x1B^\x00\x01\x00\x00\x80"s, {Block(90, 180 + 8 * 5, 6, 5)}},
      {"\x1B^\x01\x02\x00\x80\x00\x80\x00"s, {Block(90, 180, 6, 5)}},
      // ESC ? gives ESC K the 120 dpi mode; ESC @ gives it back.
      {"\x1B?K\x01\x1BK\x01\x00\x80"s, {Block(90, 180, 3, 5)}},
      {"\x1B?K\x01\x1B@\x1BK\x01\x00\x80"s, {Block(90, 180, 6, 5)}},
      // A band moves the cursor right by its columns.
      {"\x1BL\x02\x00\x00\x00\x1BL\x01\x00\x80"s, {Block(96, 180, 3, 5)}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Escp, SpacingFeedsAndPositions) {
  const std::string dot = "\x1BK\x01\x00\x80"s;  // 6 x 5 pixels at the cursor
  const std::string blank = "\x1BK\x01\x00\x00"s;
  const Case cases[] = {
      {"\n" + dot, {Block(90, 240, 6, 5)}},                          // 1/6 in at the start
      {"\x1B" "0\n" + dot, {Block(90, 225, 6, 5)}},                  // 1/8 in
      {"\x1B" "1\n" + dot, {Block(90, 215, 6, 5)}},                  // 7/72 in
      {"\x1B" "3\x24\n" + dot, {Block(90, 240, 6, 5)}},              // 36/216 in
      {"\x1B" "3\x12\n" + dot, {Block(90, 216, 6, 6)}, 24},          // 18/180 in on 24 pins
      {"\x1B" "A\x0C\n" + dot, {Block(90, 240, 6, 5)}},              // 12/72 in
      {"\x1B" "A\x06\n" + dot, {Block(90, 216, 6, 6)}, 24},          // 6/60 in on 24 pins
      {"\x1B+\x24\n" + dot, {Block(90, 216, 6, 6)}},                 // 36/360 in: 24 pins
      {"\x1B" "2\x1B" "0\x1B" "2\n" + dot, {Block(90, 240, 6, 5)}},
      {blank + "\x1BJ\x24" + dot, {Block(96, 240, 6, 5)}},           // a feed keeps the column
      {blank + "\n" + dot, {Block(90, 240, 6, 5)}},                  // LF returns the carriage
      {blank + "\r" + dot, {Block(90, 180, 6, 5)}},
      {"\x1B$\x3C\x00"s + dot, {Block(450, 180, 6, 5)}},              // 60/60 in from the margin
      {"\x1B$\x3C\x00\x1B\\\xC4\xFF"s + dot, {Block(270, 180, 6, 5)}},  // back 60/120 in
      {"\x1B\\\x78\x00"s + dot, {Block(450, 180, 6, 5)}},             // 120/120 in
      {"\x1Bx\x01\x1B\\\xB4\x00"s + dot, {Block(450, 180, 6, 6)}, 24},  // 180/180 in, LQ
      {"\x1B\\\x00\x80"s + dot, {Block(90, 180, 6, 5)}},              // held at the margin
      {"\t" + dot, {Block(90 + 288, 180, 6, 5)}},                    // 8 columns of 1/10 in
      {"\t\b" + dot, {Block(90 + 252, 180, 6, 5)}},
      {"\x1BU\x01\x1B<\x1B" "8\x1B" "9\a" + dot, {Block(90, 180, 6, 5)}},
      // The left margin in columns of the pitch: where CR returns and ESC $ counts from.
      {"\x1Bl\x05\r" + dot, {Block(90 + 180, 180, 6, 5)}},
      {"\x1BM\x1Bl\x06\r" + dot, {Block(90 + 180, 180, 6, 5)}},           // 6 of 1/12 in
      {"\x1Bl\x05\x1B$\x3C\x00"s + dot, {Block(90 + 180 + 360, 180, 6, 5)}},
      {"\x1Bl\x05\n" + dot, {Block(90 + 180, 240, 6, 5)}},
      // Tab stops: set ones, then every 8 columns again after ESC @; at 15 an inch too.
      {"\x1B" "D\x03\x0A\x00\t\t"s + dot, {Block(90 + 360, 180, 6, 5)}},
      {"\x1B" "D\x03\x00\t\t"s + dot, {Block(90 + 108, 180, 6, 5)}},      // past the last: stays
      {"\x1B" "D\x03\x00\x1B@\t"s + dot, {Block(90 + 288, 180, 6, 5)}},
      {"\x1Bg\t" + dot, {Block(90 + 192, 180, 6, 5)}},
      {"\x11\x1BP" + dot, {Block(90, 180, 6, 5)}},  // DC1 and 10 an inch: no change
      {dot + "\f" + dot, {Block(90, 180, 6, 5), Block(90, 180, 6, 5)}},
  };
  for (const Case& c : cases) Check(c);
}

// On letter paper a band that would reach past the bottom goes whole to a new sheet; on
// fanfold it runs across the perforation. ESC C sets the fanfold's page length.
TEST(Escp, CutSheetsAndFanfold) {
  // ESC J 2256/216 in from the top margin: 4/72 in above the 11 in edge.
  const std::string down = "\x1BJ\xFF\x1BJ\xFF\x1BJ\xFF\x1BJ\xFF\x1BJ\xFF\x1BJ\xFF\x1BJ\xFF\x1BJ\xFF\x1BJ\xD8";
  const std::string band = "\x1BK\x01\x00\xFF"s;  // 8 dots of 1/72 in
  const Case cases[] = {
      {down + band, {Box{}, Block(90, 180, 6, 40)}},
      {down + band, {Block(90, 3960 - 20, 6, 20), Block(90, 0, 6, 20)}, 0, 360, "fanfold"},
      // 3 in pages after the form feed: the band 1/2 in down each.
      {"\x1B" "C\x00\x03"s + band + "\f" + band + "\f" + band,
       {Block(90, 180, 6, 40), Block(90, 180, 6, 40), Block(90, 180, 6, 40)}, 0, 360, "fanfold"},
  };
  for (const Case& c : cases) Check(c);
  // The 3 in pages are 1080 pixels high.
  const Rendered r = Renderstream("\x1B" "C\x00\x03\f\f"s, {.kind = Streamkind::dots, .paper = Findpaper("fanfold")});
  ASSERT_EQ(r.pages.size(), 2u);
  EXPECT_EQ(r.pages[0].height, 3960);
  EXPECT_EQ(r.pages[1].height, 1080);
  // ESC C n counts lines of the spacing in force: 18 lines of 1/6 in.
  const Rendered lines = Renderstream("\x1B" "C\x12\f\f", {.kind = Streamkind::dots, .paper = Findpaper("fanfold")});
  ASSERT_EQ(lines.pages.size(), 2u);
  EXPECT_EQ(lines.pages[1].height, 1080);
}

// Text at 10 characters an inch in the cell at the cursor; past the 8 in line it is cut.
TEST(Escp, Text) {
  const Rendered r = Renderstream("\x1B" "3\x24\nAB", {.kind = Streamkind::dots});
  EXPECT_EQ(r.result.error, "");
  ASSERT_EQ(r.pages.size(), 1u);
  const Box b = Inkbox(r.pages[0]);
  EXPECT_GE(b.x, 90);
  EXPECT_GE(b.y, 240);
  EXPECT_LE(b.x + b.w, 90 + 72);
  EXPECT_LE(b.y + b.h, 240 + 60);
  EXPECT_GT(b.w, 36);  // two cells
  const Rendered cut = Renderstream(std::string(81, 'X'), {.kind = Streamkind::dots});
  EXPECT_EQ(cut.result.warning, "offset 80: text: ink past the printable width is cut");
  // At 15 characters an inch the line holds 120.
  const Rendered fine = Renderstream("\x1Bg" + std::string(120, 'X'), {.kind = Streamkind::dots});
  EXPECT_EQ(fine.result.warning, "");
  const Rendered finecut = Renderstream("\x1Bg" + std::string(121, 'X'), {.kind = Streamkind::dots});
  EXPECT_EQ(finecut.result.warning, "offset 122: text: ink past the printable width is cut");
}

// The 24-pin printers' FS commands and the feeds back up: each probed by where a dot lands.
TEST(Escp, FsCommandsAndReverseFeeds) {
  const std::string dot = "\x1BK\x01\x00\x80"s;        // 6 x 6 pixels on 24 pins
  const std::string col24 = "\x1B*\x27\x01\x00\x80\x00\x00"s;  // 2 x 2
  const Case cases[] = {
      {"\x1C" "3\x24\n" + dot, {Block(90, 216, 6, 6)}},             // 36/360 in, and 24 pins
      {"\x1C" "F\x1C" "3\x48\n" + dot, {Block(90, 252, 6, 6)}},     // forward; 72/360 in
      {"\x1C$\x68\x01"s + col24, {Block(90 + 360, 180, 2, 2)}},      // 360/360 in from the margin
      {"\x1Bl\x05\x1C$\x24\x00"s + col24, {Block(90 + 180 + 36, 180, 2, 2)}},
      {"\x1C" "Z\x02\x00\x80\x00\x00\x80\x00\x00"s, {Block(90, 180, 2, 2)}},  // 360 dpi columns
      {"\x1B" "J\xB4\x1Bj\x5A"s + dot, {Block(90, 330, 6, 5)}},     // 180/216 down, 90 back
      {"\x1B" "J\x24\x1Bj\x5A\x1Bj\x5A"s + dot, {Block(90, 0, 6, 5)}},  // not past the top edge
      {"\x1B" "J\xB4\x1Bj\x5A"s + col24, {Block(90, 360, 2, 2)}},   // 1/180 in on 24 pins
  };
  for (const Case& c : cases) Check(c);
}

// Characters narrower or wider than the pitch: condensed to DC2, double width to DC4 or the
// line's end; the tab stops and the left margin count in the characters' width. Spaces move
// the carriage by a character and leave no ink, so the dot after them shows the width.
TEST(Escp, TextWidths) {
  const std::string dot = "\x1BK\x01\x00\x80"s;
  const Case cases[] = {
      {"\x0F  " + dot, {Block(90 + 2 * 21, 180, 6, 5)}},  // 7/120 in each
      {"\x1B\x0F  " + dot, {Block(90 + 2 * 21, 180, 6, 5)}},
      {"\x1BM\x0F  \x12 "s + dot, {Block(90 + 2 * 18 + 30, 180, 6, 5)}},  // 1/20 in, then 1/12
      {"\x1Bg\x0F  " + dot, {Block(90 + 2 * 24, 180, 6, 5)}},             // 15 an inch stays
      {"\x0E  \x14 "s + dot, {Block(90 + 4 * 36 + 36, 180, 6, 5)}},
      {"\x1B\x0E \r " + dot, {Block(90 + 36, 180, 6, 5)}},  // one line only
      {"\x0F\t" + dot, {Block(90 + 8 * 21, 180, 6, 5)}},
      {"\x0F\x1Bl\x0A\r"s + dot, {Block(90 + 10 * 21, 180, 6, 5)}},
      {"\x0F  \x1B@ " + dot, {Block(90 + 36, 180, 6, 5)}},  // ESC @ cancels
  };
  for (const Case& c : cases) Check(c);
}

// Control bytes a printer takes: NUL padding, CAN at the start of a line (as drivers send it),
// and colour, character set and typeface commands, none of which changes the sheet; CAN after
// ink on the line warns that the ink stays.
TEST(Escp, ControlsAccepted) {
  const std::string dot = "\x1BK\x01\x00\x80"s;
  const Case cases[] = {
      {std::string(3, '\0') + "\x18" + dot, {Block(90, 180, 6, 5)}},
      {"\x1Br\x02\x1Bt\x01\x1BR\x00\x1Bk\x01\x1BT\x1B" "6\x1B" "7"s + dot, {Block(90, 180, 6, 5)}},
      {dot + "\x18" + dot, {Block(90, 180, 6, 5)}},  // the carriage back to the margin
  };
  for (const Case& c : cases) Check(c);
  EXPECT_EQ(Renderstream("\x18" + dot, {.kind = Streamkind::dots}).result.warning, "");
  EXPECT_EQ(Renderstream("\r\n" + dot + "\n\x18", {.kind = Streamkind::dots}).result.warning, "");
  EXPECT_EQ(Renderstream(dot + "\x18", {.kind = Streamkind::dots}).result.warning,
            "offset 5: CAN: the line's ink is already drawn and stays");
  // Padding alone puts nothing on paper.
  const Rendered pad = Renderstream(std::string(4, '\0'), {.kind = Streamkind::dots});
  EXPECT_EQ(pad.result.error, "");
  EXPECT_EQ(pad.pages.size(), 0u);
}

// Each axis takes the resolution its steps need: 1/216 in feeds that are no whole 1/72 in make
// the sheet 1080 dpi down and leave it 360 across; 240 dpi columns make it 720 across only.
// Bands that overlap at a finer offset than their dots are passes: their dots are as high (or
// wide) as the offset, so that three passes 1/216 in apart fill a 1/72 in row without
// overlapping.
TEST(Escp, ResolutionAndPasses) {
  const std::string dot = "\x1BK\x01\x00\x80"s;
  const std::string three = "\x1BK\x01\x00\xC0"s;  // pins 1 and 2
  Case cases[] = {
      // A single feed of 1/216 in: 5 rows at 1080 dpi, the dot still 1/72 in high.
      {"\x1BJ\x01"s + dot, {Block(90, 545, 6, 15)}, 0, 360, "letter", 1080},
      // Three passes 1/216 in apart: dots 1/216 in high, the two pins' rows filled in between.
      {three + "\r\x1BJ\x01" + three + "\r\x1BJ\x01" + three, {Block(90, 540, 6, 30)}, 0, 360, "letter", 1080},
      // 240 dpi columns across, 1/72 in rows down.
      {"\x1BZ\x02\x00\x80\x80"s, {Block(180, 180, 6, 5)}, 0, 720, "letter", 360},
      // Two passes of 180 dpi columns 1/360 in apart (FS $): dots 1/360 in wide.
      {"\x1C$\x00\x00\x1B*\x27\x01\x00\x80\x00\x00\r\x1C$\x01\x00\x1B*\x27\x01\x00\x80\x00\x00"s,
       {Block(90, 180, 2, 2)}, 0, 360, "letter", 360},
  };
  for (const Case& c : cases) Check(c);
  // The woven dots are 1 pixel wide: the first pass's dot at 90, the second's a column
  // (2 pixels) past its start at 91, so 90 and 93 are inked and nothing between.
  const Rendered woven = Renderstream(
      "\x1C$\x00\x00\x1B*\x27\x01\x00\x80\x00\x00\r\x1C$\x01\x00\x1B*\x27\x02\x00\x00\x00\x00\x80\x00\x00"s,
      {.kind = Streamkind::dots});
  ASSERT_EQ(woven.pages.size(), 1u);
  EXPECT_EQ(Inkbox(woven.pages[0]), (Box{90, 180, 4, 2, 4}));
}

}  // namespace

// The raster printers' commands (ESC/P2): bands of raster rows, raw and in runs, at the
// densities ESC . names, and the moves in ESC ( U units.
TEST(Escp, RasterBandsAndUnits) {
  const std::string graphics = "\x1B@\x1B(G\x01\x00\x01"s;
  const std::string dot = "\x1B.\x00\x0A\x0A\x01\x08\x00\x80"s;  // one 1/360 in dot, raw
  const Case cases[] = {
      {graphics + dot, {Block(90, 180, 1, 1)}},
      // Runs: 4 x 0xF0 fill two rows of 16 dots, the run going on into the second row.
      {"\x1B.\x01\x0A\x0A\x02\x10\x00\xFD\xF0"s, {Box{90, 180, 12, 2, 16}}},
      // As they stand: two bytes, the row's first and last dots.
      {"\x1B.\x01\x0A\x0A\x01\x10\x00\x01\x80\x01"s, {Box{90, 180, 16, 1, 2}}},
      // 180 dpi each way, and 720: the sheet takes 720 for the finer.
      {"\x1B.\x00\x14\x14\x01\x08\x00\x80"s, {Block(90, 180, 2, 2)}},
      {"\x1B.\x00\x05\x05\x01\x08\x00\x80"s, {Block(180, 360, 1, 1)}, 0, 720, "letter", 720},
      {"\x1B.\x00\x0A\x05\x01\x08\x00\x80"s, {Block(180, 180, 1, 1)}, 0, 720, "letter", 360},
      // A band moves the cursor right by its columns, not down.
      {"\x1B.\x00\x0A\x0A\x01\x08\x00\x00"s + dot, {Block(98, 180, 1, 1)}},
      // ESC ( v feeds and ESC ( V places in ESC ( U units (n/3600 in; 1/360 until set).
      {"\x1B(v\x02\x00\x24\x00"s + dot, {Block(90, 216, 1, 1)}},
      {"\x1B(U\x01\x00\x14\x1B(v\x02\x00\x24\x00"s + dot, {Block(90, 252, 1, 1)}},
      {"\x1B(U\x01\x00\x05\x1B(v\x04\x00\x49\x00\x00\x00\x1B(v\x04\x00\xDC\xFF\xFF\xFF"s + dot,
       {Block(90, 360 + 37, 1, 2)}, 0, 360, "letter", 720},  // 73/720 in down, 36 back up
      // ESC ( c sets the top margin from the sheet's top edge (and starts a blank sheet
      // there); ESC ( V counts from it.
      {"\x1B(c\x04\x00\x48\x00\x00\x0F"s + dot, {Block(90, 72, 1, 1)}},
      {"\x1B(c\x04\x00\x48\x00\x00\x0F\x1B(V\x02\x00\x24\x00"s + dot, {Block(90, 108, 1, 1)}},
      {"\x1B(v\x02\x00\x24\x00\x1B(V\x02\x00\x00\x00"s + dot, {Block(90, 180, 1, 1)}},
      {dot + "\x1B(c\x04\x00\x48\x00\x00\x0F"s + "\r" + dot, {Block(90, 180, 1, 1)}},  // not once inked
      {dot + "\f\x1B(c\x04\x00\x48\x00\x00\x0F"s + dot, {Block(90, 180, 1, 1), Block(90, 72, 1, 1)}},
      // ESC $ and ESC \ in the unit set; ESC ( \ in its own unit, here 1/1440 in.
      {"\x1B(U\x01\x00\x0A\x1B$\x24\x00"s + dot, {Block(90 + 36, 180, 1, 1)}},
      {"\x1B(U\x01\x00\x0A\x1B\\\x24\x00"s + dot, {Block(90 + 36, 180, 1, 1)}},
      {"\x1B(\\\x04\x00\xA0\x05\x05\x00"s + dot, {Block(360 + 5, 180, 4, 1)}, 0, 1440, "letter", 360},
      // ESC @ forgets the unit: ESC $ counts 1/60 in again.
      {"\x1B(U\x01\x00\x0A\x1B@\x1B$\x01\x00"s + dot, {Block(90 + 6, 180, 1, 1)}},
      // The setup a driver sends first: the job language's lines, remote mode, a setup
      // block, modes that change nothing on a one-bit sheet.
      {"\0\0\0\x1B\x01@EJL 1284.4\n@EJL     \n\x1B@"s + dot, {Block(90, 180, 1, 1)}},
      {"\x1B(R\x08\x00\x00REMOTE1SN\x03\x00\x00\x01\x00JE\x01\x00\x00\x1B\x00\x00\x00"s + dot, {Block(90, 180, 1, 1)}},
      {"\x1B|\x00\x03\x00\x80\x2A\x2C"s + dot, {Block(90, 180, 1, 1)}},
      {"\x1B(i\x01\x00\x01\x1B(e\x02\x00\x00\x02\x1B(K\x02\x00\x00\x01\x1B(s\x01\x00\x02\x1B(r\x02\x00\x00\x01\x1Br\x01"s + dot,
       {Block(90, 180, 1, 1)}},
  };
  for (const Case& c : cases) Check(c);
  // A raster printer prints to the sheet's right edge, 8.25 in right of the left margin on
  // letter: 2970 dots at 360 dpi; on A4 past 8.02 in it is cut.
  std::string full = "\x1B.\x01\x0A\x0A\x01\x9A\x0B"s;  // 2970 columns
  for (int left = 2970 / 8 + 1; left > 0; left -= 128) full += static_cast<char>(257 - std::min(left, 128)), full += '\xFF';
  const Rendered letter = Renderstream(full, {.kind = Streamkind::dots});
  EXPECT_EQ(letter.result.error, "");
  EXPECT_EQ(letter.result.warning, "");
  ASSERT_EQ(letter.pages.size(), 1u);
  EXPECT_EQ(Inkbox(letter.pages[0]), Block(90, 180, 2970, 1));
  const Rendered a4 = Renderstream(full, {.kind = Streamkind::dots, .paper = Findpaper("a4")});
  EXPECT_EQ(a4.result.warning, "offset 0: ESC . 1: ink past the printable width is cut");
}
