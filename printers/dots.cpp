#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <bit>

#include "printers/printer.h"
#include "printers/printmap.h"

namespace {

constexpr int maxcolumns = 960;

// The 8 x 8 bit matrix in x (row j in byte 7 - j from the bottom) transposed: column m of the
// rows ends in byte 7 - m, with row j in its bit 7 - j. Three exchange steps.
uint64_t Transpose(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}

// Stores the eight column bytes of x, column 0 first. 0x1A is the printer device's
// end-of-file byte: such a column goes without the dot of row 4 (0x08). A zero byte of
// x ^ 0x1A..1A marks one.
void Putcolumns(uint64_t x, uint8_t* out) {
  constexpr uint64_t ones = 0x0101010101010101ull;
  const uint64_t y = x ^ (0x1A * ones);
  if ((y - ones) & ~y & (ones << 7)) {
    for (int m = 0; m < 8; ++m)
      if (static_cast<uint8_t>(x >> (56 - 8 * m)) == 0x1A) x &= ~(0x08ull << (56 - 8 * m));
  }
  if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  std::memcpy(out, &x, 8);
}

// The dot columns of byte column k of one band: rows[j * stride] is the byte of band row j.
void Columns(const uint8_t* rows, int stride, uint8_t* out) {
  uint64_t x = 0;
  for (int j = 0; j < 8; ++j) x = x << 8 | rows[j * stride];
  Putcolumns(Transpose(x), out);
}

// The same for byte columns k to k + 7 at once: one 8-byte load per row, the 8 x 8 byte
// matrix transposed in three exchange steps, then each byte column as above.
void Columns8(const uint8_t* rows, int stride, uint8_t* out) {
  uint64_t r[8];
  for (int j = 0; j < 8; ++j) {
    std::memcpy(&r[j], rows + j * stride, 8);
    if constexpr (std::endian::native == std::endian::little) r[j] = __builtin_bswap64(r[j]);
  }
  // r[j] byte c (from the top) is row j, byte column c; afterwards r[c] byte j is.
  for (int step = 1; step < 8; step <<= 1) {
    const int bits = 8 * step;
    const uint64_t lanes = ~0ull / ((1ull << bits) + 1);  // 00FF00FF.., 0000FFFF.., 00000000FFFFFFFF
    for (int a = 0; a < 8; ++a) {
      if (a & step) continue;
      const int b = a + step;
      // Row a's odd blocks of columns change places with row b's even blocks.
      const uint64_t t = (r[a] ^ (r[b] >> bits)) & lanes;
      r[a] ^= t;
      r[b] ^= t << bits;
    }
  }
  for (int c = 0; c < 8; ++c) Putcolumns(Transpose(r[c]), out + 8 * c);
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
    int k = 0;
    for (; k + 8 <= stride; k += 8) Columns8(rows + k, stride, cols + 8 * k);
    for (; k < stride; ++k) Columns(rows + k, stride, cols + 8 * k);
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
