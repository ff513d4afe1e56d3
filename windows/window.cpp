#include "windows/window.h"

#include <climits>
#include <cstdlib>

#include "display/ega.h"

Rect screenclip;

Window* Newwindow(const Point* size) {
  auto* w = static_cast<Window*>(std::calloc(1, sizeof(Window)));
  if (!w) return nowindow;
  int width = size->x & ~7;
  if (size->x % 8 != 0) width += 8;
  const int height = size->y;
  // The bits come from a 16-bit sized allocation: no more than 65,535 bytes. A request of no
  // width or of negative height has no bitmap either.
  const long bytes = static_cast<long>(width / 8) * (height + 1);
  if (width <= 0 || width > INT16_MAX || height < 0 || bytes > 0xFFFF) {
    std::free(w);
    return nowindow;
  }
  w->bits = static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(bytes), 1));
  if (!w->bits) {
    std::free(w);
    return nowindow;
  }
  w->width = static_cast<int16_t>(width);
  w->height = static_cast<int16_t>(height);
  w->view = {1, 1, static_cast<int16_t>(width - 2), static_cast<int16_t>(height - 2)};
  w->flags = 0;
  return w;
}

void Clearwindow(Window& w, uint16_t pattern) {
  if (!(w.flags & onscreen)) {
    Fillrect(w, w.view, pattern);
    w.pen = {w.view.x, static_cast<int16_t>(w.view.y + 16)};
    return;
  }
  // Planes 0 and 2: the fill wipes the caret along with the text.
  Selectwriteplanes(5);
  Selectreadplane(0);
  screenclip = {static_cast<int16_t>(w.view.x + w.origin.x), static_cast<int16_t>(w.view.y + w.origin.y),
                w.view.w, w.view.h};
  Fillrect(screen, screenclip, pattern);
  w.pen = {w.view.x, static_cast<int16_t>(w.view.y + w.font->ascent)};
  Selectwriteplanes(1);
  if (w.flags & careton) Wshowcaret(w);
}

void Freewindow(Window* w) {
  std::free(w->bits);
  std::free(w);
}

void Wputglyph(Window& w, uint16_t code) {
  if (!(w.flags & onscreen)) {
    Drawglyph(w, *w.font, w.pen, code);
    return;
  }
  Point p{static_cast<int16_t>(w.origin.x + w.pen.x), static_cast<int16_t>(w.origin.y + w.pen.y)};
  Drawglyph(screen, *w.font, p, code);
  w.pen = {static_cast<int16_t>(p.x - w.origin.x), static_cast<int16_t>(p.y - w.origin.y)};
}

void Wputglyphs(Window& w, const Fontglyph* glyphs, int n, Glyphcells* cells) {
  if (!(w.flags & onscreen)) {
    Drawglyphs(w, w.pen, glyphs, n, cells);
    return;
  }
  Point p{static_cast<int16_t>(w.origin.x + w.pen.x), static_cast<int16_t>(w.origin.y + w.pen.y)};
  Drawglyphs(screen, p, glyphs, n, cells);
  w.pen = {static_cast<int16_t>(p.x - w.origin.x), static_cast<int16_t>(p.y - w.origin.y)};
}

void Wshowcaret(Window& w) {
  Selectwriteplanes(4);
  Selectreadplane(2);
  w.caretpos = w.pen;
  Point p{static_cast<int16_t>(w.origin.x + w.pen.x), static_cast<int16_t>(w.origin.y + w.pen.y)};
  Drawglyph(screen, *w.caretfont, p, w.caret);
  Selectwriteplanes(1);
  Selectreadplane(0);
  w.flags |= careton;
}

namespace {
// The rectangle the caret glyph covers when drawn at caretpos, in screen coordinates. It
// takes the caret's own table element (caret - first, the one past the last code for a
// width of 0xFF) and the bearing, as the glyph drawer does, so that any caret font is
// removed whole; a caret code outside the font drew nothing and gives an empty cell.
Rect Caretcell(const Window& w) {
  const Font& f = *w.caretfont;
  const int x = w.origin.x + w.caretpos.x - f.bearing;
  const int y = w.origin.y + w.caretpos.y - f.ascent;
  int width = 0;
  if (w.caret >= f.first && w.caret <= f.last) {
    width = static_cast<int8_t>(f.widths[Glyphindex(f, w.caret)]);
  }
  return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width), f.height};
}
}  // namespace

void Whidecaret(Window& w) {
  const Rect cell = Caretcell(w);
  Selectwriteplanes(4);
  Selectreadplane(2);
  Fillrect(screen, cell, 0);
  Selectwriteplanes(1);
  Selectreadplane(0);
  w.flags &= ~careton;
}
