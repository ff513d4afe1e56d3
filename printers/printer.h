#pragma once
// The two back-ends that turn a rendered line into printer commands, on a stream of the
// caller's. Neither flushes the stream. (The print utility's own forms, on prnstream, are in
// printers/prnstream.h; the printer device the stream goes to in printers/device.h.)
#include <cstdint>
#include <cstdio>

#include "graphics/graphics.h"

// Laser raster back-end: sends rect of the line as PCL raster graphics at dpi, 75 (the print
// job's) or, for printers that take them, 150 or 300. A row holds up to 128 bytes at 75 dpi
// and proportionally more at the finer resolutions (256, 512), the same width in inches.
// Returns 0 when the whole line was sent, -1 on a failure; another dpi is refused before
// anything is sent.
int16_t Printlaser(FILE* out, const Bitmap& line, Rect rect, int16_t dpi = 75);

// Dot-column back-end: line spacing, the bands, the closing string. Returns Printbands'
// result.
int16_t Printdots(FILE* out, const Bitmap& line, Rect rect);
// Sends rect as 8-dot double-density column bands. Returns 0, or -1 on any failure.
int16_t Printbands(FILE* out, const Bitmap& line, Rect rect);
