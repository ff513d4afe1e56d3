// Newwindow, Clearwindow, Freewindow, Wputglyph and the caret, off-screen and displayed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/windows/windowtest.h"

namespace {

TEST(Newwindow, SizesAndFields) {
  struct {
    Point size;
    int16_t width;
  } cases[] = {{{650, 25}, 656}, {{8, 8}, 8}, {{1, 3}, 8}, {{656, 798}, 656}, {{32760, 0}, 32760}};
  for (auto& c : cases) {
    Window* w = Newwindow(&c.size);
    ASSERT_NE(w, nowindow) << c.size.x << " x " << c.size.y;
    EXPECT_EQ(w->width, c.width);
    EXPECT_EQ(w->height, c.size.y);
    EXPECT_EQ(w->view.x, 1);
    EXPECT_EQ(w->view.y, 1);
    EXPECT_EQ(w->view.w, c.width - 2);
    EXPECT_EQ(w->view.h, c.size.y - 2);
    EXPECT_EQ(w->flags, 0);
    EXPECT_EQ(w->pen.x, 0);
    EXPECT_EQ(w->pen.y, 0);
    EXPECT_EQ(w->origin.x, 0);
    EXPECT_EQ(w->font, nullptr);
    EXPECT_EQ(w->caretfont, nullptr);
    EXPECT_EQ(w->style, 0);
    // height + 1 zeroed rows; the sanitizer build sees any read past them.
    const std::size_t bytes = static_cast<std::size_t>(c.width / 8) * (c.size.y + 1);
    for (std::size_t i = 0; i < bytes; ++i) ASSERT_EQ(w->bits[i], 0) << i;
    Freewindow(w);
  }
}

// The line window is 656 x 25 with an 82 x 26 = 2,132 byte bitmap.
TEST(Newwindow, LineWindow) {
  Point size{650, 25};
  Window* w = Newwindow(&size);
  ASSERT_NE(w, nowindow);
  EXPECT_EQ(Stride(w->width), 82);
  EXPECT_EQ(w->view.w, 654);
  EXPECT_EQ(w->view.h, 23);
  Freewindow(w);
}

// Bitmaps over 65,535 bytes, widths that do not fit 16 bits and empty or negative sizes get
// no window.
TEST(Newwindow, RefusesWhatCannotBeAllocated) {
  const Point sizes[] = {{656, 799}, {32767, 0}, {0, 10}, {-3, 10}, {-16, -5}, {16, -1}, {16, 32767}};
  for (Point s : sizes) EXPECT_EQ(Newwindow(&s), nowindow) << s.x << " x " << s.y;
}

TEST(Clearwindow, OffscreenFillsOnlyTheView) {
  for (uint16_t pattern : {uint16_t{0}, uint16_t{0xFFFF}}) {
    auto w = Makewindow(40, 12);
    const uint8_t before = pattern ? 0x00 : 0xFF;
    std::memset(w->bits, before, 5 * 13);
    Clearwindow(*w, pattern);
    Picture got(40, 12), want(40, 12);
    std::memcpy(got.mem.get(), w->bits, got.bytes());
    Box(want, {0, 0, 40, 12}, before != 0);
    Box(want, {1, 1, 38, 10}, pattern != 0);
    EXPECT_TRUE(Same(got, want)) << pattern;
    EXPECT_EQ(w->bits[5 * 12], before) << "the spare row is not addressed";
    EXPECT_EQ(w->pen.x, 1);
    EXPECT_EQ(w->pen.y, 17) << "16 below the view's top whatever the font";
  }
}

TEST(Wputglyph, OffscreenDrawsAtThePenAndAdvances) {
  auto f = Makefont(8, 10, 8, 2);
  auto w = Makewindow(64, 16);
  w->font = f.get();
  w->pen = {5, 12};
  Wputglyph(*w, 0x141);  // only the low byte counts
  Wputglyph(*w, 'B');
  Picture got(64, 16), want(64, 16);
  std::memcpy(got.mem.get(), w->bits, got.bytes());
  Stamp(want, *f, 'A', 5, 12);
  Stamp(want, *f, 'B', 13, 12);
  EXPECT_TRUE(Same(got, want));
  EXPECT_EQ(w->pen.x, 21);
  EXPECT_EQ(w->pen.y, 12);
  Wputglyph(*w, 200);  // outside the font: nothing drawn, the pen stays
  EXPECT_EQ(w->pen.x, 21);
}

using Displayedwindow = Displayed;

// Wputglyphs draws what Wputglyph draws for each glyph in turn, off-screen (through the
// windows of Drawglyphs, 16-row glyphs along the line) and displayed (on plane 0 at the
// origin), and moves the pen the same way; the window's font stays.
TEST_F(Displayedwindow, WputglyphsAsWputglyphInTurn) {
  auto f = Makefont(8, 16, 12, 4);
  auto g = Makefont(8, 10, 8, 2);
  std::vector<Fontglyph> glyphs;
  for (int c = 0; c < 40; ++c) glyphs.push_back({c % 5 == 4 ? g.get() : f.get(), static_cast<uint16_t>(c * 7 % 140)});
  const std::unique_ptr<Glyphcells, void (*)(Glyphcells*)> cells(Newglyphcells(), Freeglyphcells);
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "displayed" : "off-screen");
    auto a = shown ? Makeshown(336, 24, {100, 40}, f.get()) : Makewindow(336, 24);
    a->font = f.get(), a->pen = {3, 14};
    Wputglyphs(*a, glyphs.data(), static_cast<int>(glyphs.size()), cells.get());
    const Picture got = Plane(0);
    Picture gotbits(336, 24);
    std::memcpy(gotbits.mem.get(), a->bits, gotbits.bytes());
    const Point gotpen = a->pen;
    Selectwriteplanes(0x0F), Fillrect(screen, {0, 0, 640, 350}, 0), Selectwriteplanes(1);
    auto b = shown ? Makeshown(336, 24, {100, 40}, f.get()) : Makewindow(336, 24);
    b->pen = {3, 14};
    for (const Fontglyph& x : glyphs) b->font = const_cast<Font*>(x.font), Wputglyph(*b, x.code);
    EXPECT_TRUE(Same(got, Plane(0)));
    Picture wantbits(336, 24);
    std::memcpy(wantbits.mem.get(), b->bits, wantbits.bytes());
    EXPECT_TRUE(Same(gotbits, wantbits));
    EXPECT_EQ(gotpen.x, b->pen.x);
    EXPECT_EQ(gotpen.y, b->pen.y);
    EXPECT_EQ(a->font, f.get());
    Selectwriteplanes(0x0F), Fillrect(screen, {0, 0, 640, 350}, 0), Selectwriteplanes(1);
  }
  Expectresting();
}

