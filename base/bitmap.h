#pragma once
// Points, rectangles and one-bit bitmaps: the records every floor draws with, from the
// display's own memory up (their operations are in graphics/graphics.h).
//
// Coordinates are signed 16-bit pixels, the origin top-left, y growing downward. A Rect covers
// columns x to x + w - 1 and rows y to y + h - 1, nothing when w or h is 0 or less. A Bitmap's
// rows are Stride(width) bytes each, bit 7 the leftmost pixel, a set bit ink.
#include <cstdint>

struct Point {
  int16_t x, y;
};

struct Rect {
  int16_t x, y, w, h;
};

struct Bitmap {
  int16_t width;
  int16_t height;
  uint8_t* bits;
};

// Bytes per row: (width - 1) / 8 + 1, truncating toward zero (so width 0 gives 1).
constexpr int16_t Stride(int16_t width) { return static_cast<int16_t>((width - 1) / 8 + 1); }
