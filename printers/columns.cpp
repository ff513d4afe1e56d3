#include "printers/columns.h"

#include <bit>
#include <cstring>

namespace {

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

// Stores the eight column bytes of x, column 0 first, 0x1A as 0x12. A zero byte of
// x ^ 0x1A..1A marks a 0x1A.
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

void Bandcolumns(const uint8_t* rows, int stride, uint8_t* out) {
  int k = 0;
  for (; k + 8 <= stride; k += 8) Columns8(rows + k, stride, out + 8 * k);
  for (; k < stride; ++k) Columns(rows + k, stride, out + 8 * k);
}
