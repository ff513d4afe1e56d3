#pragma once
// The check two fuzz targets share: a font read back is the font that was written.
#include <cstring>

#include "fonts/font.h"
#include "fuzz/input.h"

// The header fields, the entries that the file holds for codes first to last, and the image.
inline void Samefont(const Font& a, const Font& b) {
  Require(a.fixed == b.fixed && a.first == b.first && a.last == b.last);
  Require(a.cellwidth == b.cellwidth && a.rowbytes == b.rowbytes && a.bearing == b.bearing);
  Require(a.height == b.height && a.ascent == b.ascent && a.descent == b.descent);
  Require(a.spare == b.spare);
  const size_t n = a.last - a.first + 1;
  Require(std::memcmp(a.offsets, b.offsets, n) == 0);
  Require(std::memcmp(a.widths, b.widths, n) == 0);
  Require(std::memcmp(a.locns, b.locns, 2 * n) == 0);
  Require(std::memcmp(a.bits, b.bits, static_cast<size_t>(a.height) * a.rowbytes) == 0);
}
