// The preview of streams written by the back-ends, compared pixel by pixel with the line
// bitmaps at the places the cursor model gives; hand-made streams for resolutions, spacing and
// every error.
#include "tools/preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printers/printer.h"
#include "tests/printers/capture.h"
#include "tests/printers/source.h"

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

// Ink expected on one sheet: blocks of w x h pixels.
struct Sheet {
  Page page;
  explicit Sheet(Streamkind kind) {
    const int dpi = Pagelayout(kind).dpi;
    page = Newpage(dpi * 17 / 2, dpi * 11, dpi);
  }
  void Block(int x, int y, int w, int h) {
    for (int r = y; r < y + h; ++r)
      for (int c = x; c < x + w && c < page.width; ++c)
        page.bits[r * page.stride + c / 8] |= static_cast<uint8_t>(0x80 >> c % 8);
  }
  // Rows first to first + count - 1 of the printed area of src, each pixel a w x h block, the
  // top-left pixel at (x, y).
  void Strip(const Source& src, int first, int count, int x, int y, int w, int h) {
    for (int r = 0; r < count; ++r)
      for (int c = 0; c < area.w; ++c)
        if (first + r < area.h && src.Pixel(c, first + r)) Block(x + c * w, y + r * h, w, h);
  }
};

// The first pixel where page and want differ, or "".
std::string Differ(const Page& page, const Page& want) {
  if (page.width != want.width || page.height != want.height || page.dpi != want.dpi)
    return "size " + std::to_string(page.width) + "x" + std::to_string(page.height) + " at " +
           std::to_string(page.dpi) + " dpi";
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
  explicit Job(Streamkind kind) : kind_(kind) { Setprinterstream(cap_.file()); }
  ~Job() {
    Setprinterstream(nullptr);
    prnstream = nullptr;
  }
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
};

// The dot back-end sends a column that comes out as 0x1A as 0x12: the dot of band row 4 is
// not printed. The source takes that loss so that it shows what reaches the paper.
void Dropsubstitute(Source& src) {
  for (int band = 0; band < 4; ++band)
    for (int x = 0; x < area.w; ++x) {
      int c = 0;
      for (int j = 0; j < 8; ++j) c = c << 1 | src.Pixel(x, 8 * band + j);
      if (c == 0x1A) src.Set(x, 8 * band + 4, 0);
    }
}

std::vector<Source> Lines(int n, Streamkind kind) {
  std::vector<Source> lines;
  for (int i = 0; i < n; ++i) {
    lines.emplace_back(656, 25, 100 + i);
    if (kind == Streamkind::dots) Dropsubstitute(lines.back());
  }
  return lines;
}

// Laser: 300 dpi, a 75 dpi dot is 4 x 4, column 0 at 75, the top margin 150, LF 50, a line
// of 25 rows 100 pixels. A first page of 29 lines after the job's CR LF, a second of 30.
TEST(Preview, LaserJobPagesAndLinesFromTheBackEnd) {
  const std::vector<Source> lines = Lines(59, Streamkind::laser);
  Job job(Streamkind::laser);
  job.Put("\x1B" "E\r\n");
  std::vector<Sheet> want(2, Sheet(Streamkind::laser));
  for (int n = 0; n < 59; ++n) {
    if (n == 29) job.Put("\f");
    job.Line(lines[n]);
    const int y = n < 29 ? 150 + 50 + 100 * n : 150 + 100 * (n - 29);
    want[n < 29 ? 0 : 1].Strip(lines[n], 0, 25, 75, y, 4, 4);
  }
  job.Put("\x1B" "E");
  const Rendered r = Render(job.bytes(), Streamkind::laser);
  EXPECT_EQ(r.result.error, "");
  Expectsheets(r, want);
  // The line is 650 / 75 in wide: from 1/4 in, ink past 8.5 in (dot 619 on) is cut. The first
  // row command follows ESC E, CR LF and the 16 bytes of raster start commands.
  EXPECT_EQ(r.result.warning, "offset 20: ESC * b W: ink past the sheet's right edge is cut");
}

// Dot kind: 360 dpi, a column 3 pixels wide, a dot row 5 high, column 0 at 90, the top margin
// 180, the job's LF 1/6 in (60), a band 40 and a line of four bands 160.
TEST(Preview, DotJobPagesAndLinesFromTheBackEnd) {
  const std::vector<Source> lines = Lines(45, Streamkind::dots);
  Job job(Streamkind::dots);
  job.Put("\r\n");
  std::vector<Sheet> want(2, Sheet(Streamkind::dots));
  for (int n = 0; n < 45; ++n) {
    if (n == 22) job.Put("\f");
    job.Line(lines[n]);
    const int y = n < 22 ? 180 + 60 + 160 * n : 180 + 160 * (n - 22);
    want[n < 22 ? 0 : 1].Strip(lines[n], 0, 32, 90, y, 3, 5);
  }
  const Rendered r = Render(job.bytes(), Streamkind::dots);
  EXPECT_EQ(r.result.error, "");
  EXPECT_EQ(r.result.warning, "");
  Expectsheets(r, want);
}

// What does not fit above the bottom edge goes whole to the top margin of a new sheet: a
// laser row of 4 pixels, a band of 40.
TEST(Preview, RowsAndBandsPastTheBottomGoToANewSheet) {
  {
    const std::vector<Source> lines = Lines(33, Streamkind::laser);
    Job job(Streamkind::laser);
    job.Put("\r\n");
    std::vector<Sheet> want(2, Sheet(Streamkind::laser));
    for (int n = 0; n < 33; ++n) {
      job.Line(lines[n]);
      // Line 30 ends at 200 + 3100 = 3300, the bottom edge.
      if (n <= 30)
        want[0].Strip(lines[n], 0, 25, 75, 200 + 100 * n, 4, 4);
      else
        want[1].Strip(lines[n], 0, 25, 75, 150 + 100 * (n - 31), 4, 4);
    }
    const Rendered r = Render(job.bytes(), Streamkind::laser);
    EXPECT_EQ(r.result.error, "");
    Expectsheets(r, want);
  }
  {
    const std::vector<Source> lines = Lines(23, Streamkind::dots);
    Job job(Streamkind::dots);
    job.Put("\r\n\r\n");
    std::vector<Sheet> want(2, Sheet(Streamkind::dots));
    for (int n = 0; n < 23; ++n) {
      job.Line(lines[n]);
      if (n < 22) want[0].Strip(lines[n], 0, 32, 90, 300 + 160 * n, 3, 5);
    }
    // Line 22's last band would reach 300 + 3680 + 40 = 4020 > 3960.
    want[0].Strip(lines[22], 0, 24, 90, 300 + 160 * 22, 3, 5);
    want[1].Strip(lines[22], 24, 8, 90, 180, 3, 5);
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

}  // namespace
