#pragma once
// Page rasters printed through the back-ends, band by band.
//
// A page raster covers the whole sheet, one bit a dot (bit 7 the leftmost, a set bit ink),
// at the resolution of a printer kind of the page's back-end (printers/kinds.h): the laser at
// 75, 150 or 300 dpi, the dot printer at 120 dpi across and 72 down, the 24-pin printer at 180. The printer's cursor
// starts 1/4 in from the left edge and 1/2 in from the top, so the columns left of that and
// the rows above it are not sent, nor the rows of the 1/2 in bottom margin. A row is cut at
// the kind's Printcolumns (the 8 in line: 600, 1200 or 2400 laser columns; 959 dot columns and
// 1439 24-pin ones, which the dot back-ends round to their 960 and 1440) and at the 1/4 in
// right margin.
//
// Bands: the laser back-end gets the kind's band rows (64) at a time and sends exactly those,
// as they are or packed, a packed page's bands in one raster graphics block (Packlaser); the
// 24-pin back-end gets its 240 rows (10 passes of 24 pins) at a time, each pass feeding
// exactly its rows (the last of a page the rows left). The 8-pin dot back-end gets its 544
// rows at a time (68 passes of 8 pins, its largest print bitmap) in whole passes
// (Printpasses), each pass feeding its 8 rows, so that every row of the page lands on its own
// row of paper and the bands follow each other with none left between them; a page's last
// band is padded with blank rows to its next pass. (The print utility's dot lines, Printdots,
// pad every line by one blank row at least.)
// Framing: a job starts with the kind's reset (ESC E on the laser, ESC @ on the 24-pin) before its first page and
// ends with it after its last; every page ends with a form feed. A job none of whose pages started sends nothing.
// Pages of one job may differ in size and resolution.
// Memory: one band bitmap a job, as large as its largest page's.
// After a failed write nothing more is sent, and every later call reports the failure.
#include <cstdint>
#include <cstdio>

#include "graphics/graphics.h"
#include "printers/kinds.h"
#include "printers/printer.h"

// A page raster's size in dots and its resolution.
struct Pagesize {
  int width, height, xdpi, ydpi;
};

// A paper size in hundredths of a millimetre.
struct Sheet {
  int width = 0, length = 0;
};

struct Resolution {
  int x = 0, y = 0;
};

struct Bandjob {
  Backend backend = Backend::raster;
  const Printerkind* kind = nullptr;  // the page's kind: the back-end at the page's resolution
  FILE* out = nullptr;  // the printer stream
  Packing packing = Packing::none;  // the laser's rows: as they are, or packed (printers/printer.h)
  Laserpack pack;                   // a packed page's raster graphics
  Linebytes line;                   // a 24-pin band's bytes, its memory kept
  int left = 0, columns = 0;  // page columns [left, left + columns) are printed
  int top = 0, bottom = 0;    // page rows [top, bottom) are printed
  int width = 0;              // the page raster's width
  int bandrows = 0;  // what the band holds: the kind's band rows
  Bitmap band{};
  size_t capacity = 0;  // the band's bytes
  int filled = 0;   // rows the band holds
  int row = 0;      // the page row that comes next
  bool opened = false;  // the opening bytes are sent
  bool failed = false;
};

// The kind of backend the application prints pages on at a resolution (a row with band rows);
// null when none.
const Printerkind* Bandkind(Backend backend, int xdpi, int ydpi);

// Why a page size is refused, null when a kind of backend takes it.
const char* Checkpage(Backend backend, Pagesize size);

// Prepares job for pages through backend on out; nothing is sent yet.
void Startbands(Bandjob& job, Backend backend, FILE* out);
// Starts a page of size, after the job's opening bytes if it is the first. False, with nothing
// sent, when Checkpage refuses the size, the band cannot be obtained or a write has failed.
bool Startpage(Bandjob& job, Pagesize size);
// Takes the next row of the page (Stride(width) bytes), printing the band when it is full.
void Addrow(Bandjob& job, const uint8_t* row);
// Prints what the band holds, ends the page with a form feed and expects row 0 next.
// False once a write has failed.
bool Endpage(Bandjob& job);
// Sends the job's closing bytes (when it has opened), flushes out and frees the band. False
// when a write failed.
bool Endbands(Bandjob& job);
