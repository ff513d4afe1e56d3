#pragma once
// A source bitmap for the back-ends, filled with a fixed pseudo-random pattern, and its
// pixels read straight from the bit layout.
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/graphics.h"

struct Source {
  std::vector<uint8_t> bytes;
  Bitmap map;

  Source(int16_t width, int16_t height, uint32_t seed = 1)
      : bytes(static_cast<size_t>(Stride(width)) * (height + 1)) {
    for (auto& b : bytes) {
      seed = seed * 1103515245u + 12345u;
      b = static_cast<uint8_t>(seed >> 16);
    }
    map = Bitmap{width, height, bytes.data()};
  }
  // 1 for ink; 0 outside the bitmap.
  int Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) return 0;
    return bytes[y * Stride(map.width) + x / 8] >> (7 - x % 8) & 1;
  }
  void Set(int x, int y, int ink) {
    uint8_t& b = bytes[y * Stride(map.width) + x / 8];
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    b = ink ? b | bit : b & ~bit;
  }
  // The pixels of rect, for the stream builders.
  std::function<int(int, int)> In(Rect r) const {
    return [this, r](int x, int y) { return Pixel(r.x + x, r.y + y); };
  }
};
