// Streams from Ghostscript's printer devices, which we did not write: a PostScript page of
// strokes and fills made here (no grey: a halftone's phase follows each device's origin), sent
// through its PCL devices (delta rows, cursor moves over blank rows, offset registration), its
// ESC/P devices (bands of 8- and 24-dot columns, feeds, interleaved passes) and its ESC/P2
// devices and uniprint configurations (raster bands in runs, absolute and relative feeds, passes
// woven across and down), must preview as Ghostscript's own bitmap of the page at the device's
// resolution, dot for dot. The devices place the page by their printers' margins, so the two
// are compared from the top-left corners of their ink.
//
// Where a device's stream does not draw its own bitmap, the case says so and pins the stream's
// own geometry: the bitmap is made into the picture the stream draws (eps9mid, okiibm at 144
// dpi down, stcolor at 1440 across), and the preview must equal that, dot for dot.
//
// Devices gs -h lists that are not tested here, and why:
// - escp and jetp3852 are no ESC/P printers: escp sends PCL-style raster commands (ESC * r,
//   ESC * t 360 R) and ESC | blocks of its own, jetp3852 (the IBM 3852) a colour ink-jet
//   protocol of its own; escpage and the epl and lp devices select ESC/Page, the language of
//   Epson's page printers, by @EJL.
// - The other dot-matrix and ink-jet devices speak other printers' languages (appledmp,
//   iwhi/iwlo/iwlq, la50/la70/la75, m8510, oki182, t4693d, tek4696, the Canon and HP ones).
// - epson and epsonc at 216 dpi down are for 24-pin printers of 1/216 in pins and feeds (by
//   the devices' own note a printer takes 60 and 180, or 72 and 216), which ESC/P's 24-pin
//   commands do not describe; epsonc has no 240 dpi 24-dot mode.
// - uniprint's Stylus Color 300 configurations send each 64-row band as a map of the
//   printer's nozzles (upNozzleMapRowMask, upNozzleMapMaskScanOffset). In the black ones
//   (stc300bm, stc300bl) rows 2, 4 and 5 of every six carry scan lines 0, 2 and 4 (0, 1, 2) of
//   a group, a layout ESC . does not describe: the preview draws the rows 1/360 in apart as the
//   command says, and the page comes out in stripes. In the colour one (stc300) each row lands
//   where its scan line is, but the writer measures a band's width on the first row of each
//   group only and cuts the other rows' dots right of it: 12 dots of the page are not in the
//   stream.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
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

