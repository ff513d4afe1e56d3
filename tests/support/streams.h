#pragma once
// The printer streams of one line, built from the documented byte layout. px(x, y) is the
// pixel at (x, y) of the printed rectangle, asked only for x < w and y < h.
#include <functional>
#include <string>

#include "tests/support/capture.h"

using Pixels = std::function<int(int x, int y)>;

inline int Padded(int n) { return n - n % 8 + 8; }

// Byte k of raster row y as it stands in the 128-byte row buffer.
inline int Rowbyte(const Pixels& px, int w, int h, int y, int k) {
  if (k < 0 || k >= Padded(w) / 8) return 0;
  int v = 0;
  for (int m = 0; m < 8; ++m) {
    const int x = 8 * k + m;
    v = v << 1 | (x < w && y < h ? px(x, y) : 0);
  }
  return v;
}

// ESC * t dpi R, ESC & a 0 C, ESC * r 1 A, the rows, ESC * r B.
inline Bytes Laserline(const Pixels& px, int w, int h, int dpi = 75) {
  const int count = Padded(w) / 8;
  Bytes b;
  Append(b, "\x1B*t" + std::to_string(dpi) + "R\x1B&a0C\x1B*r1A");
  for (int y = 0; y < h; ++y) {
    Append(b, "\x1B*b" + (count ? std::to_string(count) : "") + "W");
    for (int k = 0; k < count; ++k) b.push_back(static_cast<uint8_t>(Rowbyte(px, w, h, y, k)));
  }
  Append(b, "\x1B*rB");
  return b;
}

// Dot column x of band i, top row in bit 7, before 0x1A is replaced.
inline int Column(const Pixels& px, int w, int h, int band, int x) {
  int v = 0;
  for (int j = 0; j < 8; ++j) {
    const int y = 8 * band + j;
    v = v << 1 | (x < w && y < h ? px(x, y) : 0);
  }
  return v;
}

// Each band: ESC L n1 n2, the column bytes (0x1A sent as 0x12), CR LF. The rows padded as
// Padded does, or with passes to whole bands alone.
inline Bytes Bands(const Pixels& px, int w, int h, bool passes = false) {
  const int width = Padded(w), bands = passes ? (h + 7) / 8 : Padded(h) / 8;
  Bytes b;
  for (int i = 0; i < bands; ++i) {
    Append(b, {0x1B, 0x4C, width % 256, width / 256});
    for (int x = 0; x < width; ++x) {
      const int c = Column(px, w, h, i, x);
      b.push_back(static_cast<uint8_t>(c == 0x1A ? 0x12 : c));
    }
    Append(b, {0x0D, 0x0A});
  }
  return b;
}

// ESC 3 24, the bands, ESC 2.
inline Bytes Dotline(const Pixels& px, int w, int h, bool passes = false) {
  Bytes b{0x1B, 0x33, 0x18};
  const Bytes bands = Bands(px, w, h, passes);
  b.insert(b.end(), bands.begin(), bands.end());
  Append(b, {0x1B, 0x32});
  return b;
}

// The 24-pin line: each band of 24 rows the line spacing, ESC 3 and the rows the band feeds
// (24; the rows left for the last), before the first band and wherever it changes; ESC * m n1
// n2 and three bytes a column (rows 8j to 8j + 7 of the band in byte j, the top row in bit 7);
// CR LF. ESC 2 at the end.
inline Bytes Dots24line(const Pixels& px, int w, int h, int density) {
  const int width = Padded(w), bands = (h + 23) / 24;
  Bytes b;
  for (int band = 0; band < bands; ++band) {
    const int rows = band + 1 < bands ? 24 : h - 24 * band;
    if (band == 0 || rows != 24) Append(b, {0x1B, '3', rows});
    Append(b, {0x1B, '*', density, width % 256, width / 256});
    for (int x = 0; x < width; ++x)
      for (int j = 0; j < 3; ++j) {
        int v = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int y = 24 * band + 8 * j + bit;
          v = v << 1 | (x < w && y < h ? px(x, y) : 0);
        }
        b.push_back(static_cast<uint8_t>(v));
      }
    Append(b, {0x0D, 0x0A});
  }
  Append(b, {0x1B, '2'});
  return b;
}
