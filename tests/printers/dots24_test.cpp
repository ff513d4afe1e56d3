// The 24-pin back-end: its line byte for byte against the ESC/P layout (rebuilt here without
// printers/), and through the preview, dot for dot, at 180 and 360 dpi across; and the 8-pin
// back-end at 144 rows an inch the same way.
#include <gtest/gtest.h>

#include <string>

#include "preview/preview.h"
#include "printers/kinds.h"
#include "printers/linebytes.h"
#include "tests/support/capture.h"
#include "tests/support/source.h"
#include "tests/support/streams.h"

namespace {

// The layout of tests/support/streams.h, from the source's pixels.
Bytes Dots24line(const Source& src, Rect r, int density) {
  return ::Dots24line([&src, r](int x, int y) { return src.Pixel(r.x + x, r.y + y); }, r.w, r.h, density);
}

Bytes Sent(const Source& src, Rect r, int16_t dpi) {
  Linebytes l;
  Builddots24(l, src.map, r, dpi);
  Capture cap;
  EXPECT_EQ(Sendwhole(cap.file(), l), 0);
  return cap.bytes();
}

// The sheet the preview makes of the line sent twice, one under the other.
Page Twolines(const Bytes& line) {
  Bytes stream = line;
  stream.insert(stream.end(), line.begin(), line.end());
  Page sheet;
  const Preview p = Previewstream(stream, Previewsettings{.kind = Streamkind::dots},
                                  [&](const Page& page, int) {
                                    sheet = page;
                                    return std::string();
                                  });
  EXPECT_TRUE(p.error.empty()) << p.error;
  return sheet;
}

// The first inked pixel of a w x h picture, row by row; x -1 for none. The line's first dot is
// the sheet's first, and every dot is found from there.
template <typename Pixel>
Point Firstink(int w, int h, Pixel pixel) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pixel(x, y)) return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  return {-1, -1};
}
Point Firstink(const Page& sheet) {
  return Firstink(sheet.width, sheet.height, [&](int x, int y) { return Pagepixel(sheet, x, y); });
}
Point Firstink(const Source& src, Rect r) {
  return Firstink(r.w, r.h, [&](int x, int y) { return src.Pixel(r.x + x, r.y + y); });
}

TEST(Dots24, LineAgainstItsLayout) {
  const Source src(1304, 60, 7);
  const struct {
    Rect r;
  } cases[] = {{{0, 0, 1300, 50}},  // the line at scale 2: two whole bands and 2 rows
               {{3, 1, 97, 24}},    // one whole band, off byte
               {{0, 0, 8, 1}},      // one row
               {{5, 7, 1290, 48}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r.x << "," << c.r.y << " " << c.r.w << "x" << c.r.h);
    EXPECT_EQ(Sent(src, c.r, 180), Dots24line(src, c.r, 39));
    EXPECT_EQ(Sent(src, c.r, 360), Dots24line(src, c.r, 40));
  }
}

// Each dot of the line where the preview puts it: at 180 dpi a 2 x 2 block of its 360-dpi
// sheet, at 360 dpi across a 1 x 2 one, the lines one under the other with no row between.
TEST(Dots24, LinesThroughThePreview) {
  const Source src(1304, 50, 3);
  const Rect r{0, 0, 1300, 50};
  for (const int16_t dpi : {180, 360}) {
    SCOPED_TRACE(dpi);
    const Page sheet = Twolines(Sent(src, r, dpi));
    ASSERT_EQ(sheet.ydpi, 360);
    const int across = sheet.xdpi / dpi, down = 2;
    const Point at = Firstink(sheet), first = Firstink(src, r);
    ASSERT_GE(first.x, 0);
    const int ox = at.x - first.x * across, oy = at.y - first.y * down;
    for (int n = 0; n < 2; ++n)
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
          ASSERT_EQ(Pagepixel(sheet, ox + x * across, oy + (n * r.h + y) * down), src.Pixel(x, y))
              << "line " << n << " dot " << x << "," << y;
  }
}

// Each band of 16 rows in two passes of ESC L n1 n2, a byte a column (the band's even rows,
// then its odd ones, the top row in bit 7), CR after each; ESC J 1 between the passes and
// ESC J with the rest of the band's rows (3/2 of 1/216 in a row) after the second.
Bytes Dots144line(const Source& src, Rect r) {
  const int width = r.w - r.w % 8 + 8, bands = (r.h + 15) / 16;
  Bytes b;
  for (int band = 0; band < bands; ++band) {
    const int rows = band + 1 < bands ? 16 : r.h - 16 * band;
    for (int pass = 0; pass < 2; ++pass) {
      Append(b, {0x1B, 'L', width % 256, width / 256});
      for (int x = 0; x < width; ++x) {
        int v = 0;
        for (int pin = 0; pin < 8; ++pin) {
          const int y = 16 * band + 2 * pin + pass;
          v = v << 1 | (x < r.w && y < r.h ? src.Pixel(r.x + x, r.y + y) : 0);
        }
        b.push_back(static_cast<uint8_t>(v));
      }
      Append(b, {0x0D, 0x1B, 'J', pass == 0 ? 1 : rows * 3 / 2 - 1});
    }
  }
  return b;
}

Bytes Sent144(const Source& src, Rect r) {
  Linebytes l;
  Builddots144(l, src.map, r);
  Capture cap;
  EXPECT_EQ(Sendwhole(cap.file(), l), 0);
  return cap.bytes();
}

TEST(Dots144, LineAgainstItsLayout) {
  const Source src(960, 60, 5);
  const Rect cases[] = {{0, 0, 951, 40},  // two whole bands and 8 rows, the widest line
                        {3, 1, 97, 16},   // one whole band, off byte
                        {0, 0, 8, 2},     // two rows
                        {5, 7, 650, 38}};
  for (const Rect& r : cases) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.w << "x" << r.h);
    EXPECT_EQ(Sent144(src, r), Dots144line(src, r));
  }
  Linebytes l;
  Builddots144(l, src.map, {0, 0, 100, 15});
  EXPECT_EQ(l.fault, "a line of 144 rows an inch must have an even number of rows\n");
  Builddots144(l, src.map, {0, 0, 960, 16});
  EXPECT_EQ(l.fault, "line too long for printing\n");
}

// Each dot of two lines where the preview puts it: 120 dpi across; down, row 2j of a band on
// pin j at 1/72 in apart and row 2j + 1 1/216 in below it, each band 1/9 in (16 rows) below
// the one before, with no row between the lines.
TEST(Dots144, LinesThroughThePreview) {
  const Source src(656, 40, 9);
  const Rect r{0, 0, 650, 40};
  const Page sheet = Twolines(Sent144(src, r));
  ASSERT_EQ(sheet.ydpi % 216, 0);
  const int across = sheet.xdpi / 120, fine = sheet.ydpi / 216;
  const auto down = [&](int n, int y) { return n * r.h * 3 / 2 + y / 16 * 24 + y % 16 / 2 * 3 + y % 2; };
  const Point at = Firstink(sheet), first = Firstink(src, r);
  ASSERT_GE(first.x, 0);
  const int ox = at.x - first.x * across, oy = at.y - down(0, first.y) * fine;
  for (int n = 0; n < 2; ++n)
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        ASSERT_EQ(Pagepixel(sheet, ox + x * across, oy + down(n, y) * fine), src.Pixel(x, y))
            << "line " << n << " dot " << x << "," << y;
}

}  // namespace
