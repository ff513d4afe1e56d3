// Wswap, Wframe and Wropbits, and the window operations that address rows directly kept
// inside screen and the window's bits wherever the window lies.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/windows/windowtest.h"

namespace {

using Swap = Displayed;

TEST_F(Swap, ThereAndBackLeavesScreenAndBitmap) {
  std::mt19937 rng(3);
  Randomplanes(rng);
  auto w = Makewindow(64, 30);
  Fillbits(*w, rng);
  w->bits[8 * 30 + 3] = 0x77;
  w->origin = {203, 41};
  const Picture screen0 = Plane(0), others[3] = {Plane(1), Plane(2), Plane(3)};
  const Picture bits = Bitsof(*w);

  Wswap(*w);
  EXPECT_EQ(w->origin.x, 200);
  EXPECT_TRUE(w->flags & onscreen);
  Picture shown = screen0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 64; ++x) shown.set(200 + x, 41 + y, bits.get(x, y));
  EXPECT_TRUE(Same(Plane(0), shown));
  Picture covered(64, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 64; ++x) covered.set(x, y, screen0.get(200 + x, 41 + y));
  EXPECT_TRUE(Same(Bitsof(*w), covered)) << "the bits hold the covered screen";
  EXPECT_EQ(w->bits[8 * 30 + 3], 0x77) << "the spare row is not exchanged";

  Wswap(*w);
  EXPECT_FALSE(w->flags & onscreen);
  EXPECT_TRUE(Same(Plane(0), screen0));
  EXPECT_TRUE(Same(Bitsof(*w), bits));
  for (int k = 1; k < 4; ++k) EXPECT_TRUE(Same(Plane(k), others[k - 1])) << "plane " << k;
  Expectresting();
}

TEST_F(Swap, RoundsOriginTowardZero) {
  const struct {
    int16_t x, want;
  } cases[] = {{13, 8}, {-3, 0}, {-13, -8}, {16, 16}, {7, 0}};
  for (auto& c : cases) {
    auto w = Makewindow(16, 8);
    w->origin = {c.x, 20};
    Wswap(*w);
    EXPECT_EQ(w->origin.x, c.want) << c.x;
    Wswap(*w);
    EXPECT_EQ(w->origin.x, c.want);
  }
}

// Drawn while shown: on the screen, then in the bitmap once hidden; plane 2 text stays.
TEST_F(Swap, WhatWasDrawnGoesWithTheWindow) {
  auto f = Makefont(8, 10, 8, 2);
  auto w = Makewindow(64, 30);
  w->font = f.get();
  w->origin = {96, 24};
  Wswap(*w);
  w->pen = {1, 9};
  Wputs(*w, "ab@Bc");
  Picture text(640, 350), boldtext(640, 350);
  Stamp(text, *f, 'a', 97, 33);
  Stamp(text, *f, 'b', 105, 33);
  Stamp(boldtext, *f, 'c', 113, 33);
  EXPECT_TRUE(Same(Plane(0), text));
  EXPECT_TRUE(Same(Plane(2), boldtext));
  Wswap(*w);
  EXPECT_TRUE(Same(Plane(0), Picture(640, 350)));
  EXPECT_TRUE(Same(Plane(2), boldtext)) << "plane 2 is not exchanged";
  Picture mine(64, 30);
  Stamp(mine, *f, 'a', 1, 9);
  Stamp(mine, *f, 'b', 9, 9);
  EXPECT_TRUE(Same(Bitsof(*w), mine));
}

TEST_F(Swap, CaretComesDownWhenHiddenAndUpWhenShown) {
  auto f = Makefont(8, 10, 8, 2);
  auto w = Makewindow(64, 30);
  w->font = w->caretfont = f.get();
  w->caret = 'I';
  w->origin = {64, 64};
  w->pen = {5, 12};
  Wswap(*w);
  Wshowcaret(*w);
  Wswap(*w);
  EXPECT_FALSE(w->flags & careton);
  EXPECT_TRUE(Same(Plane(2), Picture(640, 350)));
  Wswap(*w);
  EXPECT_TRUE(Same(Plane(2), Picture(640, 350))) << "no caret until Wshowcaret";
  Wswap(*w);

  w->flags |= careton;  // an off-screen window whose caret is on shows it when swapped on
  Wswap(*w);
  Picture caret(640, 350);
  Stamp(caret, *f, 'I', 69, 76);
  EXPECT_TRUE(Same(Plane(2), caret));
  Expectresting();
}

// Frames drawn at x = 2, W - 2 and y = 2, H - 2, a second one 3 pixels further in.
TEST(Wframe, NarrowsTheViewAndDrawsTheRectangle) {
  auto w = Makewindow(48, 30);
  Wframe(*w);
  EXPECT_EQ(w->view.x, 4);
  EXPECT_EQ(w->view.y, 4);
  EXPECT_EQ(w->view.w, 40);
  EXPECT_EQ(w->view.h, 22);
  Picture want(48, 30);
  auto frame = [&](int l, int t, int r, int b) {
    Box(want, {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r - l + 1), 1}, 1);
    Box(want, {static_cast<int16_t>(l), static_cast<int16_t>(b), static_cast<int16_t>(r - l + 1), 1}, 1);
    Box(want, {static_cast<int16_t>(l), static_cast<int16_t>(t), 1, static_cast<int16_t>(b - t + 1)}, 1);
    Box(want, {static_cast<int16_t>(r), static_cast<int16_t>(t), 1, static_cast<int16_t>(b - t + 1)}, 1);
  };
  frame(2, 2, 46, 28);
  EXPECT_TRUE(Same(Bitsof(*w), want));
  Wframe(*w);
  EXPECT_EQ(w->view.x, 7);
  EXPECT_EQ(w->view.w, 34);
  frame(5, 5, 43, 25);
  EXPECT_TRUE(Same(Bitsof(*w), want));
}