TEST_F(Displayedwindow, WputglyphDrawsOnPlaneZeroAtTheOrigin) {
  auto f = Makefont(8, 10, 8, 2);
  auto w = Makeshown(64, 16, {200, 100}, f.get());
  w->pen = {3, 9};
  Wputglyph(*w, 'A');
  EXPECT_EQ(w->pen.x, 11);
  EXPECT_EQ(w->pen.y, 9);
  Picture want(640, 350), blank(640, 350);
  Stamp(want, *f, 'A', 203, 109);
  EXPECT_TRUE(Same(Plane(0), want));
  for (int k = 1; k < 4; ++k) EXPECT_TRUE(Same(Plane(k), blank)) << "plane " << k;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(w->bits[i], 0);
  Expectresting();
}

// The caret lives on plane 2: up and down again leaves plane 0 as it was and plane 2 blank.
TEST_F(Displayedwindow, CaretUpAndDownLeavesTheText) {
  auto f = Makefont(8, 10, 8, 2);
  auto caretfont = Makefont(8, 10, 8, 2);
  auto w = Makeshown(64, 16, {96, 40}, f.get(), caretfont.get(), 'C');
  w->pen = {4, 10};
  Wputglyph(*w, 'A');
  w->pen = {4, 10};
  const Picture text = Plane(0);

  Wshowcaret(*w);
  EXPECT_TRUE(w->flags & careton);
  EXPECT_EQ(w->caretpos.x, 4);
  EXPECT_EQ(w->caretpos.y, 10);
  Picture caret(640, 350);
  Stamp(caret, *caretfont, 'C', 100, 50);
  EXPECT_TRUE(Same(Plane(2), caret));
  EXPECT_TRUE(Same(Plane(0), text));
  Expectresting();

  w->pen = {30, 12};  // the caret comes down where it was drawn, not at the pen
  Whidecaret(*w);
  EXPECT_FALSE(w->flags & careton);
  EXPECT_TRUE(Same(Plane(2), Picture(640, 350)));
  EXPECT_TRUE(Same(Plane(0), text));
  Expectresting();
}

