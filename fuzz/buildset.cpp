// The set builder on a small source: byte 0 chooses the gap and the size, byte 1 the length n of a
// document, the next n bytes are the document (--for) and the rest the source font file. A
// set that builds must hold every character of the map in a glyph of its own, inside its
// font's strip, and every font must draw each of its glyphs within its advance.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fonts/font.h"
#include "fontsrc/buildset.h"
#include "fuzz/input.h"
#include "graphics/graphics.h"

namespace {

const char* Documentname() {
  static const std::string name = std::string(Scratchname()) + ".txt";
  static const bool removed = [] { return std::atexit([] { std::remove(name.c_str()); }) == 0; }();
  (void)removed;
  return name.c_str();
}

void Checkglyph(const Font& f, int glyph) {
  Require(glyph >= 1 && glyph <= f.last);
  const int width = f.widths[glyph];
  Require(width != 0xFF && width <= 127);
  Require(f.locns[glyph] >= 0 && f.locns[glyph] + width <= f.rowbytes * 8);
  std::vector<uint8_t> bits(static_cast<size_t>(Stride(656)) * 25);
  Bitmap line{656, 25, bits.data()};
  // A combining mark begins left of the pen and leaves it where it is.
  const int mark = static_cast<int>(Markoffset(f, static_cast<unsigned>(glyph)));
  Require(mark == 0 || (mark >= width && mark <= 255));
  Point pen{static_cast<int16_t>(5 + mark), 17};
  Require(Drawglyph(line, f, pen, static_cast<uint16_t>(glyph)) == (mark ? 0 : width));
  for (int16_t y = 0; y < 25; ++y)
    for (int16_t x = 0; x < 656; ++x)
      if (x < 5 || x >= 5 + width) Require(!Getpixel(line, Point{x, y}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Buildoptions options;
  const uint8_t first = in.byte();
  options.gap = first % 10 - 1;
  // Past the gap, byte 0 asks for a size in points for a printer resolution: 10.5 pt at 75
  // dpi, a line within the 16-pixel one the checks draw in.
  if (first / 10 % 2) options.points10 = 105, options.xdpi = options.ydpi = 75;
  const size_t length = in.byte();  // before left(), which it changes
  const size_t n = std::min(length, in.left());
  FILE* doc = std::fopen(Documentname(), "wb");
  Require(doc && std::fwrite(in.rest(), 1, n, doc) == n && std::fclose(doc) == 0);
  options.chars.documents = {Documentname()};
  const char* source = Spillinput(in.rest() + n, in.left() - n);
  Builtset set;
  std::string error;
  if (!Newbuiltset(source, options, set, error)) {
    Require(!error.empty());
    return 0;
  }
  for (int k = 0; k < setsize; ++k) {
    const Font& f = k == 0 ? *set.fonts.pinyin : *set.fonts.table[k - 1];
    Require(f.bearing == 0 && f.rowbytes * f.height <= 0xFFFF && f.last <= 255);
  }
  for (const Mapentry& e : set.entries) {
    Require(!Reservedcode(e.code));
    Checkglyph(e.code & 0x8000 ? *set.fonts.pinyin : *set.fonts.table[e.code >> 8 & 0x3F],
               e.code & 0xFF);
  }
  Freebuiltset(set);
  return 0;
}