TEST_F(Swap, FrameOfADisplayedWindowGoesToPlaneZero) {
  auto w = Makewindow(48, 30);
  w->origin = {80, 10};
  Wswap(*w);
  Wframe(*w);
  Picture want(640, 350);
  Box(want, {82, 12, 45, 1}, 1);
  Box(want, {82, 38, 45, 1}, 1);
  Box(want, {82, 12, 1, 27}, 1);
  Box(want, {126, 12, 1, 27}, 1);
  EXPECT_TRUE(Same(Plane(0), want));
  EXPECT_TRUE(Same(Plane(2), Picture(640, 350)));
}

TEST(Wropbits, OffscreenClipsToTheView) {
  auto w = Makewindow(40, 20);
  EXPECT_EQ(Wropbits(nullptr, {0, 0}, *w, {-5, -5, 20, 20}, 15, 0, 0), 14);
  Picture want(40, 20);
  Box(want, {1, 1, 14, 14}, 1);
  EXPECT_TRUE(Same(Bitsof(*w), want));
  EXPECT_EQ(Wropbits(nullptr, {0, 0}, *w, {39, 0, 5, 5}, 15, 0, 0), -1) << "outside the view";
  EXPECT_TRUE(Same(Bitsof(*w), want));
}

TEST_F(Swap, RopbitsOnADisplayedWindowTakesScreenCoordinates) {
  auto w = Makewindow(64, 40);
  w->origin = {200, 100};
  Wswap(*w);
  EXPECT_EQ(Wropbits(nullptr, {0, 0}, *w, {0, 0, 10, 10}, 15, 0, 0), 9);
  EXPECT_EQ(screenclip.x, 200);
  EXPECT_EQ(screenclip.y, 100);
  Picture want(640, 350);
  Box(want, {201, 101, 9, 9}, 1);  // the view begins one pixel in
  EXPECT_TRUE(Same(Plane(0), want));
  // An absent source is the screen, at a screen position: copy the square 20 pixels right.
  EXPECT_EQ(Wropbits(nullptr, {201, 101}, *w, {21, 1, 9, 9}, 3, 0, 0), 9);
  Box(want, {221, 101, 9, 9}, 1);
  EXPECT_TRUE(Same(Plane(0), want));
}

// A screen of plain memory that owns exactly its bytes, so the sanitizer sees any access
// outside it, and windows placed across its edges.
class Edges : public testing::Test {
 protected:
  Picture plain{640, 200};
  Bitmap saved = screen;
  void SetUp() override { screen = plain.bm; }
  void TearDown() override { screen = saved; }
};

TEST_F(Edges, SwapThereAndBackAcrossTheEdges) {
  const Point origins[] = {{-16, -5}, {600, 190}, {-800, 0}, {0, 400}, {-24, 195}, {632, -29}};
  std::mt19937 rng(9);
  for (Point o : origins) {
    plain.randomize(rng);
    const Picture before = plain;
    auto w = Makewindow(64, 30);
    Fillbits(*w, rng);
    const Picture bits = Bitsof(*w);
    w->origin = o;
    Wswap(*w);
    Picture shown = before;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 64; ++x)
        if (o.x + x >= 0 && o.x + x < 640 && o.y + y >= 0 && o.y + y < 200) shown.set(o.x + x, o.y + y, bits.get(x, y));
    EXPECT_TRUE(Same(plain, shown)) << o.x << ", " << o.y << ": the part on the screen shows";
    Wswap(*w);
    EXPECT_TRUE(Same(plain, before)) << o.x << ", " << o.y;
    EXPECT_TRUE(Same(Bitsof(*w), bits)) << o.x << ", " << o.y;
  }
}

// Scrolls of any count at any origin keep to screen; the rows that lie on it move as usual.
TEST_F(Edges, ScrollAnywhereStaysInside) {
  const Point origins[] = {{-16, -5}, {600, 190}, {-800, 0}, {0, 400}, {16, 180}};
  const int16_t counts[] = {0, 5, 100, -5, -100};
  std::mt19937 rng(4);
  for (Point o : origins)
    for (int16_t count : counts) {
      auto w = Makeshown(64, 30, o, nullptr);
      Wscroll(*w, 0, count);
      auto off = Makewindow(64, 30);
      off->view = {-3, -7, 70, 50};  // a view that reaches outside the bits
      Wscroll(*off, 2, count);
    }
  // At the bottom edge: rows below the screen are not read, those on it move.
  plain.randomize(rng);
  const Picture before = plain;
  auto w = Makeshown(64, 30, {16, 180}, nullptr);
  Wscroll(*w, 0, 4);
  Picture want = before;
  for (int y = 181; y < 181 + 28 - 4; ++y)
    if (y + 4 < 200)
      for (int x = 16; x < 80; ++x) want.set(x, y, before.get(x, y + 4));
  // The band (rows 205 to 208) lies below the screen: nothing is cleared.
  EXPECT_TRUE(Same(plain, want));
}

// On the emulated display the planes beyond the screen's rows stay as they were.
TEST_F(Swap, NothingBeyondTheScreenRows) {
  for (auto& plane : ega.plane) std::memset(plane + 80 * 350, 0xA5, egaplanesize - 80 * 350);
  auto w = Makewindow(64, 30);
  w->origin = {600, 340};
  Wswap(*w);
  Wscroll(*w, 0, -20);
  Wscroll(*w, 0, 50);
  Wswap(*w);
  for (int k = 0; k < 4; ++k)
    for (std::size_t i = 80 * 350; i < egaplanesize; ++i) ASSERT_EQ(ega.plane[k][i], 0xA5) << k << " " << i;
}

}  // namespace
