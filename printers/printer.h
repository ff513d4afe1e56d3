#pragma once
// The two back-ends that turn a rendered line into printer commands, on a stream of the
// caller's. Neither flushes the stream. (The print utility's own forms, on prnstream, are in
// printers/prnstream.h; the printer device the stream goes to in printers/device.h.)
#include <cstdint>
#include <cstdio>
#include <vector>

#include "graphics/graphics.h"
#include "printers/linebytes.h"

// Laser raster back-end: sends rect of the line as PCL raster graphics at dpi, 75 (the print
// job's) or, for printers that take them, 150 or 300. A row holds up to 128 bytes at 75 dpi
// and proportionally more at the finer resolutions (256, 512), the same width in inches.
// Returns 0 when the whole line was sent, -1 on a failure; another dpi is refused before
// anything is sent.
int16_t Printlaser(FILE* out, const Bitmap& line, Rect rect, int16_t dpi = 75);

// The laser raster back-end packed, for printers that take PCL's compression (the printer
// application's pages; the print utility's stream is Printlaser's, byte for byte): the same
// start commands, rows and end, but a row with no ink is not sent, the rows below it moved to
// with a raster Y offset (ESC * b # Y), and every other row is cut after its last inked byte
// and sent in the method that costs fewer bytes, the change of method (# m chained to the
// row's ESC * b # W) counted: TIFF PackBits (method 2), or with delta a delta row against the
// row sent before it (method 3; the seed row is blank at the start and after a Y offset). The
// method is set before the first row, whatever the printer had. A line Printlaser refuses is
// refused the same way; a failed write returns -1 without a message. (Packing is in
// printers/linebytes.h.)

// One raster graphics block over many lines, so that the rows of a page go on from one call to
// the next (one start, one seed row): Packlaser sends a line's rows, starting the block at the
// first; Endlaserpack skips the blank rows left and ends it.
struct Laserpack {
  int16_t dpi = 75;
  Packing packing = Packing::delta;  // tiff or delta
  bool open = false;
  int method = -1;  // the printer's, -1 unknown
  int blank = 0;    // blank rows not yet skipped
  std::vector<uint8_t> seed;
  std::vector<uint8_t> line, packed;  // a line's rows as they are and packed, kept for the next
};
int16_t Packlaser(FILE* out, Laserpack& p, const Bitmap& line, Rect rect);
int16_t Endlaserpack(FILE* out, Laserpack& p);
// A line as one block; none sends Printlaser's line.
int16_t Printlaserpacked(FILE* out, const Bitmap& line, Rect rect, int16_t dpi, Packing packing);

// Dot-column back-end: line spacing, the bands, the closing string. Returns Printbands'
// result.
int16_t Printdots(FILE* out, const Bitmap& line, Rect rect);
// Printdots' line in whole passes (printers/linebytes.h: Builddotpasses).
int16_t Printpasses(FILE* out, const Bitmap& line, Rect rect);
// Sends rect as 8-dot double-density column bands. Returns 0, or -1 on any failure.
int16_t Printbands(FILE* out, const Bitmap& line, Rect rect);
