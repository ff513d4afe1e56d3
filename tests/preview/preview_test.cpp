// The preview of streams written by the back-ends, compared pixel by pixel with the line
// bitmaps at the places the cursor model gives; hand-made streams for resolutions, spacing and
// every error.
#include "preview/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "printers/prnstream.h"
#include "tests/driver/fixture.h"
#include "tests/support/capture.h"
#include "tests/support/printer.h"
#include "tests/support/source.h"
#include "tests/support/streams.h"

using namespace std::string_literals;

namespace {

constexpr Rect area{0, 0, 650, 25};

struct Rendered {
  Preview result;
  std::vector<Page> pages;
};

Rendered Render(const Bytes& b, Streamkind kind, int maxpages = 1000) {
  Rendered r;
  r.result = Previewstream(b, kind, maxpages, [&](const Page& page, int number) {
    EXPECT_EQ(number, static_cast<int>(r.pages.size()) + 1);
    r.pages.push_back(page);
    return std::string();
  });
  EXPECT_EQ(r.result.pages, static_cast<int>(r.pages.size()));
  return r;
}

// Ink expected on one sheet of kind: blocks of pixels.
struct Sheet {
  Streamkind kind;
  Page page;
  int right;  // the first column past the printable width
  explicit Sheet(Streamkind k) : kind(k), right(Pagelayout(k).right) {
    const int dpi = Pagelayout(kind).dpi;
    page = Newpage(dpi * 17 / 2, dpi * 11, dpi, dpi);
  }
  void Block(int x, int y, int w, int h) {
    for (int r = y; r < y + h; ++r)
      for (int c = x; c < x + w && c < right; ++c)
        page.bits[r * page.stride + c / 8] |= static_cast<uint8_t>(0x80 >> c % 8);
  }
  // Rows first to first + count - 1 of a printed line px (650 x 25), its top-left pixel at
  // (x, y): a laser dot 4 x 4, a dot-kind dot 3 x 5. The dot back-end sends a column that
  // comes out as 0x1A as 0x12, so the dot of that band's row 4 does not reach the paper.
  void Strip(const Pixels& px, int first, int count, int x, int y) {
    const bool laser = kind == Streamkind::laser;
    const int w = laser ? 4 : 3, h = laser ? 4 : 5;
    for (int r = 0; r < count; ++r)
      for (int c = 0; c < area.w; ++c) {
        const int row = first + r;
        if (row >= area.h || !px(c, row)) continue;
        if (!laser && row % 8 == 4 && Column(px, area.w, area.h, row / 8, c) == 0x1A) continue;
        Block(x + c * w, y + r * h, w, h);
      }
  }
};

// The first pixel where page and want differ, or "".
std::string Differ(const Page& page, const Page& want) {
  if (page.width != want.width || page.height != want.height || page.xdpi != want.xdpi ||
      page.ydpi != want.ydpi)
    return "size " + std::to_string(page.width) + "x" + std::to_string(page.height) + " at " +
           std::to_string(page.xdpi) + " x " + std::to_string(page.ydpi) + " dpi";
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (Pagepixel(page, x, y) != Pagepixel(want, x, y))
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
               std::to_string(Pagepixel(page, x, y));
  return "";
}

void Expectsheets(const Rendered& r, const std::vector<Sheet>& want) {
  ASSERT_EQ(r.pages.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(Differ(r.pages[i], want[i].page), "") << "sheet " << i + 1;
}

// A job as the print job frames it: the back-end of kind writes each line into a capture.
class Job {
 public:
  explicit Job(Streamkind kind) : kind_(kind), swap_(cap_.file()) {}
  void Put(const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), cap_.file()); }
  void Line(const Source& src) {
    prnstream = cap_.file();
    if (kind_ == Streamkind::laser)
      Printlaser(src.map, area);
    else
      Printdots(src.map, area);
  }
  const Bytes& bytes() { return cap_.bytes(); }

 private:
  Streamkind kind_;
  Capture cap_;
  Printerswap swap_;
};

std::vector<Source> Lines(int n) {
  std::vector<Source> lines;
  for (int i = 0; i < n; ++i) lines.emplace_back(656, 25, 100 + i);
  return lines;
}

