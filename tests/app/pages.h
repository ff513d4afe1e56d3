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

// Dots inked in row y of page p within the printed columns.
inline int Inkof(const Pages& pages, int p, int left, int columns, int y) {
  int ink = 0;
  for (int x = 0; x < columns; ++x) ink += pages.Dot(p, left + x, y);
  return ink;
}

// The first dot band's rows for each start row of a page's printable rows [top, bottom): the
// cut whose unprinted rows (the one under each band of 8k - 1 rows but the last) hold the
// least ink, then the fewest bands, then the longest first band; the last band up to 543.
inline std::vector<int> Dotbands(const Pages& pages, int p, int left, int columns, int top,
                                 int bottom) {
  const int rows = bottom - top;
  std::vector<long> rowink(rows);
  for (int y = 0; y < rows; ++y) rowink[y] = Inkof(pages, p, left, columns, top + y);
  std::vector<long> ink(rows + 1, 0);
  std::vector<int> bands(rows + 1, 0), first(rows + 1, 0);
  for (int s = rows - 1; s >= 0; --s) {
    long bestink = rows - s <= 543 ? 0 : 1L << 40;
    int bestbands = 1, best = rows - s;
    for (int n = 543; n > 0; n -= 8) {
      if (s + n >= rows) continue;
      const long here = rowink[s + n] + ink[s + n + 1];
      if (here < bestink || (here == bestink && bands[s + n + 1] + 1 < bestbands))
        bestink = here, bestbands = bands[s + n + 1] + 1, best = n;
    }
    ink[s] = bestink, bands[s] = bestbands, first[s] = best;
  }
  return first;
}

// The stream the documented layout gives: margins of 1/4 in at the sides and 1/2 in at top
// and bottom, the 8 in line, 64-row laser bands, 240-row 24-pin bands, dot bands as Dotbands
// cuts them, each but a page's last taking in the ink of the row under it, a form feed after
// every page, ESC E around a laser job and ESC @ around a 24-pin one.
inline Bytes Expected(Backend backend, const Pages& pages) {
  const Pagesize s = pages.size;
  const int left = s.xdpi / 4, top = s.ydpi / 2, bottom = s.height - s.ydpi / 2;
  const int line = backend == Backend::raster ? 8 * s.xdpi : 8 * s.xdpi - 1;
  const int columns = std::min(line, s.width - 2 * left);
  const char* reset = backend == Backend::raster ? "\x1B" "E" : backend == Backend::columns24 ? "\x1B@" : "";
  Bytes b;
  Append(b, reset);
  for (int p = 0; p < pages.count; ++p) {
    const std::vector<int> cuts = backend == Backend::columns
                                      ? Dotbands(pages, p, left, columns, top, bottom)
                                      : std::vector<int>();
    for (int y = top; y < bottom;) {
      const int rest = bottom - y;
      const int rows = backend == Backend::raster      ? std::min(64, rest)
                       : backend == Backend::columns24 ? std::min(240, rest)
                                                       : cuts[y - top];
      const bool merged = backend == Backend::columns && rows < rest;
      const int y0 = y;
      const Pixels px = [&pages, p, left, y0, rows, merged](int x, int r) {
        const int dot = pages.Dot(p, left + x, y0 + r);
        return merged && r == rows - 1 ? dot | pages.Dot(p, left + x, y0 + rows) : dot;
      };
      const Bytes part = backend == Backend::raster      ? Laserline(px, columns, rows, s.xdpi)
                         : backend == Backend::columns24 ? Dots24line(px, columns, rows, 39)
                                                         : Dotline(px, columns, rows);
      b.insert(b.end(), part.begin(), part.end());
      y += rows + (merged ? 1 : 0);
    }
    Append(b, "\f");
  }
  Append(b, reset);
  return b;
}
