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
// a filled triangle, a frame, and a zigzag of single-dot strokes. All of it lies right of
// 1.25 in: Ghostscript's epson device at 60 x 72 drops ink less than an inch from the paper's
// left edge (its stream starts its dot columns there).
const char* const page = R"(%!PS
36 0 translate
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

// Renders the page through Ghostscript: the device's stream, and pbmraw's bitmap at the same
// resolution of the page moved by shift (PostScript, or empty).
struct Rendering {
  std::string stream;
  Bitmap want;
};

bool Rendergs(const Tempdir& dir, const std::string& device, const std::string& resolution,
              const std::string& shift, Rendering& r) {
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=letter -r" + resolution + " ";
  Spill(dir / "want.ps", "%!PS\n" + shift + "\n" + page);
  if (!Succeeds(gs + "-sDEVICE=" + device + " -sOutputFile='" + (dir / "out.prn") + "' '" + (dir / "page.ps") + "'") ||
      !Succeeds(gs + "-sDEVICE=pbmraw -sOutputFile='" + (dir / "want.pbm") + "' '" + (dir / "want.ps") + "'"))
    return false;
  r.stream = Slurp(dir / "out.prn");
  return Readpbm(Slurp(dir / "want.pbm"), r.want);
}

// The P6 and LQ850 print no two adjacent dots at 360 dpi across: the devices clear the
// second last dot of every run in a row (and a run of two keeps its last), which the bitmap
// is put through before it is compared.
void Thinruns(Bitmap& b) {
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x + 1 < b.width; ++x)
      if (b.At(x, y) && b.At(x + 1, y) && (x + 2 == b.width || !b.At(x + 2, y)))
        b.px[static_cast<size_t>(y) * b.width + x] = 0;
}

// The sheet against the bitmap from the top-left corners of their ink: every dot a whole
// block of the sheet's pixels, and no ink on the sheet beyond them.
void Expectdots(const Page& sheet, const Bitmap& want, int devx, int devy) {
  ASSERT_EQ(sheet.xdpi % devx, 0) << sheet.xdpi << " dpi across";
  ASSERT_EQ(sheet.ydpi % devy, 0) << sheet.ydpi << " dpi down";
  const int dotw = sheet.xdpi / devx, doth = sheet.ydpi / devy;
  int wx, wy, sx, sy;
  Corner(want.width, want.height, [&](int x, int y) { return want.At(x, y); }, wx, wy);
  Corner(sheet.width, sheet.height, [&](int x, int y) { return Pagepixel(sheet, x, y); }, sx, sy);
  ASSERT_LT(wx, want.width);
  int wrong = 0, first = -1;
  long ink = 0;
  for (int y = wy; y < want.height; ++y)
    for (int x = wx; x < want.width; ++x) {
      const int X = sx + (x - wx) * dotw, Y = sy + (y - wy) * doth;
      bool same = true;
      for (int j = 0; j < doth; ++j)
        for (int i = 0; i < dotw; ++i) same &= Pagepixel(sheet, X + i, Y + j) == want.At(x, y);
      if (!same && first < 0) first = y * want.width + x;
      wrong += !same;
      ink += want.At(x, y);
    }
  EXPECT_EQ(wrong, 0) << "first at " << first % want.width << "," << first / want.width;
  long sheetink = 0;
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x) sheetink += Pagepixel(sheet, x, y);
  EXPECT_EQ(sheetink, ink * dotw * doth);
  EXPECT_GT(ink, 10000);
}

TEST(Ghostscript, PrinterDevicesPreviewAsTheirPage) {
  if (!Succeeds("command -v gs >/dev/null 2>&1")) GTEST_SKIP() << "gs not installed (Debian package ghostscript)";
  Tempdir dir;
  Spill(dir / "page.ps", page);
  // Ghostscript's epson device rasterises the page 0.8 of a row higher than pbmraw does, at
  // 72 and at 180 dpi down alike (at 72 dpi its frame is a row taller than pbmraw's). Its
  // stream carries that raster exactly, each band where its ESC J feeds of 24/216 (or 24/180)
  // in put it, and the preview follows the stream: pbmraw's page moved up by 0.8 row matches
  // it dot for dot.
  struct Case {
    const char* device;
    int devx, devy;  // the device's resolution
    Streamkind kind;
    bool raised = false;  // the device's raster lies 0.8 row up
    bool thinned = false;  // the device thins runs of dots (Thinruns)
  } cases[] = {
      {"ljet4", 600, 600, Streamkind::laser},
      {"ljet3", 300, 300, Streamkind::laser},
      // 9-pin: 8-dot bands of ESC K, L and * 3 (two passes of every other column at 240).
      {"epson", 60, 72, Streamkind::dots, true},
      {"epson", 120, 72, Streamkind::dots, true},
      {"epson", 240, 72, Streamkind::dots, true},
      {"ibmpro", 60, 72, Streamkind::dots},
      {"ibmpro", 120, 72, Streamkind::dots},
      {"ibmpro", 240, 72, Streamkind::dots},
      // The same after CAN.
      {"okiibm", 60, 72, Streamkind::dots},
      {"okiibm", 120, 72, Streamkind::dots},
      {"okiibm", 240, 72, Streamkind::dots},
      // 9-pin, three passes 1/216 in apart.
      {"eps9high", 60, 216, Streamkind::dots},
      {"eps9high", 120, 216, Streamkind::dots},
      {"eps9high", 240, 216, Streamkind::dots},
      // 24-pin: ESC * 32, 33, 39 and 40 (two passes of every other column at 360).
      {"epson", 60, 180, Streamkind::dots, true},
      {"epson", 120, 180, Streamkind::dots, true},
      {"epson", 180, 180, Streamkind::dots, true},
      {"epson", 360, 180, Streamkind::dots, true},
      // FS 3 and ESC + line spacing of 1/360 in: two passes of 1/180 in pins, a line feed apart.
      {"necp6", 180, 180, Streamkind::dots},
      {"necp6", 180, 360, Streamkind::dots},
      {"lq850", 180, 180, Streamkind::dots},
      {"lq850", 180, 360, Streamkind::dots},
      // ESC * 40 at 360 dpi across, thinned by the devices.
      {"necp6", 360, 180, Streamkind::dots, false, true},
      {"necp6", 360, 360, Streamkind::dots, false, true},
      {"lq850", 360, 180, Streamkind::dots, false, true},
      {"lq850", 360, 360, Streamkind::dots, false, true},
  };
  for (const Case& c : cases) {
    const std::string resolution = std::to_string(c.devx) + "x" + std::to_string(c.devy);
    SCOPED_TRACE(std::string(c.device) + " " + resolution);
    Rendering r;
    const std::string shift = c.raised ? "0 " + std::to_string(0.8 * 72 / c.devy) + " translate" : "";
    ASSERT_TRUE(Rendergs(dir, c.device, resolution, shift, r));
    std::vector<Page> pages;
    const Preview p = Previewstream(std::vector<uint8_t>(r.stream.begin(), r.stream.end()),
                                    {.kind = c.kind}, [&](const Page& page, int) {
                                      pages.push_back(page);
                                      return std::string();
                                    });
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.warning, "");
    ASSERT_EQ(pages.size(), 1u);
    if (c.thinned) Thinruns(r.want);
    Expectdots(pages[0], r.want, c.devx, c.devy);
  }
}

}  // namespace
