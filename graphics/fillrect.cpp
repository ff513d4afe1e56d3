#include <algorithm>
#include <cstring>

#include "display/memory.h"
#include "graphics/graphics.h"

namespace {

constexpr uint8_t masks[9] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00};

template <class A>
void Partial(uint8_t* b, uint8_t pattern, uint8_t fill) {
  // Read before writing: on display memory the read loads the latches, so the bits outside
  // fill keep their values in every enabled plane.
  const uint8_t old = A::get(b);
  const uint8_t v = static_cast<uint8_t>((old & ~fill) | (pattern & fill));
  A::bitmask(fill);
  A::put(b, v);
  A::bitmask(0xFF);
}

template <class A>
void Fillrows(Bitmap& bm, int x, int y0, int w, int h, uint16_t pattern) {
  uint8_t pat[4];
  for (int n = 0; n < 4; ++n) pat[n] = static_cast<uint8_t>(((pattern >> (4 * n)) & 0x0F) * 0x11);
  const int p = x % 8;
  // Rows are addressed by stride, which equals width / 8 for every bitmap the system makes.
  const int stride = Stride(bm.width);
  if constexpr (A::plain) {
    // Whole rows of one byte (the print job's blank line): one memset. Not when the width ends
    // mid-byte: the row's last bits past it are kept.
    if (x == 0 && w == 8 * stride && pat[0] == pat[1] && pat[1] == pat[2] && pat[2] == pat[3]) {
      std::memset(bm.bits + y0 * stride, pat[0], static_cast<size_t>(h) * stride);
      return;
    }
  }
  for (int y = y0; y < y0 + h; ++y) {
    const uint8_t v = pat[y % 4];
    uint8_t* b = bm.bits + y * stride + x / 8;
    if (w <= 8 - p) {
      Partial<A>(b, v, Rightmask(p) & Leftmask(p + w));
      continue;
    }
    Partial<A>(b++, v, Rightmask(p));
    const int rest = w - (8 - p);
    for (int n = rest / 8; n > 0; --n) A::put(b++, v);
    if (rest % 8) Partial<A>(b, v, Leftmask(rest % 8));
  }
}

}  // namespace

uint8_t Rightmask(int n) { return masks[n]; }
uint8_t Leftmask(int n) { return static_cast<uint8_t>(~masks[n]); }

int16_t Fillrect(Bitmap& bitmap, Rect rect, uint16_t pattern) {
  if (rect.w < 0 || rect.h < 0 || rect.x < 0 || rect.x > bitmap.width || rect.y < 0 ||
      rect.y > bitmap.height)
    return -1;
  const int w = std::min<int>(rect.w, bitmap.width - rect.x);
  const int h = std::min<int>(rect.h, bitmap.height - rect.y);
  if (w == 0 || h == 0) return 0;
  Withmemory(bitmap.bits, [&](auto a) { Fillrows<decltype(a)>(bitmap, rect.x, rect.y, w, h, pattern); });
  return 0;
}
