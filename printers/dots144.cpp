// The 8-pin back-end at 144 rows an inch: each band of 16 rows of the line goes in two passes
// of ESC L (double density, 120 dots an inch across), the even rows and then the odd ones,
// the pins 1/72 in apart. The printers feed in 1/216 in, and 1/144 in is not a whole number of
// those: the second pass goes 1/216 in below the first, and the band then feeds the rest of
// its rows (ESC J 23 after a whole band, 3/2 of a 1/216 in a row in all), so the line
// advances exactly its rows, 1/144 in each. Only ESC J moves the paper, so the printer's line
// spacing stays as it was. Every column byte is sent as it is.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "printers/linebytes.h"
#include "printers/pincolumns.h"
#include "printers/printmap.h"

namespace {

constexpr int bandrows = 16;

// ESC L nL nH, the pass's columns, CR.
uint8_t* Addpass(uint8_t* p, const uint8_t* rows, long stride, int width) {
  p[0] = 0x1B, p[1] = 'L', p[2] = static_cast<uint8_t>(width % 256);
  p[3] = static_cast<uint8_t>(width / 256);
  Pincolumns(rows, stride, width, p + 4, 1);
  p += 4 + width;
  *p++ = '\r';
  return p;
}

}  // namespace

void Builddots144(Linebytes& l, const Bitmap& line, Rect rect) {
  Resetline(l, Backend::columns144);
  if (rect.h % 2 != 0) {
    l.fault = "a line of 144 rows an inch must have an even number of rows\n";
    return;
  }
  // A line of no rows sends nothing.
  const int bands = std::max(0, (rect.h + bandrows - 1) / bandrows);
  Bitmap map{};
  // Each band: two passes of ESC L n1 n2, a byte a column and CR, each with its ESC J n.
  const auto size = [bands](int width) { return bands * (2 * (4 + static_cast<size_t>(width) + 1) + 6); };
  if (!Newpinline(l, line, rect, bands * bandrows, Kindat(Family::pins8, 120, 144)->maxcolumns, size, map))
    return;
  const long stride = map.width / 8;
  uint8_t* p = l.bytes.data();
  for (int b = 0; b < bands; ++b) {
    const uint8_t* top = map.bits + static_cast<long>(b) * bandrows * stride;
    const int rows = b + 1 < bands ? bandrows : rect.h - b * bandrows;
    p = Addpass(p, top, 2 * stride, map.width);
    p[0] = 0x1B, p[1] = 'J', p[2] = 1, p += 3;
    p = Addpass(p, top + stride, 2 * stride, map.width);
    p[0] = 0x1B, p[1] = 'J', p[2] = static_cast<uint8_t>(rows * 3 / 2 - 1), p += 3;
  }
  l.bytes.resize(static_cast<size_t>(p - l.bytes.data()));
  l.units = bands, l.unit = map.width;
  Freeprintmap(map);
}
