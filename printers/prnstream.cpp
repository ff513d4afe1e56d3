#include "printers/prnstream.h"

#include <cstdlib>

#include "printers/device.h"
#include "printers/printer.h"

FILE* prnstream = nullptr;

FILE* Printerstream() {
  FILE* f = Openprinter();
  if (!f) std::exit(1);
  return f;
}

int16_t Printlaser(const Bitmap& line, Rect rect, int16_t dpi) {
  return Printlaser(prnstream, line, rect, dpi);
}

void Printdots(const Bitmap& line, Rect rect) {
  prnstream = Printerstream();
  Printdots(prnstream, line, rect);
}

int16_t Printbands(const Bitmap& line, Rect rect) { return Printbands(prnstream, line, rect); }