// The displayed clear fills the view on planes 0 and 2, wiping the caret, and puts the caret
// up again at the new pen.
TEST_F(Displayedwindow, ClearwindowWipesAndRedrawsTheCaret) {
  auto f = Makefont(8, 10, 7, 3);
  auto w = Makeshown(80, 30, {160, 64}, f.get(), f.get(), 'K');
  std::memset(ega.plane[0], 0xFF, egaplanesize);
  std::memset(ega.plane[1], 0xFF, egaplanesize);
  w->pen = {40, 20};
  Wshowcaret(*w);

  Clearwindow(*w, 0);
  EXPECT_EQ(w->pen.x, 1);
  EXPECT_EQ(w->pen.y, 1 + 7);
  EXPECT_EQ(screenclip.x, 161);
  EXPECT_EQ(screenclip.y, 65);
  EXPECT_EQ(screenclip.w, 78);
  EXPECT_EQ(screenclip.h, 28);
  Picture p0(640, 350), p2(640, 350);
  Box(p0, {0, 0, 640, 350}, 1);
  Box(p0, {161, 65, 78, 28}, 0);
  Stamp(p2, *f, 'K', 161, 64 + 8);
  EXPECT_TRUE(Same(Plane(0), p0));
  EXPECT_TRUE(Same(Plane(2), p2)) << "old caret wiped, new one at the new pen";
  Picture all(640, 350);
  Box(all, {0, 0, 640, 350}, 1);
  EXPECT_TRUE(Same(Plane(1), all)) << "planes outside 0 and 2 are not written";
  EXPECT_TRUE(w->flags & careton);
  Expectresting();

  Whidecaret(*w);
  Clearwindow(*w, 0xFFFF);
  Box(p0, {161, 65, 78, 28}, 1);
  EXPECT_TRUE(Same(Plane(0), p0));
  Box(p2, {0, 0, 640, 350}, 0);
  Box(p2, {161, 65, 78, 28}, 1);
  EXPECT_TRUE(Same(Plane(2), p2)) << "no caret drawn while careton is clear";
  Expectresting();
}

// A caret font whose first code is not 0 and whose bearing is not 0: the caret's own element
// and position are cleared, whole and nothing more.
TEST_F(Displayedwindow, CaretFontWithFirstCodeAndBearing) {
  Font cf{};
  uint8_t widths[3] = {5, 0xFF, 3};  // codes 0x41, 0x42 (no glyph), the element past the last
  uint8_t offsets[3] = {};
  int16_t locns[3] = {0, 0, 8};
  uint8_t bits[2 * 6];
  std::memset(bits, 0xFF, sizeof bits);
  cf.first = 0x41;
  cf.last = 0x42;
  cf.rowbytes = 2;
  cf.bearing = 2;
  cf.height = 6;
  cf.ascent = 5;
  cf.cellwidth = 8;
  cf.fixed = 1;
  cf.widths = widths;
  cf.offsets = offsets;
  cf.locns = locns;
  cf.bits = bits;
  auto w = Makeshown(64, 16, {8, 8}, nullptr, &cf);
  w->pen = {10, 10};
  std::memset(ega.plane[0], 0xFF, egaplanesize);
  const Picture text = Plane(0);
  const struct {
    uint8_t caret;
    int width;
  } cases[] = {{0x41, 5}, {0x42, 3}, {0x40, 0}, {0x43, 0}};
  for (auto& c : cases) {
    w->caret = c.caret;
    Wshowcaret(*w);
    Picture want(640, 350);
    Box(want, {16, 13, static_cast<int16_t>(c.width), 6}, 1);
    EXPECT_TRUE(Same(Plane(2), want)) << std::hex << int{c.caret};
    Whidecaret(*w);
    EXPECT_TRUE(Same(Plane(2), Picture(640, 350))) << std::hex << int{c.caret};
    EXPECT_TRUE(Same(Plane(0), text));
  }
}

}  // namespace
