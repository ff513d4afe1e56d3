#pragma once
// What Readline makes of a file's bytes, worked out from the file format alone: the lines read
// with status 0, then the status that stops the reading.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/codetext.h"

struct Codelines {
  std::vector<std::vector<GlyphCode>> lines;  // status 0 each
  int16_t end = statuseof;                    // the first other status
  std::vector<GlyphCode> longline;            // for status 4: the codes left in the buffer
};

// For a buffer of size slots; a buffer of fewer than 2 is refused at once with status 3.
inline Codelines Readmodel(const uint8_t* p, size_t n, int size) {
  Codelines m;
  if (size < 2) {
    m.end = statuserror;
    return m;
  }
  size_t pos = 0;
  std::vector<GlyphCode> line;
  for (;;) {
    if (pos + 2 > n) {
      m.end = line.empty() ? statuseof : statuserror;
      return m;
    }
    const auto c = static_cast<GlyphCode>(p[pos] << 8 | p[pos + 1]);
    pos += 2;
    if (c == lineendcode) {
      m.lines.push_back(line);
      line.clear();
      continue;
    }
    if (line.size() >= static_cast<size_t>(size - 2)) {
      m.end = statuslong;
      m.longline = line;
      m.longline.push_back(c);
      return m;
    }
    line.push_back(c);
    if (c == reservedcode) {
      m.end = statuserror;
      return m;
    }
  }
}
