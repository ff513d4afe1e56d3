#pragma once
// A window's byte rows where they lie: in screen at the window's origin when it is displayed,
// in its own bits otherwise. Wscroll and Wswap address these rows directly; the columns are
// cut to the bitmap that holds them and callers skip rows outside it, so that nothing outside
// screen or the window's bits is ever touched, wherever the window is placed.
#include <algorithm>

#include "windows/window.h"

struct Windowrows {
  uint8_t* bits;  // the holding bitmap's first row
  int pitch;      // its bytes per row
  int rows;       // its height
  int col;        // byte column of the window's left edge
  int c0, c1;     // the byte columns [c0, c1) of the window's rows that lie inside the bitmap

  bool has(int y) const { return y >= 0 && y < rows; }
  uint8_t* row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * pitch; }
};

inline Windowrows Rowsof(const Window& w, bool displayed) {
  const int stride = Stride(w.width);
  if (!displayed) return {w.bits, stride, w.height, 0, 0, stride};
  const int pitch = Stride(screen.width);
  const int col = w.origin.x / 8;
  return {screen.bits, pitch, screen.height, col, std::max(col, 0), std::min(col + stride, pitch)};
}