// The same page in colours: the frame red, the triangle green, the circle blue, the
// diagonal black. Its reference draws every colour black.
const char* const colourpage = R"(%!PS
36 0 translate
4 setlinewidth 0 0 0 setrgbcolor 72 90 moveto 500 700 lineto stroke
0 0 1 setrgbcolor newpath 300 420 150 0 360 arc stroke
0 1 0 setrgbcolor newpath 120 600 moveto 260 680 lineto 200 520 lineto closepath fill
1 0 0 setrgbcolor 330 120 160 90 rectfill 1 1 1 setrgbcolor 350 140 120 50 rectfill
1 0 1 setrgbcolor 1 setlinewidth 80 300 moveto 100 { 3 0 rlineto 0 2 rlineto -3 0 rlineto } repeat stroke
showpage
)";
const char* const inkonly = "/setrgbcolor { add add 3 eq { 1 } { 0 } ifelse setgray } bind def";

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
  Offset offset{};
  // Where the stream's dots land, when that is not pbmraw's bitmap: the bitmap made into the
  // picture the stream draws (at the resolution it sets in xdpi and ydpi).
  Page (*geometry)(const Page& bitmap) = nullptr;
  int pins = 0;         // named to the preview; 0 it tells
  bool colour = false;  // the page in colours
  // Writes into the test's directory what the device's arguments name there ({dir}); false
  // when what it needs is not installed.
  bool (*setup)(const Tempdir& dir) = nullptr;

  Case Moved(Offset o) const { Case c = *this; c.offset = o; return c; }
  Case Through(Page (*g)(const Page&)) const { Case c = *this; c.geometry = g; return c; }
  Case Pins(int n) const { Case c = *this; c.pins = n; return c; }
  Case Colour() const { Case c = *this; c.colour = true; c.name += "_colour"; return c; }
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Case Dev(const std::string& device, int devx, int devy, Streamkind kind = Streamkind::dots) {
  const std::string resolution = std::to_string(devx) + "x" + std::to_string(devy);
  return {device + "_" + resolution, "-sDEVICE=" + device + " -r" + resolution, devx, devy, kind};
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

// uniprint's sipixa6.upp (the SiPix A6, 48 dots a column by ESC * 73) as Debian's ghostscript
// has it stops gs: two of its lines lack their "=" (-dupEndPageCommand"<0d 0a>"). The copy in
// the test's directory has them.
bool Mendsipix(const Tempdir& dir) {
  for (const auto& version : std::filesystem::directory_iterator("/usr/share/ghostscript")) {
    std::string text = Slurp(version.path() / "lib" / "sipixa6.upp");
    if (text.empty()) continue;
    for (const char* line : {"-dupEndPageCommand", "-dupEndJobCommand"})
      if (const size_t at = text.find(std::string(line) + "\""); at != std::string::npos)
        text.insert(at + std::strlen(line), "=");
    Spill(dir / "sipixa6.upp", text);
    return true;
  }
  return false;
}

// Renders the page through Ghostscript: the device's stream, and pbmraw's bitmap at the same
// resolution of the page moved as the case says. Both are rendered as whole pages: Ghostscript
// renders a page past its bitmap limit (a colour device's at 360 dpi) in bands, which decide an
// edge pixel that lies exactly on the grid otherwise than a whole page.
struct Rendering {
  std::string stream;
  Page want;
};

bool Rendergs(const Tempdir& dir, const Case& c, Rendering& r) {
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -dMaxBitmap=2000000000 -sPAPERSIZE=letter ";
  const std::string shift =
      std::to_string(c.offset.x * 72 / c.devx) + " " + std::to_string(c.offset.y * 72 / c.devy) + " translate";
  const char* const drawn = c.colour ? colourpage : page;
  Spill(dir / "page.ps", drawn);
  Spill(dir / "want.ps", "%!PS\n" + shift + "\n" + (c.colour ? inkonly : "") + "\n" + drawn);
  const std::string resolution = std::to_string(c.devx) + "x" + std::to_string(c.devy);
  std::string device = c.device;
  if (const size_t at = device.find("{dir}"); at != std::string::npos) device.replace(at, 5, dir.path());
  if (!Succeeds(gs + device + " -sOutputFile='" + (dir / "out.prn") + "' '" + (dir / "page.ps") + "'") ||
      !Succeeds(gs + "-r" + resolution + " -sDEVICE=pbmraw -sOutputFile='" + (dir / "want.pbm") + "' '" +
                (dir / "want.ps") + "'"))
    return false;
  r.stream = Slurp(dir / "out.prn");
  if (!Readpbm(Slurp(dir / "want.pbm"), r.want)) return false;
  r.want.xdpi = c.devx, r.want.ydpi = c.devy;
  return true;
}

uint8_t* Row(Page& b, int y) {
  return b.bits.data() + static_cast<size_t>(y) * b.stride;
}

bool Blankrow(const Page& b, int y) {
  const uint8_t* row = b.bits.data() + static_cast<size_t>(y) * b.stride;
  return std::all_of(row, row + b.stride, [](uint8_t v) { return v == 0; });
}

// The P6 and LQ850 print no two adjacent dots at 360 dpi across: the devices clear the
// second last dot of every run in a row (and a run of two keeps its last).
Page Thinruns(const Page& bitmap) {
  Page b = bitmap;
  for (int y = 0; y < b.height; ++y)
    for (const auto& [x0, x1] : Runs(b, y))
      if (x1 - x0 >= 2) Row(b, y)[(x1 - 2) / 8] &= static_cast<uint8_t>(~(0x80 >> (x1 - 2) % 8));
  return b;
}

// eps9mid sends its 1/216 in rows as eps9high does, in groups of 24 (the first row that is not
// blank starts one; blank rows between are fed over one by one), each group in three passes
// 1/216 in apart of every third row; so every row lands where the bitmap has it. But the device
// ORs only the first three rows of each group with the next (meaning to OR them all, so that
// printers that cannot print adjacent dots print every one in a single pass), and in the first
// and third pass sends only the even columns (its runs start at even columns: tab stops are
// whole 1/10 in).
Page Eps9mid(const Page& bitmap) {
  Page b = bitmap;
  for (int g = 0; g < b.height;) {
    if (Blankrow(bitmap, g)) {
      ++g;
      continue;
    }
    for (int k = 0; k < 24 && g + k < b.height; ++k) {
      uint8_t* row = Row(b, g + k);
      if (k < 3 && g + k + 1 < b.height)
        for (int i = 0; i < b.stride; ++i) row[i] |= bitmap.bits[static_cast<size_t>(g + k + 1) * b.stride + i];
      if (k % 3 != 1)
        for (int i = 0; i < b.stride; ++i) row[i] &= 0xAA;
    }
    g += 24;
  }
  return b;
}

// eps9mid at 144 dpi down (or any other) sends its rows just as at 216: 1/216 in apart, the
// page 2/3 of its height.
Page Eps9mid144(const Page& bitmap) {
  Page b = Eps9mid(bitmap);
  b.ydpi = 216;
  return b;
}

// okiibm at 144 dpi down sends each 16 rows of 1/144 in as two passes of every other row, and
// moves by ESC J in 1/216 in: 3 for each two rows, and between the passes (and for an odd
// row fed over) 1 or 2 by turns, for the Okidata, which feeds 1/144 in steps and rounds a
// 1/216 in request down (ESC J 1 from where it stands at a whole 1/72 in does nothing, the next
// two move 1/144 in each). Taken as 1/216 in feeds, as ESC/P has them, the second pass lies 1/216
// in below its rows' place or 2/216 in, by turns. The picture is at 216 dpi down, each row of
// the bitmap a row of it where the stream's feeds put it.
Page Okiibm144(const Page& bitmap) {
  Page p = Newpage(bitmap.width, bitmap.height * 3 / 2 + 4, bitmap.xdpi, 216);
  int64_t t = 0;  // where the stream stands, in 1/216 in
  int phase = 0, skip = 0;
  const auto step = [&] {  // the 1/144 in move the device sends as ESC J 1 or 2
    const int n = phase == 0 ? 2 : 1;
    t += n, phase = (phase + n) % 3;
  };
  for (int g = 0; g < bitmap.height;) {
    if (Blankrow(bitmap, g)) {
      ++g, ++skip;
      continue;
    }
    if (skip & 1) step(), --skip;
    t += skip / 2 * 3;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass) step();
      for (int j = 0; j < 8 && g + 2 * j + pass < bitmap.height; ++j)
        if (t + 3 * j < p.height)
          std::copy_n(bitmap.bits.begin() + static_cast<std::ptrdiff_t>(g + 2 * j + pass) * bitmap.stride, bitmap.stride,
                      Row(p, static_cast<int>(t + 3 * j)));
    }
    skip = 15;
    g += 16;
  }
  return p;
}

