#include <climits>
#include <cstring>

#include "display/memory.h"
#include "windows/rows.h"
#include "windows/window.h"

void Wframe(Window& w) {
  w.view = {static_cast<int16_t>(w.view.x + 3), static_cast<int16_t>(w.view.y + 3),
            static_cast<int16_t>(w.view.w - 6), static_cast<int16_t>(w.view.h - 6)};
  const bool shown = w.flags & onscreen;
  const Point o = shown ? w.origin : Point{0, 0};
  const auto l = static_cast<int16_t>(w.view.x - 2 + o.x);
  const auto t = static_cast<int16_t>(w.view.y - 2 + o.y);
  const auto r = static_cast<int16_t>(w.view.x + w.view.w + 2 + o.x);
  const auto b = static_cast<int16_t>(w.view.y + w.view.h + 2 + o.y);
  Bitmap& dst = shown ? screen : static_cast<Bitmap&>(w);
  Drawline(dst, {l, t}, {r, t});
  Drawline(dst, {l, t}, {l, b});
  Drawline(dst, {r, b}, {l, b});
  Drawline(dst, {r, b}, {r, t});
}

// Only the part of the window that lies on the screen is exchanged, so that a window placed
// partly off the screen shows what fits and swapping back restores both sides exactly; the
// rest of its bits keep the window's own image.
void Wswap(Window& w) {
  w.origin.x = static_cast<int16_t>(w.origin.x - w.origin.x % 8);
  if ((w.flags & onscreen) && (w.flags & careton)) Whidecaret(w);
  const int stride = Stride(w.width);
  const Windowrows s = Rowsof(w, true);
  // A row of the part on the screen, which no screen makes wider than a bitmap's widest row:
  // on the stack, so that a swap never runs out of memory.
  uint8_t buffer[Stride(INT16_MAX)];
  const int n = s.c1 - s.c0;
  Withmemory(s.bits, [&](auto m) {
    using M = decltype(m);
    for (int y = 0; y < w.height && n > 0; ++y) {
      if (!s.has(w.origin.y + y)) continue;
      uint8_t* srow = s.row(w.origin.y + y) + s.c0;
      uint8_t* wrow = w.bits + static_cast<std::ptrdiff_t>(y) * stride + (s.c0 - s.col);
      std::memcpy(buffer, wrow, n);
      for (int c = 0; c < n; ++c) wrow[c] = M::get(srow + c);
      for (int c = 0; c < n; ++c) M::put(srow + c, buffer[c]);
    }
  });
  w.flags ^= onscreen;
  if ((w.flags & onscreen) && (w.flags & careton)) Wshowcaret(w);
}

int16_t Wropbits(const Bitmap* src, Point srcpt, Window& w, Rect rect, uint16_t op, uint16_t pattern,
                 uint16_t mode) {
  if (!(w.flags & onscreen)) return Ropbits(src, srcpt, w, rect, w.view, op, pattern, mode);
  screenclip = {static_cast<int16_t>(rect.x + w.origin.x), static_cast<int16_t>(rect.y + w.origin.y), rect.w,
                rect.h};
  const Rect c{static_cast<int16_t>(w.view.x + w.origin.x), static_cast<int16_t>(w.view.y + w.origin.y),
               w.view.w, w.view.h};
  return Ropbits(src, srcpt, screen, screenclip, c, op, pattern, mode);
}
