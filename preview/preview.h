#pragma once
// Renders a printer stream onto the sheets a printer would put out: PCL raster for laser
// printers, ESC/P for 9-pin and 24-pin dot-matrix printers and ESC/P2 raster graphics for the
// printers that take it (preview/pcl.h, preview/escp.h say which commands each takes and how).
//
// Sheet resolution: laser 300 dpi, or 600 when the stream asks for 200 or 600 dpi rasters, so
// that a raster dot of 75, 100, 150, 200, 300 or 600 dpi is a whole square of pixels. Dot kind:
// chosen for each axis from the stream's own steps, so that every dot, every feed and every move
// is whole pixels: across, 360 dpi, or the least multiple of it the stream's dots and moves need
// (720 for 80, 144, 240 or 720 dots an inch, 1440 for passes 1/1440 in apart); down, the least
// multiple of 360 dpi that holds every pin pitch (1/72, 1/60, 1/180 in), raster row pitch and
// every feed and line spacing (1/216, 1/180, 1/360, 1/720 in steps), 1080 dpi for one printer's
// units (9-pin feeds of n/216 in that are no whole 1/72 in). The PNG's pHYs and the PDF's page
// size carry both resolutions. Laser positions that fall between pixels (decipoints) are
// rounded down.
//
// Cursor: a sheet starts with the cursor at the left margin (1/4 in) and the top margin
// (1/2 in); everything is placed with its top-left corner at the cursor. Both printers reach
// 8 in to the right of the left margin (the laser's logical page on letter and legal, the dot
// printer's line; a raster printer's to the sheet's right edge): ink beyond is cut, with a
// warning.
//
// Sheets: a form feed puts out the sheet, blank or not; the end of the stream puts out a
// sheet that holds ink. On cut sheets a raster row or band that would reach past the bottom
// edge goes to the top margin of a new sheet; on fanfold it goes on across the perforation.
//
// Errors name the byte offset of the command at fault: "offset N: command: reason". Truncated
// commands, stray bytes, unknown escape sequences and counts past their limits are errors;
// the sheet in hand is then put out marked as damaged (see preview/sheet.h). Memory is one
// sheet and one raster row, whatever the stream says.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class Streamkind { laser, dots };

// One sheet as a 1-bit raster: rows of stride bytes, bit 7 the leftmost pixel, a set bit ink;
// xdpi pixels an inch across, ydpi down.
struct Page {
  int width = 0, height = 0, stride = 0, xdpi = 0, ydpi = 0;
  std::vector<uint8_t> bits;
};

// A blank sheet of width x height pixels at xdpi across and ydpi down.
Page Newpage(int width, int height, int xdpi, int ydpi);

// 1 for ink at (x, y); 0 for blank or outside the sheet.
int Pagepixel(const Page& page, int x, int y);

// A paper size in decipoints (1/720 in); continuous paper is fanfold.
struct Paper {
  const char* name;
  int width, height;
  bool continuous;
};

// "letter", "a4", "legal", "executive" or "fanfold"; null for any other name.
const Paper* Findpaper(std::string_view name);
// The names Findpaper knows, ", " between them.
std::string Papernames();

// A kind's page raster on letter paper at its base resolution: resolution, the cursor's start
// (the margins) and the first column past the printable width, in pixels.
struct Layout {
  int dpi, left, top, right;
};
Layout Pagelayout(Streamkind kind);

// The kind the stream's first escape sequence belongs to (ESC E, ESC *, ESC &, ESC %, and a
// PJL line laser; the ESC/P commands dots). False, with the reason in error, when none tells.
bool Detectkind(std::span<const uint8_t> bytes, Streamkind& kind, std::string& error);

// Receives every finished sheet, numbered from 1; returns an error text, empty when done.
using Pagesink = std::function<std::string(const Page& page, int number)>;

struct Preview {
  int pages = 0;        // sheets handed to the sink
  std::string error;    // "offset N: ...", empty when the whole stream was read
  std::string warning;  // the first cut at the printable width, if any
};

struct Previewsettings {
  Streamkind kind = Streamkind::laser;
  const Paper* paper = nullptr;  // the paper loaded; null for letter
  int pins = 0;                  // dot kind: 9 or 24; 0 tells by the stream (9 unless it uses
                                 // 24-pin graphics or ESC +)
  int maxpages = 1000;
};

// Renders bytes and hands each sheet to sink, at most settings.maxpages of them; a stream
// that needs more is an error. One sheet is held in memory at a time.
Preview Previewstream(std::span<const uint8_t> bytes, const Previewsettings& settings,
                      const Pagesink& sink);
// The same on letter paper.
Preview Previewstream(std::span<const uint8_t> bytes, Streamkind kind, int maxpages,
                      const Pagesink& sink);
