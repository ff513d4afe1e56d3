// Streams from Ghostscript's printer devices, which we did not write: a PostScript page of
// strokes and fills made here (no grey: a halftone's phase follows each device's origin), sent
// through its PCL devices (delta rows, cursor moves over blank rows, offset registration), its
// ESC/P devices (bands of 8- and 24-dot columns, feeds, interleaved passes) and its ESC/P2
// devices and uniprint configurations (raster bands in runs, absolute and relative feeds, passes
// woven across and down), must preview as Ghostscript's own bitmap of the page at the device's
// resolution, dot for dot. The devices place the page by their printers' margins, so the two
// are compared from the top-left corners of their ink.
//
// Devices gs -h lists that are not tested here, and why:
// - escp and jetp3852 are no ESC/P printers: escp (gdevescpage) speaks the ESC/Page language
//   of Epson's page printers, jetp3852 (the IBM 3852) a colour protocol of its own.
// - The other dot-matrix devices speak other printers' languages (appledmp, iwhi/iwlo/iwlq,
//   la50/la70/la75, m8510, oki182, t4693d, tek4696, and so on).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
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

bool Bit(const Page& b, int x, int y) {
  return b.bits[static_cast<size_t>(y) * b.stride + x / 8] >> (7 - x % 8) & 1;
}

// The runs of ink in row y, as [x0, x1) pairs.
std::vector<std::pair<int, int>> Runs(const Page& b, int y) {
  std::vector<std::pair<int, int>> runs;
  const uint8_t* row = b.bits.data() + static_cast<size_t>(y) * b.stride;
  for (int x = 0; x < b.width;) {
    if (row[x / 8] == 0 && x % 8 == 0) {
      x += 8;
      continue;
    }
    if (!Bit(b, x, y)) {
      ++x;
      continue;
    }
    int end = x;
    while (end < b.width && Bit(b, end, y)) ++end;
    runs.emplace_back(x, end);
    x = end;
  }
  return runs;
}

void Setbits(Page& b, int y, int x0, int x1) {
  if (y < 0 || y >= b.height) return;
  for (int x = std::max(x0, 0); x < std::min(x1, b.width); ++x)
    b.bits[static_cast<size_t>(y) * b.stride + x / 8] |= static_cast<uint8_t>(0x80 >> x % 8);
}

// A P4 file's pixels (Ghostscript's header carries a comment).
bool Readpbm(const std::string& bytes, Page& b) {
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
  const int width = std::stoi(word()), height = std::stoi(word());
  ++at;
  b = Newpage(width, height, 0, 0);
  if (bytes.size() - at < b.bits.size()) return false;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), b.bits.size(), b.bits.begin());
  return true;
}

// The top-left corner of the ink: its first row and first column (width, height when blank).
void Corner(const Page& b, int& x0, int& y0) {
  x0 = b.width, y0 = b.height;
  for (int y = 0; y < b.height; ++y) {
    const std::vector<std::pair<int, int>> runs = Runs(b, y);
    if (runs.empty()) continue;
    y0 = std::min(y0, y);
    x0 = std::min(x0, runs.front().first);
  }
}

