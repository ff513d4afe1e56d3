#pragma once
// The print bitmap that both back-ends copy the printed rectangle into.
#include <cstdint>
#include <cstring>

#include "graphics/graphics.h"

// n - (n mod 8) + 8, mod the signed remainder: a multiple of 8 still grows by 8.
constexpr int Padded(int n) { return n - n % 8 + 8; }

// Whether rect lies inside line at a whole byte of plain memory, so that its rows can be taken
// from the line as they stand (Copypixels).
bool Rowsinline(const Bitmap& line, Rect rect);

// Obtains a zero-filled bitmap of width Padded(rect.w) and the given height, with one spare
// row below, and copies rect of line to its (0, 0). False when it cannot be obtained: out of
// memory, a negative size, or a block over 65535 bytes.
bool Newprintmap(const Bitmap& line, Rect rect, int height, Bitmap& map);
void Freeprintmap(Bitmap& map);

// The first n pixels (n at least 0) of a row of plain memory from from to to, the bits of the
// last byte past them clear: (n + 7) / 8 bytes written, n / 8 + 1 read when n is no multiple
// of 8. For the rows the back-ends take as they stand: 16 bytes at a time, the last 16 ending
// at the row's end, a few vector moves where memcpy of a row's length would start a string
// instruction.
inline void Copypixels(uint8_t* to, const uint8_t* from, int n) {
  const int whole = n / 8, part = n % 8;
  if (whole >= 16) {
    for (int k = 0; k < whole - 16; k += 16) std::memcpy(to + k, from + k, 16);
    std::memcpy(to + whole - 16, from + whole - 16, 16);
  } else if (whole >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + whole - 8, from + whole - 8, 8);
  } else {
    for (int k = 0; k < whole; ++k) to[k] = from[k];
  }
  if (part) to[whole] = static_cast<uint8_t>(from[whole] & (0xFF00 >> part));
}
