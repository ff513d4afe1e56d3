#pragma once
// Renders a printer stream, laser raster or 8-pin dot columns, onto the letter-size sheets
// (8.5 x 11 in) a printer would put out.
//
// Page rasters: laser 300 dpi (a 75 dpi dot is 4 x 4 pixels; 100, 150 and 300 dpi rasters
// place exactly too), dot kind 360 dpi (a double-density column is 3 pixels wide, a pin's
// dot 1/72 in is 5 pixels high, a 1/216 in line-spacing step 5/3 of a pixel).
//
// Cursor: a sheet starts with the cursor at the left margin (1/4 in) and the top margin
// (1/2 in); everything is placed with its top-left corner at the cursor. Both printers reach
// 8 in to the right of the left margin (the laser's logical page, the dot printer's line):
// ink beyond is cut, with a warning.
// Laser: CR goes to column 0, LF down 1/6 in, ESC & a n C to column n (1/10 in each); ESC * r
// 1 A starts raster graphics at the cursor's column (0 A at column 0), each raster row is
// placed at the cursor and moves it down one row; a row outside raster graphics starts them
// at column 0. ESC E puts out a sheet that holds graphics and resets the cursor.
// Dot kind: CR goes to the left margin, LF too and down by the line spacing (ESC 3 n: n/216
// in; ESC 2 and the start: 1/6 in); a band of ESC L n1 n2 is placed at the cursor and moves
// it right by its columns.
// Sheets: a form feed puts out the sheet, blank or not; the end of the stream puts out a
// sheet that holds graphics. A raster row or band that would reach past the sheet's bottom
// edge goes to the top margin of a new sheet.
//
// Errors name the byte offset of the command at fault. Truncated commands, stray bytes and
// unknown escape sequences are errors; so are laser rows over 32767 bytes and dot bands over
// the printer's line of 960 columns.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

enum class Streamkind { laser, dots };

// One sheet as a 1-bit raster: rows of stride bytes, bit 7 the leftmost pixel, a set bit ink.
struct Page {
  int width = 0, height = 0, stride = 0, dpi = 0;
  std::vector<uint8_t> bits;
};

// A blank sheet of width x height pixels at dpi.
Page Newpage(int width, int height, int dpi);

// 1 for ink at (x, y); 0 for blank or outside the sheet.
int Pagepixel(const Page& page, int x, int y);

// A kind's page raster: resolution, the cursor's start (the margins) and the first column
// past the printable width, in pixels.
struct Layout {
  int dpi, left, top, right;
};
Layout Pagelayout(Streamkind kind);

// The kind the stream's first escape sequence belongs to (ESC E, ESC *, ESC & laser;
// ESC 3, ESC 2, ESC L dots). False, with the reason in error, when none tells.
bool Detectkind(std::span<const uint8_t> bytes, Streamkind& kind, std::string& error);

// Receives every finished sheet, numbered from 1; returns an error text, empty when done.
using Pagesink = std::function<std::string(const Page& page, int number)>;

struct Preview {
  int pages = 0;        // sheets handed to the sink
  std::string error;    // "offset N: ...", empty when the whole stream was read
  std::string warning;  // the first cut at the printable width, if any
};

// Renders bytes as a stream of kind and hands each sheet to sink, at most maxpages of them;
// a stream that needs more is an error. One sheet is held in memory at a time.
Preview Previewstream(std::span<const uint8_t> bytes, Streamkind kind, int maxpages,
                      const Pagesink& sink);