bool Succeeds(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

bool Havegs() {
  return Succeeds("command -v gs >/dev/null 2>&1");
}

// Renders the page through Ghostscript: the device's stream, and pbmraw's bitmap at the same
// resolution of the page moved by shift (PostScript, or empty). Both are rendered as whole
// pages: Ghostscript renders a page past its bitmap limit (a colour device's at 360 dpi) in
// bands, which decide an edge pixel that lies exactly on the grid otherwise than a whole page.
struct Rendering {
  std::string stream;
  Page want;
};

bool Rendergs(const Tempdir& dir, const std::string& device, const std::string& resolution,
              const std::string& shift, Rendering& r) {
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -dMaxBitmap=2000000000 -sPAPERSIZE=letter ";
  Spill(dir / "page.ps", page);
  Spill(dir / "want.ps", "%!PS\n" + shift + "\n" + page);
  if (!Succeeds(gs + device + " -sOutputFile='" + (dir / "out.prn") + "' '" + (dir / "page.ps") + "'") ||
      !Succeeds(gs + "-r" + resolution + " -sDEVICE=pbmraw -sOutputFile='" + (dir / "want.pbm") + "' '" +
                (dir / "want.ps") + "'"))
    return false;
  r.stream = Slurp(dir / "out.prn");
  return Readpbm(Slurp(dir / "want.pbm"), r.want);
}

// The P6 and LQ850 print no two adjacent dots at 360 dpi across: the devices clear the
// second last dot of every run in a row (and a run of two keeps its last), which the bitmap
// is put through before it is compared.
void Thinruns(Page& b) {
  for (int y = 0; y < b.height; ++y)
    for (const auto& [x0, x1] : Runs(b, y))
      if (x1 - x0 >= 2) b.bits[static_cast<size_t>(y) * b.stride + (x1 - 2) / 8] &= static_cast<uint8_t>(~(0x80 >> (x1 - 2) % 8));
}

// The sheet against the bitmap from the top-left corners of their ink: every dot a whole
// block of the sheet's pixels, and no ink on the sheet beyond them.
void Expectdots(const Page& sheet, const Page& want, int devx, int devy) {
  ASSERT_EQ(sheet.xdpi % devx, 0) << sheet.xdpi << " dpi across";
  ASSERT_EQ(sheet.ydpi % devy, 0) << sheet.ydpi << " dpi down";
  const int dotw = sheet.xdpi / devx, doth = sheet.ydpi / devy;
  int wx, wy, sx, sy;
  Corner(want, wx, wy);
  Corner(sheet, sx, sy);
  ASSERT_LT(wx, want.width);
  // The bitmap's dots as the sheet should hold them.
  Page expect = Newpage(sheet.width, sheet.height, sheet.xdpi, sheet.ydpi);
  long ink = 0;
  for (int y = wy; y < want.height; ++y)
    for (const auto& [x0, x1] : Runs(want, y)) {
      ink += x1 - x0;
      for (int j = 0; j < doth; ++j)
        Setbits(expect, sy + (y - wy) * doth + j, sx + (x0 - wx) * dotw, sx + (x1 - wx) * dotw);
    }
  EXPECT_GT(ink, 10000);
  if (expect.bits == sheet.bits) return;
  long wrong = 0;
  int first = -1;
  for (size_t i = 0; i < expect.bits.size(); ++i)
    if (const uint8_t d = expect.bits[i] ^ sheet.bits[i]) {
      wrong += __builtin_popcount(d);
      if (first < 0) first = static_cast<int>(i / sheet.stride) * sheet.width + static_cast<int>(i % sheet.stride) * 8 + __builtin_clz(d) - 24;
    }
  const int x = first % sheet.width, y = first / sheet.width;
  ADD_FAILURE() << wrong << " sheet pixels differ; the first at " << x << "," << y << " of the sheet, dot "
                << wx + (x - sx) / dotw << "," << wy + (y - sy) / doth << " of the bitmap, which has "
                << (Bit(expect, x, y) ? "ink" : "none") << " there";
}

// What the device's raster has that pbmraw's does not.
enum class Adjust {
  none,
  thinned,  // no two adjacent dots in a row (Thinruns)
};

// A device whose margins move its page's origin by a fraction of a dot rasterises the page that
// much off pbmraw's grid (Ghostscript keeps a device's margins in pixels at the resolution it
// was built for, whatever -r says, and moves the origin by them): pbmraw's page is moved the same
// way, by dots across (right) and down (up).
struct Offset {
  double x = 0, y = 0;
};
struct Case {
  std::string name;    // the test's: the device and its resolution
  std::string device;  // Ghostscript's arguments that choose and set up the device
  int devx, devy;      // the device's resolution
  Streamkind kind = Streamkind::dots;
  Adjust adjust = Adjust::none;
  Offset offset{};
};

Case Dev(const std::string& device, int devx, int devy, Offset offset = {}, Adjust adjust = Adjust::none,
         Streamkind kind = Streamkind::dots) {
  const std::string resolution = std::to_string(devx) + "x" + std::to_string(devy);
  return {device + "_" + resolution, "-sDEVICE=" + device + " -r" + resolution, devx, devy, kind, adjust, offset};
}

// Ghostscript's epson device: 0.8 row up (its stream carries that raster exactly).
constexpr Offset epson{0, 0.8};
// st800 and ap3250: left margins of 0.13 and 0.18 in, top 0.34 in, at 360 dpi.
constexpr Offset stylus{0.2, 0.4};

// uniprint's configurations carry transfer curves for their inks and papers (the Stylus
// Color 800's black reaches 40% on inkjet paper), which dither a solid black; set linear,
// the page's black prints solid, as pbmraw's does.
Case Uniprint(const std::string& config, int devx, int devy, bool grey) {
  const std::string linear = grey ? " -dupWhiteTransfer='{1.0 0.0}'"
                                  : " -dupBlackTransfer='{0.0 1.0}' -dupCyanTransfer='{0.0 1.0}'"
                                    " -dupMagentaTransfer='{0.0 1.0}' -dupYellowTransfer='{0.0 1.0}'";
  return {"uniprint_" + config, "@" + config + ".upp" + linear, devx, devy};
}

std::vector<Case> Cases() {
  return {
      Dev("ljet4", 600, 600, {}, Adjust::none, Streamkind::laser),
      Dev("ljet3", 300, 300, {}, Adjust::none, Streamkind::laser),
      // Ghostscript's epson device rasterises the page 0.8 of a row higher than pbmraw does,
      // at 72 and at 180 dpi down alike (at 72 dpi its frame is a row taller than pbmraw's).
      // Its stream carries that raster exactly, each band where its ESC J feeds of 24/216 (or
      // 24/180) in put it, and the preview follows the stream. 9-pin: 8-dot bands of ESC K, L and * 3 (two passes of
      // every other column at 240).
      Dev("epson", 60, 72, epson),
      Dev("epson", 120, 72, epson),
      Dev("epson", 240, 72, epson),
      Dev("ibmpro", 60, 72),
      Dev("ibmpro", 120, 72),
      Dev("ibmpro", 240, 72),
      // The same after CAN.
      Dev("okiibm", 60, 72),
      Dev("okiibm", 120, 72),
      Dev("okiibm", 240, 72),
      // 9-pin, three passes 1/216 in apart.
      Dev("eps9high", 60, 216),
      Dev("eps9high", 120, 216),
      Dev("eps9high", 240, 216),
      // 24-pin: ESC * 32, 33, 39 and 40 (two passes of every other column at 360).
      Dev("epson", 60, 180, epson),
      Dev("epson", 120, 180, epson),
      Dev("epson", 180, 180, epson),
      Dev("epson", 360, 180, epson),
      // FS 3 and ESC + line spacing of 1/360 in: two passes of 1/180 in pins, a line feed apart.
      Dev("necp6", 180, 180),
      Dev("necp6", 180, 360),
      Dev("lq850", 180, 180),
      Dev("lq850", 180, 360),
      // ESC * 40 at 360 dpi across, thinned by the devices.
      Dev("necp6", 360, 180, {}, Adjust::thinned),
      Dev("necp6", 360, 360, {}, Adjust::thinned),
      Dev("lq850", 360, 180, {}, Adjust::thinned),
      Dev("lq850", 360, 360, {}, Adjust::thinned),
      // ESC/P2: bands of 24 raster rows in runs, ESC ( v over blank rows, a line feed of
      // ESC + n/360 in after each band; the three resolutions the devices take.
      Dev("st800", 180, 180, stylus),
      Dev("st800", 360, 180, stylus),
      Dev("st800", 360, 360, stylus),
      Dev("ap3250", 180, 180, stylus),
      Dev("ap3250", 360, 180, stylus),
      Dev("ap3250", 360, 360, stylus),
      // One raster row a band, placed by line feeds or ESC ( V, in ESC ( U units of
      // 3600/dpi; 180, 360 and 720 dpi each way (the densities ESC . takes).
      Dev("stcolor", 180, 180),
      Dev("stcolor", 360, 180),
      Dev("stcolor", 360, 360),
      Dev("stcolor", 720, 360),
      Dev("stcolor", 720, 720),
      Dev("stcolor", 180, 360),
      Dev("stcolor", 360, 720),
      // uniprint's ESC/P2 configurations: the printers' nozzles 1/90 or 1/180 in apart, the
      // passes woven down by feeds of 1/720 in steps, and across at 1440 dpi by ESC ( \ moves
      // of 1/1440 in; @EJL lines first.
      Uniprint("PM760p", 720, 720, false),
      Uniprint("PM760pl", 360, 360, false),
      Uniprint("PM820p", 720, 720, false),
      Uniprint("PM820pl", 360, 360, false),
      Uniprint("Stc670p", 720, 720, false),
      Uniprint("Stc670pl", 360, 360, false),
      Uniprint("Stc680p", 720, 720, false),
      Uniprint("Stc680pl", 360, 360, false),
      Uniprint("Stc740p", 720, 720, false),
      Uniprint("Stc740pl", 360, 360, false),
      Uniprint("Stc760p", 720, 720, false),
      Uniprint("Stc760pl", 360, 360, false),
      Uniprint("Stc777p", 720, 720, false),
      Uniprint("Stc777pl", 360, 360, false),
      Uniprint("Stp720p", 720, 720, false),
      Uniprint("Stp720pl", 360, 360, false),
      Uniprint("Stp870p", 720, 720, false),
      Uniprint("Stp870pl", 360, 360, false),
      Uniprint("st640ih", 1440, 720, false),
      Uniprint("st640ihg", 1440, 720, true),
      Uniprint("st640p", 720, 720, false),
      Uniprint("st640pg", 720, 720, true),
      Uniprint("st640pl", 360, 360, false),
      Uniprint("st640plg", 360, 360, true),
      Uniprint("stc", 360, 360, false),
      Uniprint("stc1520h", 1440, 720, false),
      Uniprint("stc2", 360, 360, false),
      Uniprint("stc200_h", 360, 720, false),
      Uniprint("stc2_h", 720, 720, false),
      Uniprint("stc2s_h", 720, 720, false),
      Uniprint("stc500p", 360, 360, false),
      Uniprint("stc500ph", 720, 720, false),
      Uniprint("stc600ih", 1440, 720, false),
      Uniprint("stc600p", 720, 720, false),
      Uniprint("stc600pl", 360, 360, false),
      Uniprint("stc640p", 720, 720, false),
      Uniprint("stc740ih", 1440, 720, false),
      Uniprint("stc800ih", 1440, 720, false),
      Uniprint("stc800p", 720, 720, false),
      Uniprint("stc800pl", 360, 360, false),
      Uniprint("stc_h", 720, 720, false),
      Uniprint("stc_l", 360, 360, false),
      Uniprint("stcany", 360, 360, false),
      Uniprint("stcany_h", 720, 720, false),
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Ghostscript : public testing::TestWithParam<Case> {};

TEST_P(Ghostscript, PrinterDevicePreviewsAsItsPage) {
  if (!Havegs()) GTEST_SKIP() << "gs not installed (Debian package ghostscript)";
  const Case& c = GetParam();
  Tempdir dir;
  Rendering r;
  const std::string shift =
      std::to_string(c.offset.x * 72 / c.devx) + " " + std::to_string(c.offset.y * 72 / c.devy) + " translate";
  ASSERT_TRUE(Rendergs(dir, c.device, std::to_string(c.devx) + "x" + std::to_string(c.devy), shift, r));
  std::vector<Page> pages;
  const Preview p = Previewstream(std::vector<uint8_t>(r.stream.begin(), r.stream.end()), {.kind = c.kind},
                                  [&](const Page& page, int) {
                                    pages.push_back(page);
                                    return std::string();
                                  });
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.warning, "");
  ASSERT_EQ(pages.size(), 1u);
  if (c.adjust == Adjust::thinned) Thinruns(r.want);
  Expectdots(pages[0], r.want, c.devx, c.devy);
}

INSTANTIATE_TEST_SUITE_P(Devices, Ghostscript, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