// A job's two pages through the back-end, as the print job sends them: the framing, a first
// page after the job's CR LF, a form feed, a second page one line longer.
TEST(Preview, JobPagesAndLinesFromTheBackEnd) {
  struct Case {
    Streamkind kind;
    std::string start, end;
    int first, later;             // lines on each page
    int left, top, feed, pitch;   // pixels: margins, the job's LF, a line
    int rows;                     // rows a line sends
    std::string warning;
  } cases[] = {
      // 300 dpi, a 75 dpi dot 4 x 4, LF 1/6 in, 25 rows a line. The line is 650/75 in wide,
      // the printable width 8 in: dots 600 on are cut. The first row command follows ESC E,
      // CR LF and the 16 bytes of raster start commands.
      {Streamkind::laser, "\x1B" "E\r\n", "\x1B" "E", 29, 30, 75, 150, 50, 100, 25,
       "offset 20: ESC * b W: ink past the printable width is cut"},
      // 360 dpi, a column 3 wide, a dot row 5 high, four bands of 8 rows and 8/72 in a line.
      {Streamkind::dots, "\r\n", "", 22, 23, 90, 180, 60, 160, 32, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind == Streamkind::laser ? "laser" : "dots");
    const std::vector<Source> lines = Lines(c.first + c.later);
    Job job(c.kind);
    job.Put(c.start);
    std::vector<Sheet> want(2, Sheet(c.kind));
    for (int n = 0; n < c.first + c.later; ++n) {
      if (n == c.first) job.Put("\f");
      job.Line(lines[n]);
      const int y = n < c.first ? c.top + c.feed + c.pitch * n : c.top + c.pitch * (n - c.first);
      want[n < c.first ? 0 : 1].Strip(lines[n].In(area), 0, c.rows, c.left, y);
    }
    job.Put(c.end);
    const Rendered r = Render(job.bytes(), c.kind);
    EXPECT_EQ(r.result.error, "");
    EXPECT_EQ(r.result.warning, c.warning);
    Expectsheets(r, want);
  }
}

// The whole program on a code text file of the fixture fonts: every line's glyphs where the
// job's page rule and the back-end put them, over three sheets.
using Printedjob = Printing;

TEST_F(Printedjob, PreviewShowsEveryGlyphInPlace) {
  struct Case {
    std::string option;
    Streamkind kind;
    int first, later;  // lines on the first and the later sheets
    int left, top, feed, pitch, rows;
  } cases[] = {
      {"-laser", Streamkind::laser, 29, 30, 75, 150, 50, 100, 25},
      {"-pro", Streamkind::dots, 22, 23, 90, 180, 60, 160, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::vector<Codes> codes;
    std::vector<Line> lines;
    for (int n = 0; n < c.first + c.later + 5; ++n) {
      const uint16_t g = static_cast<uint16_t>(n + 1);
      const uint16_t code = static_cast<uint16_t>(0x0100 | g);
      codes.push_back({0x8141, code, 0x0241, 0x8009, code});
      lines.push_back(Line({{pinyin, 0x41, 5}, {1, g, 18}, {2, 0x41, 26}, {1, g, 81}}));
    }
    Spill("text", Codetext(codes));
    const Outcome o = Print({c.option, "text"});
    ASSERT_EQ(o.status, 0);
    std::vector<Sheet> want(3, Sheet(c.kind));
    for (int n = 0; n < static_cast<int>(lines.size()); ++n) {
      const int later = n - c.first;
      if (later < 0)
        want[0].Strip(lines[n].Pixelsof(), 0, c.rows, c.left, c.top + c.feed + c.pitch * n);
      else
        want[1 + later / c.later].Strip(lines[n].Pixelsof(), 0, c.rows, c.left, c.top + c.pitch * (later % c.later));
    }
    const Rendered r = Render(o.printed, c.kind);
    EXPECT_EQ(r.result.error, "");
    EXPECT_EQ(r.result.warning, "");
    Expectsheets(r, want);
  }
}

// What does not fit above the bottom edge goes whole to the top margin of a new sheet: a
// laser row of 4 pixels, a band of 40.
TEST(Preview, RowsAndBandsPastTheBottomGoToANewSheet) {
  {
    const std::vector<Source> lines = Lines(33);
    Job job(Streamkind::laser);
    job.Put("\r\n");
    std::vector<Sheet> want(2, Sheet(Streamkind::laser));
    for (int n = 0; n < 33; ++n) {
      job.Line(lines[n]);
      // Line 30 ends at 200 + 3100 = 3300, the bottom edge.
      if (n <= 30)
        want[0].Strip(lines[n].In(area), 0, 25, 75, 200 + 100 * n);
      else
        want[1].Strip(lines[n].In(area), 0, 25, 75, 150 + 100 * (n - 31));
    }
    const Rendered r = Render(job.bytes(), Streamkind::laser);
    EXPECT_EQ(r.result.error, "");
    Expectsheets(r, want);
  }
  {
    const std::vector<Source> lines = Lines(23);
    Job job(Streamkind::dots);
    job.Put("\r\n\r\n");
    std::vector<Sheet> want(2, Sheet(Streamkind::dots));
    for (int n = 0; n < 23; ++n) {
      job.Line(lines[n]);
      if (n < 22) want[0].Strip(lines[n].In(area), 0, 32, 90, 300 + 160 * n);
    }
    // Line 22's last band would reach 300 + 3680 + 40 = 4020 > 3960.
    want[0].Strip(lines[22].In(area), 0, 24, 90, 300 + 160 * 22);
    want[1].Strip(lines[22].In(area), 24, 8, 90, 180);
    const Rendered r = Render(job.bytes(), Streamkind::dots);
    EXPECT_EQ(r.result.error, "");
    Expectsheets(r, want);
  }
}

// Raster resolution, the column of ESC & a, the start mode, a row outside raster graphics.
TEST(Preview, LaserResolutionsColumnsAndStartModes) {
  const Source src(64, 6, 9);
  auto rows = [&](const std::string& start) {
    Bytes b;
    Append(b, start);
    for (int y = 0; y < 6; ++y) {
      Append(b, "\x1B*b8W");
      b.insert(b.end(), src.bytes.begin() + 8 * y, src.bytes.begin() + 8 * y + 8);
    }
    Append(b, "\x1B*rB");
    return b;
  };
  struct Case {
    std::string start;
    int x, y, size;
  } cases[] = {
      {"\x1B*t75R\x1B&a0C\x1B*r1A", 75, 150, 4},
      {"\x1B*t100R\x1B*r1A", 75, 150, 3},
      {"\x1B*t150R\x1B*r1A", 75, 150, 2},
      {"\x1B*t300R\x1B*r1A", 75, 150, 1},
      {"\x1B&a10C\x1B*r1A", 75 + 300, 150, 4},     // 10 columns of 1/10 in
      {"\x1B&a10C\x1B*r0A", 75, 150, 4},           // mode 0: the left edge of the page
      {"\x1B&a10C\r\n\n\x1B*r1A", 75, 250, 4},     // CR to column 0, LF 1/6 in each
      {"\x1B&a3C", 75, 150, 4},                    // rows without a start: column 0
      {"\x1B*t300r150R\x1B*r1A", 75, 150, 2},      // a lower-case terminator chains
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.substr(1));
    Sheet want(Streamkind::laser);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 64; ++x)
        if (src.Pixel(x, y)) want.Block(c.x + x * c.size, c.y + y * c.size, c.size, c.size);
    const Rendered r = Render(rows(c.start), Streamkind::laser);
    EXPECT_EQ(r.result.error, "");
    Expectsheets(r, {want});
  }
}

