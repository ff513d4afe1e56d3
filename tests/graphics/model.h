#pragma once
// The per-pixel model of Copybits and Ropbits: every destination pixel inside drect, clip, the
// destination and (mapped back) the source takes op(S, D) combined with the pattern; every
// other pixel keeps its value.
#include "graphics/graphics.h"
#include "tests/graphics/picture.h"

// Bit 3 - (2s + d) of the operation; codes above 15 leave D.
inline int Ropbit(unsigned op, int s, int d) {
  op &= 0xFF;
  if (op > 15) op = 5;
  return (op >> (3 - (2 * s + d))) & 1;
}

// Row y takes the nibble of bits 12 - 4 (y mod 4) up; modes from 128 invert it.
inline int Patternbit(uint16_t pattern, unsigned mode, int x, int y) {
  const int nibble = (pattern >> (12 - 4 * (y % 4))) & 0xF;
  int p = (nibble >> (3 - x % 4)) & 1;
  if ((mode & 0xFF) >= 128) p ^= 1;
  return p;
}

inline int Modebit(unsigned mode, int r, int p) {
  mode &= 0xFF;
  if (mode >= 128) mode -= 128;
  switch (mode) {
    case 1: return p;
    case 2: return r & p;
    case 3: return r | p;
    case 4: return r ^ p;
    default: return r;
  }
}

// Fills want (a copy of dst as it was before the call) and returns the expected result. An
// absent src means dst. Only pixels of dst are visited, so any drect is cheap.
inline int Model(const Picture* src, Point sp, const Picture& dst, Rect dr, Rect clip, unsigned op,
                 uint16_t pattern, unsigned mode, Picture& want) {
  const Picture& s = src ? *src : dst;
  const int x0 = dr.x > 0 ? dr.x : 0, y0 = dr.y > 0 ? dr.y : 0;
  const int x1 = dr.x + dr.w < dst.bm.width ? dr.x + dr.w : dst.bm.width;
  const int y1 = dr.y + dr.h < dst.bm.height ? dr.y + dr.h : dst.bm.height;
  int firstrow = -1, lastrow = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const int sx = x - dr.x + sp.x, sy = y - dr.y + sp.y;
      if (x < clip.x || x >= clip.x + clip.w || y < clip.y || y >= clip.y + clip.h) continue;
      if (sx < 0 || sy < 0 || sx >= s.bm.width || sy >= s.bm.height) continue;
      const int r = Ropbit(op, s.get(sx, sy), dst.get(x, y));
      want.set(x, y, Modebit(mode, r, Patternbit(pattern, mode, x, y)));
      if (firstrow < 0) firstrow = y;
      lastrow = y;
    }
  return firstrow < 0 ? -1 : lastrow - firstrow + 1;
}
