#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "printers/columns.h"
#include "printers/printer.h"
#include "printers/printmap.h"

namespace {

constexpr int maxcolumns = 960;

}  // namespace

void Printdots(const Bitmap& line, Rect rect) {
  prnstream = Printerstream();
  Printdots(prnstream, line, rect);
}

int16_t Printdots(FILE* out, const Bitmap& line, Rect rect) {
  std::fwrite("\x1B\x33\x18", 1, 3, out);
  const int16_t result = Printbands(out, line, rect);
  // ESC 2 restores the default line spacing; a lone ESC would swallow the byte after it.
  std::fwrite("\x1B\x32", 1, 2, out);
  return result;
}

int16_t Printbands(const Bitmap& line, Rect rect) { return Printbands(prnstream, line, rect); }

int16_t Printbands(FILE* out, const Bitmap& line, Rect rect) {
  const int height = Padded(rect.h);
  Bitmap map;
  if (!Newprintmap(line, rect, height, map)) {
    std::fputs("insufficient memory for bit map in printer routine\n", stderr);
    return -1;
  }
  const int width = map.width, stride = width / 8;
  if (width > maxcolumns) {
    std::fputs("line too long for printing\n", stderr);
    Freeprintmap(map);
    return -1;
  }
  const uint8_t header[4] = {0x1B, 0x4C, static_cast<uint8_t>(width % 256),
                             static_cast<uint8_t>(width / 256)};
  auto* cols = static_cast<uint8_t*>(std::calloc(width ? width : 1, 1));
  if (!cols) {
    std::fputs("insuff mem for print chars\n", stderr);
    Freeprintmap(map);
    return -1;
  }
  int16_t result = 0;
  for (int band = 0; band < height / 8; ++band) {
    Bandcolumns(map.bits + band * 8 * stride, stride, cols);
    if (std::fwrite(header, 1, 4, out) < 4) {
      std::fputs("cannot write cntrl to printer\n", stderr);
      result = -1;
      break;
    }
    const size_t sent = std::fwrite(cols, 1, width, out);
    if (sent < static_cast<size_t>(width)) {
      std::fprintf(stderr, "can't write to printerbytes sent : %d\n", static_cast<int>(sent));
      result = -1;
      break;
    }
    if (std::fwrite("\r\n", 1, 2, out) < 2) {
      std::fputs("cannot write lf to printer\n", stderr);
      result = -1;
      break;
    }
  }
  std::free(cols);
  Freeprintmap(map);
  return result;
}