// Line spacing and carriage moves of the dot kind, one dot (3 x 5) per band: a band of one
// column at the cursor after what the case sends from the top-left. A feed of 1/216 in that is
// no whole 1/72 in takes the sheet to 1080 dpi down, where the dot is 3 x 15.
TEST(Preview, DotSpacingAndCarriage) {
  struct Case {
    std::string moves;
    int x, y;
    int ydpi = 360;
  } cases[] = {
      {"", 90, 180},
      {"\r\n", 90, 240},                        // the default 1/6 in
      {"\x1B" "3\x18\n", 90, 220},               // 24/216 in: 8 dot rows
      {"\x1B" "3\x24\n\n", 90, 300},            // 36/216 in twice
      {"\x1B" "3\x18\x1B" "2\n", 90, 240},      // ESC 2: back to 1/6 in
      {"\x1B" "3\x01\n", 90, 545, 1080},          // 1/216 in: 5 rows at 1080 dpi
      {"\x1B" "3\x01\n\n\n", 90, 185},          // three of them: 1/72 in, 5 rows at 360
      {"\x1B" "3\x02\n\n\n\n", 90, 580, 1080},   // 8/216 in
      {"\x1B" "3\x00\n"s, 90, 180},
      {"\x1BL\x02\x00\x00\x00"s, 96, 180},         // the head moves on by two columns
      {"\x1BL\x02\x00\x00\x00\r"s, 90, 180},
      {"\x1BL\x02\x00\x00\x00\n"s, 90, 240},      // LF returns the carriage too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.moves));
    Bytes b;
    Append(b, c.moves);
    Append(b, {0x1B, 'L', 1, 0, 0x80});
    Sheet want(Streamkind::dots);
    want.page = Newpage(want.page.width, 11 * c.ydpi, want.page.xdpi, c.ydpi);
    want.Block(c.x, c.y, 3, c.ydpi / 72);
    const Rendered r = Render(b, Streamkind::dots);
    EXPECT_EQ(r.result.error, "");
    Expectsheets(r, {want});
  }
}

