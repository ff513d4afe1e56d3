#pragma once
// The print utility's printer stream: prnstream, where all its printer output goes, and the
// back-ends as it calls them, on prnstream. They send the bytes and say the things the forms on
// a stream of the caller's (printers/printer.h) do.
#include <cstdint>
#include <cstdio>

#include "graphics/graphics.h"

// The print job and the dot back-end point it at the standard printer stream.
extern FILE* prnstream;

// The standard printer stream (printers/device.h). When it cannot be opened the program ends
// with status 1 after "Cannot open printer %s: " and the reason.
FILE* Printerstream();

// Printlaser on prnstream.
int16_t Printlaser(const Bitmap& line, Rect rect, int16_t dpi = 75);
// Points prnstream at the standard printer stream, then sends the line there as Printdots does.
void Printdots(const Bitmap& line, Rect rect);
// Printbands on prnstream.
int16_t Printbands(const Bitmap& line, Rect rect);
