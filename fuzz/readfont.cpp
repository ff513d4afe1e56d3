// Readfont on arbitrary bytes; then every code of the font is drawn, in every style, into a
// bitmap of the line window's size that owns exactly its bytes, and the font must come back
// unchanged through Writefont and Readfont.
#include <vector>

#include "fonts/exits.h"
#include "fonts/font.h"
#include "fuzz/input.h"
#include "fuzz/samefont.h"
#include "graphics/graphics.h"
#include "windows/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* name = Spillinput(data, size);
  Font* font = Readfont(name);
  if (!font) return 0;

  std::vector<uint8_t> bits(Stride(656) * 25);
  Bitmap line{656, 25, bits.data()};
  for (uint16_t style : {0, 1, 3, 0x80, 0x81, 0x83}) {
    Point pen{5, 17};
    for (unsigned c = 0; c < 256; ++c) {
      curstyle = style;
      const int16_t adv = Drawglyph(line, *font, pen, static_cast<uint16_t>(c));
      if (c < font->first || c > font->last) Require(adv == -1);
    }
  }
  curstyle = 0;

  // The print job's way: through the line window, codes in order from the pen at (5, 17).
  const Point linesize{650, 25};
  Window* w = Newwindow(&linesize);
  Require(w != nowindow);
  w->font = font;
  w->pen = Point{5, 17};
  for (unsigned c = 0; c < 256; ++c) Wputglyph(*w, static_cast<uint16_t>(c));
  Freewindow(w);

  Require(Writefont(*font, name) == 1);
  Font* again = Readfont(name);
  Require(again != nullptr);
  Samefont(*font, *again);
  Freefont(again);
  Freefont(font);
  return 0;
}
