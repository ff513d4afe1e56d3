#pragma once
// Page rasters of pseudo-random dots, and the printer stream the band layout of app/bands.h
// gives for them, rebuilt from that layout with the one-line streams of tests/support/streams.h.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/bands.h"
#include "tests/support/capture.h"
#include "tests/support/streams.h"

// Pages of pseudo-random dots, one bit a dot, bit 7 leftmost.
struct Pages {
  Pagesize size;
  int count;
  std::vector<std::vector<uint8_t>> bits;
  int stride() const { return (size.width + 7) / 8; }
  Pages(Pagesize s, int n, uint32_t seed) : size(s), count(n) {
    for (int p = 0; p < n; ++p) {
      std::vector<uint8_t> page(static_cast<size_t>(stride()) * s.height);
      for (auto& b : page) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
      }
      bits.push_back(page);
    }
  }
  int Dot(int page, int x, int y) const {
    return bits[page][static_cast<size_t>(y) * stride() + x / 8] >> (7 - x % 8) & 1;
  }
};

// The stream the documented layout gives: margins of 1/4 in at the sides and 1/2 in at top
// and bottom, the 8 in line, 64-row laser bands, 240-row 24-pin bands, 544-row dot bands in
// whole passes (a page's last padded to its next pass), a form feed after every page, ESC E
// around a laser job and ESC @ around a 24-pin one.
inline Bytes Expected(Backend backend, const Pages& pages) {
  const Pagesize s = pages.size;
  const int left = s.xdpi / 4, top = s.ydpi / 2, bottom = s.height - s.ydpi / 2;
  const int line = backend == Backend::raster ? 8 * s.xdpi : 8 * s.xdpi - 1;
  const int columns = std::min(line, s.width - 2 * left);
  const char* reset = backend == Backend::raster ? "\x1B" "E" : backend == Backend::columns24 ? "\x1B@" : "";
  Bytes b;
  Append(b, reset);
  for (int p = 0; p < pages.count; ++p) {
    for (int y = top; y < bottom;) {
      const int rows = std::min(backend == Backend::raster      ? 64
                                : backend == Backend::columns24 ? 240
                                                                : 544,
                                bottom - y);
      const int y0 = y;
      const Pixels px = [&pages, p, left, y0](int x, int r) { return pages.Dot(p, left + x, y0 + r); };
      const Bytes part = backend == Backend::raster      ? Laserline(px, columns, rows, s.xdpi)
                         : backend == Backend::columns24 ? Dots24line(px, columns, rows, 39)
                                                         : Dotline(px, columns, rows, true);
      b.insert(b.end(), part.begin(), part.end());
      y += rows;
    }
    Append(b, "\f");
  }
  Append(b, reset);
  return b;
}
