#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "printers/printer.h"
#include "printers/printmap.h"

namespace {

constexpr int maxcolumns = 960;

// The eight dot columns of byte column k of one band: rows[j * stride] is the byte of band
// row j. Column m gets row j's pixel m in its bit 7 - j, that is, the 8 x 8 bit matrix
// transposed, done in one 64-bit word.
void Columns(const uint8_t* rows, int stride, uint8_t* out) {
  uint64_t x = 0;
  for (int j = 0; j < 8; ++j) x = x << 8 | rows[j * stride];
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x ^= t ^ (t << 28);
  for (int m = 0; m < 8; ++m) {
    const auto c = static_cast<uint8_t>(x >> (56 - 8 * m));
    // 0x1A is the printer device's end-of-file byte: send it without the dot of row 4.
    out[m] = c == 0x1A ? 0x12 : c;
  }
}

}  // namespace

void Printdots(const Bitmap& line, Rect rect) {
  prnstream = Printerstream();
  std::fwrite("\x1B\x33\x18", 1, 3, prnstream);
  Printbands(line, rect);
  // ESC 2 restores the default line spacing; a lone ESC would swallow the byte after it.
  std::fwrite("\x1B\x32", 1, 2, prnstream);
}

int16_t Printbands(const Bitmap& line, Rect rect) {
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
    const uint8_t* rows = map.bits + band * 8 * stride;
    for (int k = 0; k < stride; ++k) Columns(rows + k, stride, cols + 8 * k);
    if (std::fwrite(header, 1, 4, prnstream) < 4) {
      std::fputs("cannot write cntrl to printer\n", stderr);
      result = -1;
      break;
    }
    const size_t sent = std::fwrite(cols, 1, width, prnstream);
    if (sent < static_cast<size_t>(width)) {
      std::fprintf(stderr, "can't write to printerbytes sent : %d\n", static_cast<int>(sent));
      result = -1;
      break;
    }
    if (std::fwrite("\r\n", 1, 2, prnstream) < 2) {
      std::fputs("cannot write lf to printer\n", stderr);
      result = -1;
      break;
    }
  }
  std::free(cols);
  Freeprintmap(map);
  return result;
}
