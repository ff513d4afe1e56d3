#include <cstring>

#include "display/memory.h"
#include "windows/rows.h"
#include "windows/window.h"

namespace {

// Moves n rows, row src to row dst and on downward, through the memory kind M; a pair with
// either row outside the holding bitmap is skipped.
template <class M>
void Moverows(const Windowrows& r, int dst, int src, int n) {
  if (r.c1 <= r.c0) return;
  for (int i = 0; i < n; ++i, ++dst, ++src) {
    if (!r.has(dst) || !r.has(src)) continue;
    uint8_t* d = r.row(dst) + r.c0;
    const uint8_t* s = r.row(src) + r.c0;
    if constexpr (M::plain)
      std::memmove(d, s, r.c1 - r.c0);
    else
      for (int c = 0; c < r.c1 - r.c0; ++c) M::put(d + c, M::get(s + c));
  }
}

void Pass(const Windowrows& r, int dst, int src, int n) {
  Withmemory(r.bits, [&](auto m) { Moverows<decltype(m)>(r, dst, src, n); });
}

uint8_t Escape(uint8_t style, unsigned code) {
  switch (code) {
    case '1': case 'I': return style | 0x01;
    case '2': case 'H': return style | 0x02;
    case '4': case 'B': return style | 0x04;
    case '8': case 'U': return style | 0x80;
    default: return 0;  // 0 and N, and every other character
  }
}

bool Caretshown(const Window& w) { return (w.flags & onscreen) && (w.flags & careton); }

}  // namespace

void Wscroll(Window& w, int16_t margin, int16_t count) {
  const bool shown = w.flags & onscreen;
  if (shown) {
    Selectwriteplanes(1);
    Selectreadplane(0);
  }
  const Windowrows rows = Rowsof(w, shown);
  const Point o = shown ? w.origin : Point{0, 0};
  const int top = w.view.y + o.y;
  const int n = w.view.h - count;
  const Rect band{static_cast<int16_t>(w.view.x + o.x),
                  static_cast<int16_t>(o.y + w.view.y + w.view.h - margin - count),
                  static_cast<int16_t>(w.view.w - 2), count};
  Pass(rows, top, top + count, n);
  Fillrect(shown ? screen : static_cast<Bitmap&>(w), band, 0);
  if (shown) {
    // The caret plane scrolls with the picture. A screen in plain memory has no caret plane,
    // and a second pass there would scroll the picture twice.
    Selectwriteplanes(4);
    Selectreadplane(2);
    if (Isdisplay(rows.bits)) Pass(rows, top, top + count, n);
  }
  Selectwriteplanes(1);
  Selectreadplane(0);
}

void Wputc(Window& w, uint8_t ch, int16_t raw) {
  w.flags &= ~(wrapped | scrolled);
  if (Caretshown(w)) {
    Whidecaret(w);
    w.flags |= careton;
  }
  curstyle = w.style;
  if (w.style == 0x02) {
    Selectwriteplanes(5);
  } else if (w.style == 0x04) {
    Selectwriteplanes(4);
    Selectreadplane(2);
  }

  const Font& f = *w.font;
  if (raw != 0 || (ch != 8 && ch != 13 && ch != 10))
    Wputglyph(w, ch);
  else if (ch == 8)
    w.pen.x = static_cast<int16_t>(w.pen.x - f.cellwidth);
  else if (ch == 13)
    w.pen.x = w.view.x;

  // Unsigned, so that a pen left of 0 also starts a new line.
  const auto limit = static_cast<uint16_t>(w.view.x + w.view.w - f.cellwidth);
  if (limit < static_cast<uint16_t>(w.pen.x) || ch == 10) {
    w.pen.x = w.view.x;
    w.pen.y = static_cast<int16_t>(w.pen.y + f.height);
    if (w.pen.y < static_cast<int16_t>(w.view.y + w.view.h - 1)) {
      w.flags |= wrapped;
    } else {
      const auto count = static_cast<int16_t>(w.pen.y - (w.view.y + w.view.h - 1 - f.descent));
      Wscroll(w, 0, count);
      w.pen.y = static_cast<int16_t>(w.pen.y - count);
      w.flags |= scrolled;
    }
  }
  if (Caretshown(w)) Wshowcaret(w);
  Selectwriteplanes(1);
  Selectreadplane(0);
  if (ch == 10 || ch == 13) w.flags &= ~wrapped;
}

// Control characters in the string act as controls (raw 0): "\n" ends a line, "\b" steps back.
void Wputs(Window& w, const char* text) {
  w.flags &= ~(wrapped | scrolled);
  uint16_t any = 0;
  for (auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '@') {
      unsigned code = *++p;
      if (code == 0) {
        w.style = 0;
        break;
      }
      if (code >= 'a' && code <= 'z') code -= 0x20;
      w.style = Escape(w.style, code);
      continue;
    }
    Wputc(w, *p, 0);
    any |= w.flags & (wrapped | scrolled);
    w.flags &= ~(wrapped | scrolled);
  }
  w.flags |= any;
}

void Wmoveto(Window& w, int16_t x, int16_t y) {
  if (Caretshown(w)) {
    Whidecaret(w);
    w.flags |= careton;
  }
  w.pen = {x, y};
  if (Caretshown(w)) Wshowcaret(w);
}
