#pragma once
// Fixtures for the window tests: a fixed-pitch font made with Newfont whose glyphs follow
// Glyphbit, the display planes as pictures, and whole-picture comparison.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "display/bios.h"
#include "display/ega.h"
#include "display/modes.h"
#include "fonts/exits.h"
#include "fonts/font.h"
#include "tests/graphics/picture.h"
#include "windows/window.h"

// The ink of pixel (x, y) of glyph c's cell: a pattern that differs from code to code.
inline int Glyphbit(int c, int x, int y) { return (c * 5 + x * 3 + y * 7) % 5 < 2; }

struct Fontfree {
  void operator()(Font* f) const { Freefont(f); }
};
using Fontptr = std::unique_ptr<Font, Fontfree>;

// Codes 1 to last, each cellwidth wide, ascent rows above the baseline and descent below.
inline Fontptr Makefont(int cellwidth, int height, int ascent, int descent, int last = 127) {
  Fontptr f(Newfont(static_cast<int16_t>(cellwidth), static_cast<int16_t>(height), static_cast<int16_t>(last)));
  f->ascent = static_cast<uint8_t>(ascent);
  f->descent = static_cast<uint8_t>(descent);
  Bitmap strip{static_cast<int16_t>(f->rowbytes * 8), f->height, f->bits};
  for (int c = 1; c <= last; ++c) {
    f->locns[c] = static_cast<int16_t>((c - 1) * cellwidth);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < cellwidth; ++x)
        Setpixel(strip, {static_cast<int16_t>(f->locns[c] + x), static_cast<int16_t>(y)}, Glyphbit(c, x, y));
  }
  return f;
}

// Glyph c as the font draws it plainly with the pen at (x, baseline), set into p (OR, or
// cleared to the inverse when inverted).
inline void Stamp(Picture& p, const Font& f, int c, int x, int baseline, bool inverted = false) {
  for (int y = 0; y < f.height; ++y)
    for (int k = 0; k < f.widths[c]; ++k) {
      const int px = x + k, py = baseline - f.ascent + y;
      if (px < 0 || py < 0 || px >= p.bm.width || py >= p.bm.height) continue;
      p.set(px, py, Glyphbit(c, k, y) != inverted);
    }
}

inline void Box(Picture& p, Rect r, int v) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) p.set(x, y, v);
}

// Plane k of the display as a picture of the screen's size.
inline Picture Plane(int k) {
  Picture p(screen.width, screen.height);
  std::copy(ega.plane[k], ega.plane[k] + p.bytes(), p.mem.get());
  return p;
}

inline void Randomplanes(std::mt19937& rng) {
  for (auto& plane : ega.plane)
    for (auto& b : plane) b = static_cast<uint8_t>(rng());
}

inline testing::AssertionResult Same(const Picture& got, const Picture& want) {
  int wrong = 0, fx = -1, fy = -1;
  for (int y = 0; y < want.bm.height; ++y)
    for (int x = 0; x < want.bm.width; ++x)
      if (got.get(x, y) != want.get(x, y) && wrong++ == 0) fx = x, fy = y;
  if (wrong == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << wrong << " pixels differ, the first at (" << fx << ", " << fy
                                     << "): got " << got.get(fx, fy);
}

// The window's own bitmap (its height rows, not the spare) as a picture.
inline Picture Bitsof(const Window& w) {
  Picture p(w.width, w.height);
  std::copy(w.bits, w.bits + p.bytes(), p.mem.get());
  return p;
}

inline void Fillbits(Window& w, std::mt19937& rng) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(w.width / 8) * w.height; ++i)
    w.bits[i] = static_cast<uint8_t>(rng());
}

struct Windowfree {
  void operator()(Window* w) const { Freewindow(w); }
};
using Windowptr = std::unique_ptr<Window, Windowfree>;

inline Windowptr Makewindow(int w, int h) {
  Point size{static_cast<int16_t>(w), static_cast<int16_t>(h)};
  Window* win = Newwindow(&size);
  EXPECT_NE(win, nowindow);
  return Windowptr(win == nowindow ? nullptr : win);
}

// A window marked displayed at origin (its bits are not exchanged with the screen).
inline Windowptr Makeshown(int width, int height, Point origin, Font* font, Font* caretfont = nullptr,
                           uint8_t caret = 0) {
  Windowptr w = Makewindow(width, height);
  w->font = font;
  w->caretfont = caretfont;
  w->caret = caret;
  w->flags |= onscreen;
  w->origin = origin;
  return w;
}

// A colour display in mode 0x10 (640 x 350), in the resting plane state.
class Displayed : public testing::Test {
 protected:
  void SetUp() override {
    Resetega();
    videocard.monochrome = false;
    videocard.switches = 9;
    Graphicsmode();
    Selectreadplane(0);
    curstyle = 0;
  }
  static void Expectresting() {
    EXPECT_EQ(ega.mapmask, 1);
    EXPECT_EQ(ega.readmap, 0);
    EXPECT_EQ(ega.bitmask, 0xFF);
  }
};
