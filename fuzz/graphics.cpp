// Copybits, Ropbits, Fillrect and Drawline with arbitrary sizes, rectangles, points and
// overlaps, each checked pixel by pixel against a model; copies and fills are also done on
// emulated display memory and must give the same picture in the written plane.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "display/ega.h"
#include "fuzz/input.h"
#include "graphics/graphics.h"
#include "tests/graphics/model.h"
#include "tests/graphics/picture.h"

namespace {

Rect Rectof(Input& in) { return Rect{in.coord(), in.coord(), in.coord(), in.coord()}; }

// Fill: nibble y mod 4 from bits 0-3 up, bit 3 at column 0; a rejected rectangle changes
// nothing, the rest is cut at the edges.
int Fillmodel(Picture& want, Rect r, uint16_t pattern) {
  const Bitmap& b = want.bm;
  if (r.w < 0 || r.h < 0 || r.x < 0 || r.x > b.width || r.y < 0 || r.y > b.height) return -1;
  const int x1 = std::min(r.x + r.w, static_cast<int>(b.width));
  const int y1 = std::min(r.y + r.h, static_cast<int>(b.height));
  for (int y = r.y; y < y1; ++y)
    for (int x = r.x; x < x1; ++x) want.set(x, y, (pattern >> (4 * (y % 4)) >> (3 - x % 4)) & 1);
  return 0;
}

// The error-term walk along the longer axis, the minor axis moving when the error exceeds the
// main length; a main length of 1 starts the error at 1. Returns the steps as 16 bits.
int Linemodel(Picture& want, Point p0, Point p1) {
  int dx = p1.x - p0.x, dy = p1.y - p0.y;
  const bool xmain = std::abs(dx) >= std::abs(dy);
  int x = p0.x, y = p0.y;
  if (xmain ? dx < 0 : dy < 0) x = p1.x, y = p1.y, dx = -dx, dy = -dy;
  const int len = xmain ? dx : dy;
  const int slope = std::abs(xmain ? dy : dx);
  const int step = (xmain ? dy : dx) < 0 ? -1 : 1;
  auto plot = [&] {
    if (x >= 0 && y >= 0 && x < want.bm.width && y < want.bm.height) want.set(x, y, 1);
  };
  int e = len == 1 ? 1 : len / 2;
  plot();
  for (int n = 0; n < len; ++n) {
    (xmain ? x : y) += 1;
    e += slope;
    if (e > len) e -= len, (xmain ? y : x) += step;
    plot();
  }
  return static_cast<int16_t>(len);
}

// Puts pic's bytes on plane 0 and returns pic's bitmap moved onto display memory; plane 2
// is filled with a mark that must survive.
Bitmap Ondisplay(const Picture& pic) {
  Resetega();
  Selectwriteplanes(1);
  Selectreadplane(0);
  std::memcpy(ega.plane[0], pic.mem.get(), pic.bytes());
  std::memset(ega.plane[2], 0x5A, pic.bytes());
  return Bitmap{pic.bm.width, pic.bm.height, egawindow};
}

void Samedisplay(const Picture& plain) {
  Require(std::memcmp(ega.plane[0], plain.mem.get(), plain.bytes()) == 0);
  for (size_t i = 0; i < plain.bytes(); ++i) Require(ega.plane[2][i] == 0x5A);
  Require(ega.bitmask == 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t what = in.byte();
  // Widths up to 1100 reach the word-at-a-time paths and rows of several 64-byte vector parts;
  // heights stay small.
  const int dw = in.word() % 1100 + 1, dh = in.byte() % 24 + 1;
  std::mt19937 rng(in.word());
  Picture dst(dw, dh);
  dst.randomize(rng);
  Picture want(dst);
  const bool display = what & 0x80;

  switch (what & 3) {
    case 0:
    case 1: {
      // Bit 2: the source is the destination itself, passed as none (bit 3) or by name.
      const bool same = what & 4;
      const int sw = in.word() % 1100 + 1, sh = in.byte() % 24 + 1;
      Picture src(same ? 1 : sw, same ? 1 : sh);
      src.randomize(rng);
      const Point sp{in.coord(), in.coord()};
      const Rect dr = Rectof(in);
      const Rect clip = in.byte() & 1 ? dr : Rectof(in);
      const bool rop = what & 1;
      const uint16_t op = rop ? in.word() : 3, pattern = rop ? in.word() : 0;
      const uint16_t mode = rop ? in.word() : 0;
      const int rows = Model(same ? nullptr : &src, sp, dst, dr, clip, op, pattern, mode, want);
      auto run = [&](Bitmap& d) {
        const Bitmap* s = same ? (what & 8 ? nullptr : &d) : &src.bm;
        return rop ? Ropbits(s, sp, d, dr, clip, op, pattern, mode) : Copybits(s, sp, d, dr, clip);
      };
      if (display) {
        Bitmap screenlike = Ondisplay(dst);
        Require(run(screenlike) == rows);
      }
      Require(run(dst.bm) == rows);
      break;
    }
    case 2: {
      const Rect r = Rectof(in);
      const uint16_t pattern = in.word();
      const int result = Fillmodel(want, r, pattern);
      if (display) {
        Bitmap screenlike = Ondisplay(dst);
        Require(Fillrect(screenlike, r, pattern) == result);
      }
      Require(Fillrect(dst.bm, r, pattern) == result);
      break;
    }
    case 3: {
      const Point p0{in.coord(), in.coord()}, p1{in.coord(), in.coord()};
      const int steps = Linemodel(want, p0, p1);
      Require(Drawline(dst.bm, p0, p1) == steps);
      break;
    }
  }
  Require(dst == want);
  if (display && (what & 3) != 3) Samedisplay(dst);
  return 0;
}