// stcolor at 1440 dpi across sends ESC . with h = 2, 3600 / 1440 cut to a whole number: its
// columns are 1/1800 in apart, and the page comes out 0.8 of its width.
Page Columns1800(const Page& bitmap) {
  Page b = bitmap;
  b.xdpi = 1800;
  return b;
}

// The sheet against the picture from the top-left corners of their ink: every dot a whole
// block of the sheet's pixels, and no ink on the sheet beyond them.
void Expectdots(const Page& sheet, const Page& want) {
  ASSERT_EQ(sheet.xdpi % want.xdpi, 0) << sheet.xdpi << " dpi across";
  ASSERT_EQ(sheet.ydpi % want.ydpi, 0) << sheet.ydpi << " dpi down";
  const int dotw = sheet.xdpi / want.xdpi, doth = sheet.ydpi / want.ydpi;
  int wx, wy, sx, sy;
  Corner(want, wx, wy);
  Corner(sheet, sx, sy);
  ASSERT_LT(wx, want.width);
  // The picture's dots as the sheet should hold them.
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
                << wx + (x - sx) / dotw << "," << wy + (y - sy) / doth << " of the picture, which has "
                << (Bit(expect, x, y) ? "ink" : "none") << " there";
}

// How many dots of the picture differ from the bitmap's of the same size: a pinned geometry
// that differs nowhere would pin nothing.
long Differing(const Page& a, const Page& b) {
  long n = 0;
  for (size_t i = 0; i < a.bits.size(); ++i) n += __builtin_popcount(a.bits[i] ^ b.bits[i]);
  return n;
}

