// Streams from Ghostscript's printer devices, which we did not write: a PostScript page of
// strokes and fills made here (no grey: a halftone's phase follows each device's origin), sent through a PCL device (delta rows, cursor moves
// over blank rows, offset registration) and an ESC/P device (bands of 8-dot columns, feeds),
// must preview as Ghostscript's own bitmap of the page at the device's resolution, dot for
// dot. The devices place the page by their printers' margins, so the two are compared from
// the top-left corners of their ink.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "preview/preview.h"
#include "tests/support/tempdir.h"

namespace {

// Everything well inside 8 in across, so that no printer clips it: a thick diagonal, a circle,
// a filled triangle, a frame, and a zigzag of single-dot strokes.
const char* const page = R"(%!PS
4 setlinewidth 72 90 moveto 500 700 lineto stroke
newpath 300 420 150 0 360 arc stroke
newpath 120 600 moveto 260 680 lineto 200 520 lineto closepath fill
330 120 160 90 rectfill 1 setgray 350 140 120 50 rectfill
0 setgray 1 setlinewidth 80 300 moveto 100 { 3 0 rlineto 0 2 rlineto -3 0 rlineto } repeat stroke
showpage
)";

struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> px;  // one byte a pixel
  int At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// A P4 file's pixels (Ghostscript's header carries a comment).
bool Readpbm(const std::string& bytes, Bitmap& b) {
  size_t at = 0;
  auto word = [&] {  // the next word of the header, comments skipped
    for (;;) {
      while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
      if (at == bytes.size() || bytes[at] != '#') break;
      while (at < bytes.size() && bytes[at] != '\n') ++at;
    }
    const size_t start = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
  };
  if (word() != "P4") return false;
  b.width = std::stoi(word());
  b.height = std::stoi(word());
  ++at;
  const size_t stride = (b.width + 7) / 8;
  if (bytes.size() - at < stride * b.height) return false;
  b.px.resize(static_cast<size_t>(b.width) * b.height);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      b.px[static_cast<size_t>(y) * b.width + x] = bytes[at + y * stride + x / 8] >> (7 - x % 8) & 1;
  return true;
}

// The top-left corner of the ink: its first row and first column.
void Corner(int width, int height, const std::function<int(int, int)>& ink, int& x0, int& y0) {
  x0 = width, y0 = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ink(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y);
}

bool Succeeds(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

TEST(Ghostscript, PrinterDevicesPreviewAsTheirPage) {
  if (!Succeeds("command -v gs >/dev/null 2>&1")) GTEST_SKIP() << "gs not installed (Debian package ghostscript)";
  Tempdir dir;
  Spill(dir / "page.ps", page);
  struct Case {
    const char* device;
    const char* resolution;  // the device's, across and down
    Streamkind kind;
    int dotw, doth;          // a dot's pixels on the preview's sheet
  } cases[] = {
      {"ljet4", "600", Streamkind::laser, 1, 1},
      {"ljet3", "300", Streamkind::laser, 1, 1},
      {"ibmpro", "120x72", Streamkind::dots, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=letter -r" +
                           std::string(c.resolution) + " ";
    const std::string input = " '" + (dir / "page.ps") + "'";
    ASSERT_TRUE(Succeeds(gs + "-sDEVICE=" + c.device + " -sOutputFile='" + (dir / "out.prn") + "'" + input));
    ASSERT_TRUE(Succeeds(gs + "-sDEVICE=pbmraw -sOutputFile='" + (dir / "want.pbm") + "'" + input));
    Bitmap want;
    ASSERT_TRUE(Readpbm(Slurp(dir / "want.pbm"), want));
    const std::string stream = Slurp(dir / "out.prn");
    std::vector<Page> pages;
    const Preview p = Previewstream(std::vector<uint8_t>(stream.begin(), stream.end()),
                                    {.kind = c.kind}, [&](const Page& page, int) {
                                      pages.push_back(page);
                                      return std::string();
                                    });
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.warning, "");
    ASSERT_EQ(pages.size(), 1u);
    const Page& sheet = pages[0];
    int wx, wy, sx, sy;
    Corner(want.width, want.height, [&](int x, int y) { return want.At(x, y); }, wx, wy);
    Corner(sheet.width, sheet.height, [&](int x, int y) { return Pagepixel(sheet, x, y); }, sx, sy);
    ASSERT_LT(wx, want.width);
    // Every dot of Ghostscript's page, from its corner, is a whole block on the sheet, and
    // the sheet holds no ink beyond them.
    int wrong = 0, first = -1;
    long ink = 0;
    for (int y = wy; y < want.height; ++y)
      for (int x = wx; x < want.width; ++x) {
        const int X = sx + (x - wx) * c.dotw, Y = sy + (y - wy) * c.doth;
        bool same = true;
        for (int j = 0; j < c.doth; ++j)
          for (int i = 0; i < c.dotw; ++i) same &= Pagepixel(sheet, X + i, Y + j) == want.At(x, y);
        if (!same && first < 0) first = y * want.width + x;
        wrong += !same;
        ink += want.At(x, y);
      }
    EXPECT_EQ(wrong, 0) << "first at " << first % want.width << "," << first / want.width;
    long sheetink = 0;
    for (int y = 0; y < sheet.height; ++y)
      for (int x = 0; x < sheet.width; ++x) sheetink += Pagepixel(sheet, x, y);
    EXPECT_EQ(sheetink, ink * c.dotw * c.doth);
    EXPECT_GT(ink, 10000);
  }
}

}  // namespace
