#pragma once
// Pin columns as they stand, for the printers that take every byte: column x of eight rows,
// rows[j * stride] row j, its pixels (x, j) in bits 7 - j (the top row on the top pin), stored
// at out[x * step], for x from 0 to width - 1. No byte is changed (the 8-pin print utility's
// 0x1A rule is Bandcolumns', printers/columns.h).
#include <cstddef>
#include <cstdint>
#include <new>

#include "printers/linebytes.h"
#include "printers/printmap.h"

inline void Pincolumns(const uint8_t* rows, long stride, int width, uint8_t* out, int step) {
  for (int x = 0; x < width; ++x) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> x % 8);
    uint8_t v = 0;
    for (int j = 0; j < 8; ++j) v = static_cast<uint8_t>(v << 1 | ((rows[j * stride + x / 8] & bit) ? 1 : 0));
    out[static_cast<std::size_t>(x) * step] = v;
  }
}

// The print map of a pin back-end's line: rect of line, padded to whole bytes and rows tall,
// and l.bytes made size(map.width) long. False with l.fault set, in the print utility's words:
// a line padded past maxcolumns, no memory for the map or the bytes.
template <typename Size>
bool Newpinline(Linebytes& l, const Bitmap& line, Rect rect, int rows, int maxcolumns, Size size,
                Bitmap& map) {
  if (Padded(rect.w) > maxcolumns) {
    l.fault = "line too long for printing\n";
    return false;
  }
  if (!Newprintmap(line, rect, rows, map)) {
    l.fault = "insufficient memory for bit map in printer routine\n";
    return false;
  }
  try {
    l.bytes.resize(size(map.width));
  } catch (const std::bad_alloc&) {
    Freeprintmap(map);
    l.fault = "insuff mem for print chars\n";
    return false;
  }
  return true;
}
