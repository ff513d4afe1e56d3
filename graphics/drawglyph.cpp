#include <algorithm>

#include "fonts/font.h"
#include "graphics/blit.h"
#include "graphics/graphics.h"

constinit thread_local uint16_t curstyle = 0;

namespace {

// The plain glyph copy without Copybits' set-up, for the glyphs that need no clipping: at
// most narrowest pixels wide, inside dst, both in plain memory, and every row's 8-byte
// accesses inside the strip and dst. Then it draws what Copybits would; otherwise nothing,
// and returns false. Every bound is one comparison: the corners as unsigned 16-bit numbers,
// so that a negative one is far out.
bool Quickglyph(Bitmap& dst, const Font& font, int16_t locn, int gx, int gy, int w) {
  const int h = font.height, ss = font.rowbytes;
  const int x = static_cast<uint16_t>(gx), y = static_cast<uint16_t>(gy);
  const int sx = static_cast<uint16_t>(locn);
  // Strips of more than 4095 bytes a row are no bitmap (their width is signed 16-bit).
  if (w <= 0 || w > blit::narrowest || ss > 4095 || (sx >> 3) + 8 > ss ||
      x + w > dst.width || y + h > dst.height)
    return false;
  const long ds = (dst.width + 7) >> 3;  // Stride: the width is at least 1 here
  if ((x >> 3) + 8 > ds * (dst.height - y - h + 1) || Isdisplay(font.bits) || Isdisplay(dst.bits))
    return false;
  const blit::Narrow nw(sx, x, w);
  const uint8_t* s = font.bits + (sx >> 3);
  uint8_t* d = dst.bits + y * ds + (x >> 3);
  int n = h;
  // Two rows a turn: half the loop's own work.
  for (; n >= 2; n -= 2, s += 2 * ss, d += 2 * ds) {
    nw.row(s, d, blit::Copyop{});
    nw.row(s + ss, d + ds, blit::Copyop{});
  }
  if (n) nw.row(s, d, blit::Copyop{});
  return true;
}

// How far a mark at g must move, up (negative) for a mark above the baseline or down for one
// below it, to keep a blank row (and column) between its ink and the ink already in dst; 0
// when nothing is in the way or the mark straddles the baseline.
int Clearance(const Bitmap& dst, const Bitmap& strip, Point from, const Rect& g, int baseline) {
  int top = g.h, bottom = -1;
  for (int16_t y = 0; y < g.h; ++y)
    for (int16_t x = 0; x < g.w; ++x)
      if (Getpixel(strip, Point{static_cast<int16_t>(from.x + x), y}))
        top = std::min<int>(top, y), bottom = std::max<int>(bottom, y);
  if (bottom < 0) return 0;
  const bool above = g.y + bottom < baseline;
  if (!above && g.y + top < baseline) return 0;
  int move = 0;
  for (int16_t x = 0; x < g.w; ++x) {
    // The mark's ink nearest the baseline in this column, and the ink of dst beyond it.
    int edge = -1;
    for (int16_t y = 0; y < g.h; ++y)
      if (Getpixel(strip, Point{static_cast<int16_t>(from.x + x), y}) && (edge < 0 || above))
        edge = g.y + y;
    if (edge < 0) continue;
    for (int dx = -1; dx <= 1; ++dx) {
      const int16_t col = static_cast<int16_t>(g.x + x + dx);
      if (above) {
        for (int16_t y = 0; y < baseline; ++y)
          if (Getpixel(dst, Point{col, y})) {
            move = std::min(move, y - 2 - edge);
            break;
          }
      } else {
        for (int16_t y = static_cast<int16_t>(dst.height - 1); y >= baseline; --y)
          if (Getpixel(dst, Point{col, y})) {
            move = std::max(move, y + 2 - edge);
            break;
          }
      }
    }
  }
  // No further than the bitmap's edge.
  return above ? std::max(move, -(g.y + top)) : std::min(move, dst.height - 1 - (g.y + bottom));
}

// Every other glyph: clipped, inverted, underlined, or a combining mark (fonts/font.h) whose
// glyph begins k pixels left of the pen, merged with what is there (a plain copy would wipe
// out the character it marks). Out of line, with its rectangle worked out again: inlined, it
// kept the plain path's values on the stack.
[[gnu::noinline]] void Drawany(Bitmap& dst, const Font& font, Point pen, unsigned i,
                               unsigned k) {
  Rect g{static_cast<int16_t>(pen.x - font.bearing - static_cast<int>(k)),
         static_cast<int16_t>(pen.y - font.ascent), static_cast<int8_t>(font.widths[i]),
         font.height};
  const bool underline = curstyle > 127;
  if (underline) curstyle -= 128;
  const Bitmap strip{static_cast<int16_t>(font.rowbytes * 8), font.height, font.bits};
  const Point from{font.locns[i], 0};
  if (k) {
    // An inverted character is ink all over its cell: a mark on it only clears its pixels.
    if (curstyle != 1) g.y = static_cast<int16_t>(g.y + Clearance(dst, strip, from, g, pen.y));
    Ropbits(&strip, from, dst, g, g, curstyle == 1 ? ropnotsandd : ropor, 0, patnone);
  } else if (curstyle == 1) {
    Ropbits(&strip, from, dst, g, g, ropnotcopy, 0, patnone);
  } else {
    Copybits(&strip, from, dst, g, g);
  }
  if (underline) {
    const Rect u{g.x, pen.y, g.w, 1};
    const uint16_t pattern = curstyle == 1 || curstyle == 3 ? 0x0000 : 0xFFFF;
    Ropbits(&dst, pen, dst, u, u, ropkeep, pattern, patreplace);
  }
}

}  // namespace

int16_t Drawglyph(Bitmap& dst, const Font& font, Point& pen, uint16_t code) {
  const unsigned c = code & 0xFF;
  if (c > font.last || c < font.first) return -1;
  const unsigned i = Glyphindex(font, c);
  // A combining mark lies over the character before it and leaves the pen.
  if (const unsigned k = Markoffset(font, i)) return Drawany(dst, font, pen, i, k), 0;
  const int8_t width = static_cast<int8_t>(font.widths[i]);
  // Styles 0, 2 and 3 without the underline draw the plain glyph.
  const uint16_t style = curstyle;
  if (style == 1 || style > 127 ||
      !Quickglyph(dst, font, font.locns[i], static_cast<int16_t>(pen.x - font.bearing),
                  static_cast<int16_t>(pen.y - font.ascent), width))
    Drawany(dst, font, pen, i, 0);
  const int16_t adv = static_cast<int16_t>((font.fixed ? font.cellwidth : width) + font.bearing);
  pen.x = static_cast<int16_t>(pen.x + adv);
  return adv;
}
