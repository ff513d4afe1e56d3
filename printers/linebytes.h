#pragma once
// A line's printer bytes built apart from sending them, so that lines can be built on several
// threads and sent in order from one. Buildlaser and Builddots fill the record from the line
// (they write nothing and touch no global); Sendbytes then writes it to a stream with exactly
// the writes' outcome, results and messages of Printlaser or Printdots on the same line.
//
// A line goes in one write. When the printer takes fewer bytes, the count tells which of the
// back-end's steps it cut, and that step is reported as it would be had each been written
// alone; the dot back-end's unchecked steps (line spacing, closing string) are written on after
// a cut as they would be.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics.h"
#include "printers/kinds.h"

struct Linebytes {
  Backend backend = Backend::raster;
  std::vector<uint8_t> bytes;
  // A failure found while building, reported on standard error where it stands: after the
  // start commands (laser; before anything when start is 0) or the line spacing (dots), in
  // place of the rows or bands.
  std::string fault;
  size_t start = 0;          // laser: the three start commands; dots: the line spacing (0 or 3)
  size_t reslen = 0;         // laser: the first start command
  size_t cmdlen = 0;         // laser: each row's command
  int unit = 0, units = 0;   // laser: bytes a row and rows; dots: column bytes a band and bands
  long buffer = 0;           // laser: the row buffer's size
  bool closing = false;      // dots: the closing string ends the bytes
};

// Empties l for a new line of backend, keeping the memory of its bytes.
inline void Resetline(Linebytes& l, Backend backend) {
  std::vector<uint8_t> bytes = std::move(l.bytes);
  bytes.clear();
  l = Linebytes{};
  l.backend = backend;
  l.bytes = std::move(bytes);
}

// The laser back-end's line at dpi (75, 150 or 300).
void Buildlaser(Linebytes& l, const Bitmap& line, Rect rect, int16_t dpi = 75);
// The dot back-end's line: with framed, the line spacing, the bands and the closing string
// (Printdots); without, the bands alone (Printbands).
void Builddots(Linebytes& l, const Bitmap& line, Rect rect, bool framed = true);

// The 24-pin back-end's line (printers/dots24.cpp): ESC * 39 bands at 180 dpi across, ESC * 40
// at 360, each band feeding its own rows.
void Builddots24(Linebytes& l, const Bitmap& line, Rect rect, int16_t xdpi);

// Writes the line; 0 when all of it went (for dots: all the bands), -1 otherwise.
int16_t Sendlaser(FILE* out, const Linebytes& l);
int16_t Senddots(FILE* out, const Linebytes& l);
int16_t Senddots24(FILE* out, const Linebytes& l);
inline int16_t Sendbytes(FILE* out, const Linebytes& l) {
  switch (l.backend) {
    case Backend::raster:
      return Sendlaser(out, l);
    case Backend::columns24:
      return Senddots24(out, l);
    default:
      return Senddots(out, l);
  }
}
