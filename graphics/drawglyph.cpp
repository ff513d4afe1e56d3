#include "fonts/font.h"
#include "graphics/blit.h"
#include "graphics/graphics.h"

constinit thread_local uint16_t curstyle = 0;

int16_t Drawglyph(Bitmap& dst, const Font& font, Point& pen, uint16_t code) {
  const unsigned c = code & 0xFF;
  if (c > font.last || c < font.first) return -1;
  const bool underline = curstyle > 127;
  if (underline) curstyle -= 128;

  const unsigned i = Glyphindex(font, c);
  const int8_t width = static_cast<int8_t>(font.widths[i]);

  const Bitmap strip{static_cast<int16_t>(font.rowbytes * 8), font.height, font.bits};
  const Point from{font.locns[i], 0};
  const Rect g{static_cast<int16_t>(pen.x - font.bearing), static_cast<int16_t>(pen.y - font.ascent),
               width, font.height};
  if (curstyle == 1)
    Ropbits(&strip, from, dst, g, g, ropnotcopy, 0, patnone);
  else if (!blit::Quickcopy(strip, from, dst, g))
    Copybits(&strip, from, dst, g, g);

  if (underline) {
    const Rect u{g.x, pen.y, g.w, 1};
    const uint16_t pattern = curstyle == 1 || curstyle == 3 ? 0x0000 : 0xFFFF;
    Ropbits(&dst, pen, dst, u, u, ropkeep, pattern, patreplace);
  }
  const int16_t adv = static_cast<int16_t>((font.fixed ? font.cellwidth : width) + font.bearing);
  pen.x = static_cast<int16_t>(pen.x + adv);
  return adv;
}
