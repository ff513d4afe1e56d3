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

// Every other glyph: clipped, inverted, underlined. Out of line, with its rectangle worked
// out again: inlined, it kept the plain path's values on the stack.
[[gnu::noinline]] void Drawany(Bitmap& dst, const Font& font, Point pen, unsigned i) {
  const Rect g{static_cast<int16_t>(pen.x - font.bearing),
               static_cast<int16_t>(pen.y - font.ascent), static_cast<int8_t>(font.widths[i]),
               font.height};
  const bool underline = curstyle > 127;
  if (underline) curstyle -= 128;
  const Bitmap strip{static_cast<int16_t>(font.rowbytes * 8), font.height, font.bits};
  const Point from{font.locns[i], 0};
  if (curstyle == 1)
    Ropbits(&strip, from, dst, g, g, ropnotcopy, 0, patnone);
  else
    Copybits(&strip, from, dst, g, g);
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
  const int8_t width = static_cast<int8_t>(font.widths[i]);
  // Styles 0, 2 and 3 without the underline draw the plain glyph.
  const uint16_t style = curstyle;
  if (style == 1 || style > 127 ||
      !Quickglyph(dst, font, font.locns[i], static_cast<int16_t>(pen.x - font.bearing),
                  static_cast<int16_t>(pen.y - font.ascent), width))
    Drawany(dst, font, pen, i);
  const int16_t adv = static_cast<int16_t>((font.fixed ? font.cellwidth : width) + font.bearing);
  pen.x = static_cast<int16_t>(pen.x + adv);
  return adv;
}
