#pragma once
// Streams rendered for the command tests, and the ink a sheet holds as a box.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "preview/preview.h"

struct Rendered {
  Preview result;
  std::vector<Page> pages;
};

inline Rendered Renderstream(const std::string& stream, const Previewsettings& settings) {
  Rendered r;
  const std::vector<uint8_t> bytes(stream.begin(), stream.end());
  r.result = Previewstream(bytes, settings, [&](const Page& page, int) {
    r.pages.push_back(page);
    return std::string();
  });
  return r;
}

// The smallest rectangle holding every inked pixel, and how many there are.
struct Box {
  int x = -1, y = -1, w = 0, h = 0;
  long ink = 0;
  bool operator==(const Box&) const = default;
};

inline Box Inkbox(const Page& page) {
  int x0 = page.width, y0 = page.height, x1 = -1, y1 = -1;
  long ink = 0;
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.bits.data() + static_cast<size_t>(y) * page.stride;
    for (int k = 0; k < page.stride; ++k) {
      if (!row[k]) continue;
      for (int b = 0; b < 8; ++b)
        if (row[k] & (0x80 >> b)) {
          const int x = k * 8 + b;
          ++ink;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
  }
  if (ink == 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1, ink};
}

// A solid block of w x h pixels at (x, y).
inline Box Block(int x, int y, int w, int h) {
  return {x, y, w, h, static_cast<long>(w) * h};
}

inline std::string Showbox(const Box& b) {
  return std::to_string(b.w) + "x" + std::to_string(b.h) + " at " + std::to_string(b.x) + "," +
         std::to_string(b.y) + " (" + std::to_string(b.ink) + " inked)";
}

inline void PrintTo(const Box& b, std::ostream* os) { *os << Showbox(b); }
