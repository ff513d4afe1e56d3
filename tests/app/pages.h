#pragma once
// Page rasters of pseudo-random dots, and the printer stream the band layout of app/bands.h
// gives for them, rebuilt from that layout with the one-line streams of tests/printers.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/bands.h"
#include "tests/printers/capture.h"
#include "tests/printers/streams.h"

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
// and bottom, the 8 in line, 64-row laser bands, 543-row dot bands whose last row also takes
// the ink of the row under them, a form feed after every page, ESC E around a laser job.
inline Bytes Expected(Language language, const Pages& pages) {
  const Pagesize s = pages.size;
  const int left = s.xdpi / 4, top = s.ydpi / 2, bottom = s.height - s.ydpi / 2;
  const int line = language == Language::laser ? 8 * s.xdpi : 959;
  const int columns = std::min(line, s.width - 2 * left);
  const int band = language == Language::laser ? 64 : 543;
  Bytes b;
  if (language == Language::laser) Append(b, "\x1B" "E");
  for (int p = 0; p < pages.count; ++p) {
    for (int y = top; y < bottom;) {
      const int rows = std::min(band, bottom - y);
      const int y0 = y;
      // The row a full dot band takes in, when the page has one under it.
      const bool merged = language == Language::dots && rows == band && y + rows < bottom;
      const Pixels px = [&pages, p, left, y0, rows, merged](int x, int r) {
        const int dot = pages.Dot(p, left + x, y0 + r);
        return merged && r == rows - 1 ? dot | pages.Dot(p, left + x, y0 + rows) : dot;
      };
      const Bytes part = language == Language::laser ? Laserline(px, columns, rows, s.xdpi)
                                                     : Dotline(px, columns, rows);
      b.insert(b.end(), part.begin(), part.end());
      y += rows;
      if (merged) ++y;
    }
    Append(b, "\f");
  }
  if (language == Language::laser) Append(b, "\x1B" "E");
  return b;
}