// When sheets are put out: every form feed, ESC E and the end only with graphics on the sheet.
TEST(Preview, SheetsPutOut) {
  struct Case {
    Streamkind kind;
    std::string bytes;
    std::vector<bool> inked;  // per sheet put out
  } cases[] = {
      {Streamkind::laser, "\x1B" "E\r\n\x1B" "E", {}},
      {Streamkind::laser, "\f\f", {false, false}},
      {Streamkind::laser, "\x1B*b1W\x80\x1B" "E\x1B" "E\f", {true, false}},
      {Streamkind::laser, "\x1B*b1W\x00"s, {false}},  // a blank row is graphics too
      {Streamkind::laser, "\x1B*b1W\x80\f", {true}},
      {Streamkind::dots, "\r\n", {}},
      {Streamkind::dots, "\x1BL\x01\x00\x01\f\r\n\x1BL\x01\x00\x01"s, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    Bytes b;
    Append(b, c.bytes);
    const Rendered r = Render(b, c.kind);
    EXPECT_EQ(r.result.error, "");
    ASSERT_EQ(r.pages.size(), c.inked.size());
    for (size_t i = 0; i < c.inked.size(); ++i) {
      const bool ink = std::any_of(r.pages[i].bits.begin(), r.pages[i].bits.end(),
                                   [](uint8_t v) { return v != 0; });
      EXPECT_EQ(ink, c.inked[i]) << "sheet " << i + 1;
    }
  }
}

// Rows and bands that reach past the printable width, 8 in from the left margin: the ink
// beyond is cut, once reported.
TEST(Preview, InkPastThePrintableWidthIsCut) {
  Bytes full;
  Append(full, "\x1B*b32767W");
  full.resize(full.size() + 32767, 0xFF);
  Bytes blank;
  Append(blank, "\r\n\x1B*b32767W");
  blank.resize(blank.size() + 32767, 0x00);
  Bytes bands{'\r', '\n'};
  for (int i = 0; i < 2; ++i) {
    Append(bands, {0x1B, 'L', 960 % 256, 960 / 256});
    bands.resize(bands.size() + 960, 0x01);
  }
  struct Case {
    Streamkind kind;
    Bytes bytes;
    std::string warning;
    int inkright;  // the rightmost inked column of the sheet
  } cases[] = {
      {Streamkind::laser, full, "offset 0: ESC * b W: ink past the printable width is cut", 2474},
      {Streamkind::laser, blank, "", -1},
      // The first band fills the line, 90 to 2969; the second is cut whole.
      {Streamkind::dots, bands, "offset 966: ESC L: ink past the printable width is cut", 2969},
  };
  for (const Case& c : cases) {
    const Rendered r = Render(c.bytes, c.kind);
    EXPECT_EQ(r.result.error, "");
    EXPECT_EQ(r.result.warning, c.warning);
    ASSERT_EQ(r.pages.size(), 1u);
    int right = -1;
    for (int x = 0; x < r.pages[0].width; ++x)
      for (int y = 0; y < r.pages[0].height && right < x; ++y)
        if (Pagepixel(r.pages[0], x, y)) right = x;
    EXPECT_EQ(right, c.inkright);
  }
}

Bytes Of(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Preview, Detectkind) {
  struct Case {
    std::string bytes;
    bool known;
    Streamkind kind;
    std::string error;
  } cases[] = {
      {"", false, {}, "offset 0: the stream is empty"},
      {"\r\n\f", false, {}, "no printer command in the stream tells its kind"},
      {"\r\n\x1B", false, {}, "no printer command in the stream tells its kind"},
      {"\r\n\x1BW", false, {}, "offset 2: ESC W belongs to neither kind"},
      {"\x1B", false, {}, "no printer command in the stream tells its kind"},
      {"\x1B%-12345X@PJL\r\n", true, Streamkind::laser, ""},
      {"\x1B(8U", true, Streamkind::laser, ""},
      {"\x1B*r1A", true, Streamkind::laser, ""},
      {"\x1B" "A\x08\x1B*\x05\x01\x00\x80"s, true, Streamkind::dots, ""},
      {"\x1B*\x27", true, Streamkind::dots, ""},
      {"\x1B@", true, Streamkind::dots, ""},
      {"\x1BK\x01\x00\x80"s, true, Streamkind::dots, ""},
      {"\x1B" "E\r\n", true, Streamkind::laser, ""},
      {"\r\n\x1B*t75R", true, Streamkind::laser, ""},
      {"\x1B&a0C", true, Streamkind::laser, ""},
      {"\r\n\x1B" "3\x18", true, Streamkind::dots, ""},
      {"\x1B" "2", true, Streamkind::dots, ""},
      {"\x1BL\x01\x00\x00"s, true, Streamkind::dots, ""},
      {"\0\0\0\x1B\x01@EJL 1284.4\n"s, true, Streamkind::dots, ""},
      {"\x1B.\x01\x0A\x0A\x18"s, true, Streamkind::dots, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    Streamkind kind = c.kind == Streamkind::laser ? Streamkind::dots : Streamkind::laser;
    std::string error;
    EXPECT_EQ(Detectkind(Of(c.bytes), kind, error), c.known);
    EXPECT_EQ(error, c.error);
    if (c.known) {
      EXPECT_EQ(kind, c.kind);
    }
  }
}

// Malformed streams: the error names the offset of the command at fault; sheets finished
// before it were put out, and the sheet in hand after them, marked as damaged.
TEST(Preview, MalformedStreams) {
  const std::string ten(10, '\0');
  struct Case {
    Streamkind kind;
    std::string bytes;
    std::string error;
    int pages;
  } cases[] = {
      {Streamkind::laser, "", "offset 0: the stream is empty", 0},
      {Streamkind::laser, "\x1B", "offset 0: ESC: the stream ends inside the command", 1},
      {Streamkind::laser, "\r\n\x1B*", "offset 2: ESC *: the stream ends inside the command", 1},
      {Streamkind::laser, "\x1B*b", "offset 0: ESC * b: the stream ends inside the command", 1},
      {Streamkind::laser, "\x1B*b82", "offset 0: ESC * b: the stream ends inside the command", 1},
      {Streamkind::laser, "\x1B*r1A\x1B*b82W" + ten,
       "offset 5: ESC * b W: 82 data bytes announced, the stream ends after 10", 1},
      {Streamkind::laser, "\x1B*b99999W", "offset 0: ESC * b: value 99999 exceeds 32767", 1},
      {Streamkind::laser, "\x1B*b32768W", "offset 0: ESC * b: value 32768 exceeds 32767", 1},
      {Streamkind::laser, "\x1B*b12345678901234567W",
       "offset 0: ESC * b: value 123456789012... exceeds 32767", 1},
      {Streamkind::laser, "\x1B&a99999C", "offset 0: ESC & a: value 99999 exceeds 32767", 1},
      {Streamkind::laser, "\x1B&a-99999C", "offset 0: ESC & a: value -99999 exceeds 32767", 1},
      {Streamkind::laser, "\x1B*b1:W", "offset 0: ESC * b: byte : is neither a digit nor a terminator", 1},
      {Streamkind::laser, "\x1B&l2Q", "offset 0: ESC & l 2 Q: unknown command", 1},
      {Streamkind::laser, "\x1B&a+1.5Q", "offset 0: ESC & a +1.5 Q: unknown command", 1},
      {Streamkind::laser, "\x1B*c100a100b0P", "offset 0: ESC * c 100 A: unknown command", 1},
      {Streamkind::laser, "\x1B*t72R",
       "offset 0: ESC * t R: 72 dpi is none of the raster resolutions 75, 100, 150, 200, 300, 600", 1},
      {Streamkind::laser, "\x1B*t75r72R",
       "offset 0: ESC * t R: 72 dpi is none of the raster resolutions 75, 100, 150, 200, 300, 600", 1},
      {Streamkind::laser, "\x1B*r4A", "offset 0: ESC * r A: start mode 4 unknown", 1},
      {Streamkind::laser, "\x1B*r1F", "offset 0: ESC * r F: presentation 1 unknown", 1},
      {Streamkind::laser, "\x1B*b5M", "offset 0: ESC * b M: compression method 5 is not taken", 1},
      {Streamkind::laser, "\x1B%1B", "offset 0: ESC % B: HP-GL/2 vector graphics are not previewed", 1},
      {Streamkind::laser, "\x1B(s10W" + ten.substr(3), "offset 0: ESC ( s W: 10 data bytes announced, the stream ends after 7", 1},
      {Streamkind::laser, "\x1BZ", "offset 0: ESC Z: unknown command", 1},
      {Streamkind::laser, "\x1B%-12345X\r\n@PJL ENTER LANGUAGE = POSTSCRIPT\r\n%!PS",
       "offset 11: @PJL ENTER LANGUAGE = POSTSCRIPT: only PCL is previewed", 1},
      {Streamkind::laser, "\x1B*\x01", "offset 0: ESC * 0x01: unknown command", 1},
      {Streamkind::laser, "\x1B\n", "offset 0: ESC 0x0A: unknown command", 1},
      {Streamkind::laser, "AB\x01", "offset 2: stray byte 0x01 outside a command", 1},
      {Streamkind::laser, "\x1B*b1W\xFF\fX\x7F", "offset 8: stray byte 0x7F outside a command", 2},
      {Streamkind::dots, "\x1B", "offset 0: ESC: the stream ends inside the command", 1},
      {Streamkind::dots, "\r\n\x1B" "3", "offset 2: ESC 3: the stream ends inside the command", 1},
      {Streamkind::dots, "\x1BL", "offset 0: ESC L: the stream ends inside the command", 1},
      {Streamkind::dots, "\x1BL\x90", "offset 0: ESC L: the stream ends inside the command", 1},
      {Streamkind::dots, "\x1BL\x90\x02" + ten,
       "offset 0: ESC L: 656 column bytes announced, the stream ends after 10", 1},
      {Streamkind::dots, "\x1B*\x27\x02\x00"s + ten.substr(5),
       "offset 0: ESC * 39: 6 column bytes announced, the stream ends after 5", 1},
      {Streamkind::dots, "\x1BL\xFF\xFF", "offset 0: ESC L: 65535 columns exceed the printer's line of 960", 1},
      {Streamkind::dots, "\x1BL\xC1\x03", "offset 0: ESC L: 961 columns exceed the printer's line of 960", 1},
      {Streamkind::dots, "\x1BK\xE1\x01", "offset 0: ESC K: 481 columns exceed the printer's line of 480", 1},
      {Streamkind::dots, "\x1B*\x03\x81\x07", "offset 0: ESC * 3: 1921 columns exceed the printer's line of 1920", 1},
      {Streamkind::dots, "\x1B*\x08\x01\x00\x80"s, "offset 0: ESC * 8: bit-image mode 8 unknown on a 9-pin printer", 1},
      {Streamkind::dots, "\x1B^\x02\x01\x00\x80\x00"s, "offset 0: ESC ^: density 2 unknown", 1},
      {Streamkind::dots, "\x1B?Q\x01", "offset 0: ESC ?: Q is none of K, L, Y, Z", 1},
      {Streamkind::dots, "\x1B*b1W", "offset 0: ESC * 98: bit-image mode 98 unknown on a 9-pin printer", 1},
      {Streamkind::dots, "\x1BW\x01", "offset 0: ESC W: unknown command", 1},
      {Streamkind::dots, "\x1B" "D\x05\x03\x00"s, "offset 0: ESC D: tab stops must rise, at most 32 of them", 1},
      {Streamkind::dots, "\x1B" "D\x05", "offset 0: ESC D: the stream ends inside the command", 1},
      {Streamkind::dots, "\x1B" "C", "offset 0: ESC C: the stream ends inside the command", 1},
      {Streamkind::dots, "\x1B" "C\x00"s, "offset 0: ESC C: the stream ends inside the command", 1},
      {Streamkind::dots, "\x1B" "3\x18\r\n!\x10", "offset 6: stray byte 0x10 outside a command", 1},
      {Streamkind::dots, "\x1B" "3\x18\r\n!\x0B", "offset 6: stray byte 0x0B outside a command", 1},
      {Streamkind::dots, "\x1C" "3", "offset 0: FS 3: the stream ends inside the command", 1},
      {Streamkind::dots, "\x1C" "R", "offset 0: FS R: unknown command", 1},
      {Streamkind::dots, "\x1C", "offset 0: FS: the stream ends inside the command", 1},
      {Streamkind::dots, "\x1BL\x01\x00\x01\f\x1B"s, "offset 6: ESC: the stream ends inside the command", 2},
      {Streamkind::dots, "\x1B.\x02\x0A\x0A\x01\x08\x00"s, "offset 0: ESC . 2: compression mode 2 is not taken", 1},
      {Streamkind::dots, "\x1B.\x00\x00\x0A\x01\x08\x00"s, "offset 0: ESC . 0: a dot pitch of 0", 1},
      {Streamkind::dots, "\x1B.\x00\x0A\x0A\x01\xFF\xFF"s, "offset 0: ESC . 0: 65535 columns exceed 32767", 1},
      {Streamkind::dots, "\x1B.\x00\x0A\x0A\x02\x10\x00\x01\x02\x03"s,
       "offset 0: ESC . 0: 4 raster bytes announced, the stream ends after 3", 1},
      {Streamkind::dots, "\x1B.\x01\x0A\x0A\x01\x10\x00\x05\x01"s, "offset 0: ESC . 1: the stream ends inside its data", 1},
      {Streamkind::dots, "\x1B.\x01\x0A\x0A\x01\x10\x00\xFF"s, "offset 0: ESC . 1: the stream ends inside its data", 1},
      {Streamkind::dots, "\x1B.\x01\x0A\x0A\x01\x08\x00\xFE\x00"s,
       "offset 0: ESC . 1: a run of its data reaches past the band", 1},
      {Streamkind::dots, "\x1B.\x01\x0A"s, "offset 0: ESC .: the stream ends inside the command", 1},
      {Streamkind::dots, "\x1B(U\x01"s, "offset 0: ESC (: the stream ends inside the command", 1},
      {Streamkind::dots, "\x1B(V\x10\x00\x01"s, "offset 0: ESC ( V: 16 parameter bytes announced, the stream ends after 1", 1},
      {Streamkind::dots, "\x1B(U\x05\x00\x01\x01\x01\xA0\x05"s, "offset 0: ESC ( U: 5 parameter bytes, not 1", 1},
      {Streamkind::dots, "\x1B(U\x01\x00\x00"s, "offset 0: ESC ( U: a unit of 0", 1},
      {Streamkind::dots, "\x1B(V\x03\x00\x01\x02\x03"s, "offset 0: ESC ( V: 3 parameter bytes, not 2 or 4", 1},
      {Streamkind::dots, "\x1B(c\x02\x00\x01\x02"s, "offset 0: ESC ( c: 2 parameter bytes, not 4 or 8", 1},
      {Streamkind::dots, "\x1B(\\\x04\x00\x07\x00\x01\x00"s, "offset 0: ESC ( \\: a unit of 1/7 in is not taken", 1},
      {Streamkind::dots, "\x1B(\\\x02\x00\xA0\x05"s, "offset 0: ESC ( \\: 2 parameter bytes, not 4", 1},
      {Streamkind::dots, "\x1B(Z\x00\x00"s, "offset 0: ESC ( Z: unknown command", 1},
      {Streamkind::dots, "\x1B(R\x08\x00\x00REMOTE2"s, "offset 0: ESC ( R: no REMOTE1 after it", 1},
      {Streamkind::dots, "\x1B(R\x08\x00\x00REMOTE1SN\x05\x00\x00"s,
       "offset 13: remote command SN: 5 bytes announced, the stream ends after 1", 1},
      {Streamkind::dots, "\x1B(R\x08\x00\x00REMOTE1\x01\x02\x00\x00"s, "offset 13: remote mode: 0x01 0x02 is no command of two letters", 1},
      {Streamkind::dots, "\x1B(R\x08\x00\x00REMOTE1JE"s, "offset 13: remote mode: the stream ends before its ESC 0x00 0x00 0x00", 1},
      {Streamkind::dots, "\x1B\x01PJL\n"s, "offset 0: ESC 0x01: no @EJL line after it", 1},
      {Streamkind::dots, "\x1B\x01@EJL 1284.4"s, "offset 2: @EJL: the line has no end", 1},
      {Streamkind::dots, "\x1B|\x00\x09\x00\x80"s, "offset 0: ESC |: 9 bytes announced, the stream ends after 1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const Rendered r = Render(Of(c.bytes), c.kind);
    EXPECT_EQ(r.result.error, c.error);
    EXPECT_EQ(r.result.pages, c.pages);
  }
}

// A stream cut inside a row: the sheet is put out with every row before the cut as the whole
// stream has it, then a hatched band across the sheet where the cursor stood, marked in
// words below it; the error names the row command cut short.
TEST(Preview, DamagedStreamShowsWhatCameBefore) {
  const std::vector<Source> lines = Lines(3);
  struct Case {
    Streamkind kind;
    int rows;      // pixel rows the first two lines fill from the top margin
    size_t cutat;  // bytes into the third line's stream, inside its data
  } cases[] = {{Streamkind::laser, 200, 30}, {Streamkind::dots, 320, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind == Streamkind::laser ? "laser" : "dots");
    Job job(c.kind);
    for (const Source& line : lines) job.Line(line);
    const Bytes whole = job.bytes();
    const Rendered full = Render(whole, c.kind);
    ASSERT_EQ(full.pages.size(), 1u);
    Job two(c.kind);
    two.Line(lines[0]);
    two.Line(lines[1]);
    const size_t cut = two.bytes().size() + c.cutat;
    const Rendered r = Render(Bytes(whole.begin(), whole.begin() + cut), c.kind);
    unsigned long offset = 0;
    ASSERT_EQ(std::sscanf(r.result.error.c_str(), "offset %lu: ", &offset), 1) << r.result.error;
    EXPECT_GE(offset, two.bytes().size());
    EXPECT_LT(offset, cut);
    EXPECT_NE(r.result.error.find(" bytes announced, the stream ends after "), std::string::npos);
    ASSERT_EQ(r.pages.size(), 1u);
    const Page& page = r.pages[0];
    const Layout layout = Pagelayout(c.kind);
    const int mark = layout.top + c.rows;
    for (int y = 0; y < mark; ++y)
      for (int x = 0; x < page.width; ++x)
        ASSERT_EQ(Pagepixel(page, x, y), Pagepixel(full.pages[0], x, y)) << x << "," << y;
    // The band: ink near both edges of the sheet on each of its rows, and words below it.
    for (int y = mark; y < mark + layout.dpi / 8; ++y) {
      int first = -1, last = -1;
      for (int x = 0; x < page.width; ++x)
        if (Pagepixel(page, x, y)) last = x, first = first < 0 ? x : first;
      EXPECT_LT(first, layout.dpi / 8) << y;
      EXPECT_GT(last, page.width - layout.dpi / 8) << y;
    }
    int words = 0;
    for (int y = mark + layout.dpi / 8; y < mark + layout.dpi / 8 + layout.dpi / 6; ++y)
      for (int x = layout.left; x < layout.right; ++x) words += Pagepixel(page, x, y);
    EXPECT_GT(words, 0);
  }
}

TEST(Preview, PageLimitAndSinkErrors) {
  for (Streamkind kind : {Streamkind::laser, Streamkind::dots}) {
    const Rendered r = Render(Of("\r\f\f\f\f"), kind, 3);
    EXPECT_EQ(r.result.error, "offset 4: past the page limit of 3");
    EXPECT_EQ(r.result.pages, 3);
  }
  // The last sheet, put out at the end of the stream, counts too.
  EXPECT_EQ(Render(Of("\f\x1B*b1W\x00"s), Streamkind::laser, 1).result.error,
            "offset 7: past the page limit of 1");
  int calls = 0;
  const Preview p = Previewstream(Of("\f\f\f"), Streamkind::laser, 10, [&](const Page&, int n) {
    ++calls;
    return n == 2 ? std::string("cannot write x-2.png: No space left on device") : std::string();
  });
  EXPECT_EQ(p.error, "cannot write x-2.png: No space left on device");
  EXPECT_EQ(p.pages, 1);
  EXPECT_EQ(calls, 2);
}

// Damaged copies of real lines: every one is rendered or refused with an offset inside the
// stream, within the page limit. The sanitizer build checks the memory on the way.
TEST(Preview, DamagedStreamsNeverEscape) {
  const Source src(656, 25, 5);
  const Rect narrow{0, 0, 90, 25};
  Bytes base[2];
  for (int k = 0; k < 2; ++k) {
    Capture cap;
    const Printerswap swap(cap.file());
    prnstream = cap.file();
    std::fwrite(k == 0 ? "\x1B" "E\r\n" : "\r\n", 1, k == 0 ? 4 : 2, cap.file());
    for (int n = 0; n < 2; ++n) k == 0 ? void(Printlaser(src.map, narrow)) : Printdots(src.map, narrow);
    std::fwrite("\f", 1, 1, cap.file());
    k == 0 ? void(Printlaser(src.map, narrow)) : Printdots(src.map, narrow);
    base[k] = cap.bytes();
  }
  const uint8_t likely[] = {0x1B, '*', 'b', 'W', 'L', '3', '0', '9', 0x0C, 0x0A, 0xFF, 0x00};
  uint32_t seed = 1;
  auto next = [&](uint32_t n) { return ((seed = seed * 1103515245u + 12345u) >> 8) % n; };
  for (int round = 0; round < 400; ++round) {
    const int k = round % 2;
    Bytes b = base[k];
    for (int edits = 1 + next(4); edits > 0 && !b.empty(); --edits) {
      const size_t at = next(static_cast<uint32_t>(b.size()));
      switch (next(4)) {
        case 0: b[at] = likely[next(sizeof likely)]; break;
        case 1: b[at] = static_cast<uint8_t>(next(256)); break;
        case 2: b.insert(b.begin() + at, likely[next(sizeof likely)]); break;
        default: b.resize(at); break;
      }
    }
    int pages = 0;
    const Preview p = Previewstream(b, k == 0 ? Streamkind::laser : Streamkind::dots, 2,
                                    [&](const Page&, int) { return ++pages, std::string(); });
    EXPECT_LE(p.pages, 2);
    EXPECT_EQ(p.pages, pages);
    if (p.error.empty()) continue;
    unsigned long offset = 0;
    ASSERT_EQ(std::sscanf(p.error.c_str(), "offset %lu: ", &offset), 1) << p.error;
    EXPECT_LE(offset, b.size()) << p.error;
  }
}

}  // namespace