std::vector<Case> Cases() {
  return {
      Dev("ljet4", 600, 600, Streamkind::laser),
      Dev("ljet3", 300, 300, Streamkind::laser),
      // Ghostscript's epson device rasterises the page 0.8 of a row higher than pbmraw does,
      // at 72 and at 180 dpi down alike (at 72 dpi its frame is a row taller than pbmraw's).
      // Its stream carries that raster exactly, each band where its ESC J feeds of 24/216 (or
      // 24/180) in put it, and the preview follows the stream. 9-pin: 8-dot bands of ESC K, L and * 3 (two passes of
      // every other column at 240).
      Dev("epson", 60, 72).Moved(epson),
      Dev("epson", 120, 72).Moved(epson),
      Dev("epson", 240, 72).Moved(epson),
      // The same 60 dpi down on a 24-pin printer (--pins 24).
      Dev("epson", 60, 60).Moved(epson).Pins(24),
      Dev("epson", 120, 60).Moved(epson).Pins(24),
      Dev("epson", 240, 60).Moved(epson).Pins(24),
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
      Dev("epson", 60, 180).Moved(epson),
      Dev("epson", 120, 180).Moved(epson),
      Dev("epson", 180, 180).Moved(epson),
      Dev("epson", 360, 180).Moved(epson),
      // FS 3 and ESC + line spacing of 1/360 in: two passes of 1/180 in pins, a line feed apart.
      Dev("necp6", 180, 180),
      Dev("necp6", 180, 360),
      Dev("lq850", 180, 180),
      Dev("lq850", 180, 360),
      // ESC * 40 at 360 dpi across, thinned by the devices.
      Dev("necp6", 360, 180).Through(Thinruns),
      Dev("necp6", 360, 360).Through(Thinruns),
      Dev("lq850", 360, 180).Through(Thinruns),
      Dev("lq850", 360, 360).Through(Thinruns),
      // eps9mid: eps9high's three passes 1/216 in apart, with its own changes to the rows and
      // columns sent (Eps9mid); its resolution down is 216 (3 x 72); at 144 its rows still go
      // 1/216 in apart.
      Dev("eps9mid", 60, 216).Through(Eps9mid),
      Dev("eps9mid", 120, 216).Through(Eps9mid),
      Dev("eps9mid", 240, 216).Through(Eps9mid),
      Dev("eps9mid", 120, 144).Through(Eps9mid144),
      // okiibm at 144 dpi down: two passes by the Okidata's 1/144 in feeds (Okiibm144).
      Dev("okiibm", 60, 144).Through(Okiibm144),
      Dev("okiibm", 120, 144).Through(Okiibm144),
      Dev("okiibm", 240, 144).Through(Okiibm144),
      // epsonc: the epson device's bands with ESC r before each colour's pass and HT to the
      // first dot; every colour is ink on the sheet, so the colour page shows as the same page
      // in black. 9-pin at 72 dpi down, 24-pin at 180 (ESC * 32, 33, 39, 40 in two passes).
      Dev("epsonc", 60, 72),
      Dev("epsonc", 120, 72),
      Dev("epsonc", 240, 72),
      Dev("epsonc", 60, 180),
      Dev("epsonc", 120, 180),
      Dev("epsonc", 180, 180),
      Dev("epsonc", 360, 180),
      // 60 dpi down is a 24-pin printer's 8-dot graphics (every third pin, ESC J 3/180 in a
      // row), which the stream does not tell: --pins 24 says it.
      Dev("epsonc", 60, 60).Pins(24),
      Dev("epsonc", 120, 60).Pins(24),
      Dev("epsonc", 240, 60).Pins(24),
      Dev("epsonc", 120, 72).Colour(),
      Dev("epsonc", 240, 72).Colour(),
      Dev("epsonc", 180, 180).Colour(),
      Dev("epsonc", 360, 180).Colour(),
      // uniprint's configurations for the NEC Pinwriter P2X: ESC * 39 and ESC * 33 bands
      // placed by FS $ and fed by FS 3 line spacing, two passes across and two down.
      Uniprint("necp2x", 360, 360, true),
      Uniprint("necp2x6", 360, 360, true),
      // The SiPix A6: 48-dot columns of ESC * 73 at 360 dpi, fed by ESC + n/360 in, from a
      // mended copy of its configuration (Mendsipix). Its left margin of 20 pt (the others'
      // are 9 pt, 1/8 in) is no whole binary fraction of an inch: the origin moves a hair past
      // the 100 dots, and a frame's edge that lies on the grid takes the column before it;
      // pbmraw's page moved 1/1000 dot left does the same.
      Case{"uniprint_sipixa6", "@{dir}/sipixa6.upp -dupWhiteTransfer='{1.0 0.0}'", 360, 360, Streamkind::dots, {-0.001, 0},
           nullptr, 0, false, Mendsipix},
      // ESC/P2: bands of 24 raster rows in runs, ESC ( v over blank rows, a line feed of
      // ESC + n/360 in after each band; the three resolutions the devices take.
      Dev("st800", 180, 180).Moved(stylus),
      Dev("st800", 360, 180).Moved(stylus),
      Dev("st800", 360, 360).Moved(stylus),
      Dev("ap3250", 180, 180).Moved(stylus),
      Dev("ap3250", 360, 180).Moved(stylus),
      Dev("ap3250", 360, 360).Moved(stylus),
      // One raster row a band, placed by line feeds or ESC ( V, in ESC ( U units of
      // 3600/dpi; 180, 360 and 720 dpi each way (the densities ESC . takes).
      Dev("stcolor", 180, 180),
      Dev("stcolor", 360, 180),
      Dev("stcolor", 360, 360),
      Dev("stcolor", 720, 360),
      Dev("stcolor", 720, 720),
      Dev("stcolor", 180, 360),
      Dev("stcolor", 360, 720),
      Dev("stcolor", 1440, 720).Through(Columns1800),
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

class Ghostscript : public testing::TestWithParam<Case> {};

TEST_P(Ghostscript, PrinterDevicePreviewsAsItsPage) {
  if (!Havegs()) GTEST_SKIP() << "gs not installed (Debian package ghostscript)";
  const Case& c = GetParam();
  Tempdir dir;
  if (c.setup && !c.setup(dir)) GTEST_SKIP() << "what " << c.name << " needs is not installed";
  Rendering r;
  ASSERT_TRUE(Rendergs(dir, c, r));
  std::vector<Page> pages;
  const Preview p = Previewstream(std::vector<uint8_t>(r.stream.begin(), r.stream.end()),
                                  {.kind = c.kind, .pins = c.pins}, [&](const Page& page, int) {
                                    pages.push_back(page);
                                    return std::string();
                                  });
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.warning, "");
  ASSERT_EQ(pages.size(), 1u);
  if (!c.geometry) return Expectdots(pages[0], r.want);
  const Page picture = c.geometry(r.want);
  if (picture.xdpi == r.want.xdpi && picture.ydpi == r.want.ydpi) {
    EXPECT_GT(Differing(picture, r.want), 0);
  }
  Expectdots(pages[0], picture);
}

INSTANTIATE_TEST_SUITE_P(Devices, Ghostscript, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
