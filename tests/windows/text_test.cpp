// Wputc, Wputs, Wscroll and Wmoveto, off-screen and displayed.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/windows/windowtest.h"

namespace {

// A 64 x 40 window (view {1, 1, 62, 38}) with an 8-wide font, 10 rows, ascent 8, descent 2;
// the right limit for the pen is 1 + 62 - 8 = 55.
class Text : public testing::Test {
 protected:
  Fontptr f = Makefont(8, 10, 8, 2);
  Windowptr w = Makewindow(64, 40);
  void SetUp() override {
    curstyle = 0;
    w->font = f.get();
    w->pen = {1, 9};
  }
};

TEST_F(Text, ControlCharacters) {
  const struct {
    const char* name;
    Point pen;
    std::vector<uint8_t> chars;
    int16_t raw;
    Point want;
    uint16_t flags;
  } cases[] = {
      {"line feed", {30, 9}, {10}, 0, {1, 19}, 0},
      {"carriage return, line feed", {30, 9}, {13, 10}, 0, {1, 19}, 0},
      {"carriage return", {30, 9}, {13}, 0, {1, 9}, 0},
      {"backspace", {30, 9}, {8}, 0, {22, 9}, 0},
      {"backspace below 0 starts a new line", {5, 9}, {8}, 0, {1, 19}, wrapped},
      {"raw line feed still ends the line", {30, 9}, {10}, 1, {1, 19}, 0},
      {"raw carriage return is a glyph", {30, 9}, {13}, 1, {38, 9}, 0},
  };
  for (auto& c : cases) {
    SetUp();
    std::memset(w->bits, 0, 8 * 41);
    w->pen = c.pen;
    for (uint8_t ch : c.chars) Wputc(*w, ch, c.raw);
    EXPECT_EQ(w->pen.x, c.want.x) << c.name;
    EXPECT_EQ(w->pen.y, c.want.y) << c.name;
    EXPECT_EQ(w->flags, c.flags) << c.name;
    Picture want(64, 40);
    if (c.raw) Stamp(want, *f, c.chars[0], c.pen.x, c.pen.y);
    EXPECT_TRUE(Same(Bitsof(*w), want)) << c.name << ": controls draw nothing, raw ones a glyph";
  }
}

// The character that passes the limit is drawn whole on its line; then the pen wraps.
TEST_F(Text, WrapsAfterTheCharacterThatPassesTheLimit) {
  Picture want(64, 40);
  for (int i = 0; i < 7; ++i) {
    Wputc(*w, static_cast<uint8_t>('a' + i), 0);
    Stamp(want, *f, 'a' + i, 1 + 8 * i, 9);
    EXPECT_EQ(w->flags, i == 6 ? wrapped : 0) << i;
  }
  EXPECT_EQ(w->pen.x, 1);
  EXPECT_EQ(w->pen.y, 19);
  Wputc(*w, 'z', 0);
  Stamp(want, *f, 'z', 1, 19);
  EXPECT_EQ(w->flags, 0);
  EXPECT_TRUE(Same(Bitsof(*w), want));
}

// Running off the bottom scrolls so that the descent ends on the view's last row.
TEST_F(Text, ScrollsAtTheBottomKeepingTheDescentInside) {
  w->pen = {1, 29};
  Wputc(*w, 'q', 0);
  Wputc(*w, 10, 0);
  EXPECT_EQ(w->flags, scrolled) << "a scroll, and no wrap";
  EXPECT_EQ(w->pen.x, 1);
  EXPECT_EQ(w->pen.y, 36) << "39 less the scroll of 39 - (38 - 2) = 3 rows";
  Picture want(64, 40);
  Stamp(want, *f, 'q', 1, 29 - 3);
  EXPECT_TRUE(Same(Bitsof(*w), want));
}

// Reaching the last row exactly with no descent still scrolls, by 0 rows: nothing moves.
TEST_F(Text, CountZeroScrollMovesNothing) {
  f->descent = 0;
  std::mt19937 rng(7);
  Fillbits(*w, rng);
  const Picture before = Bitsof(*w);
  w->pen = {1, 28};
  Wputc(*w, 10, 0);
  EXPECT_EQ(w->flags, scrolled);
  EXPECT_EQ(w->pen.y, 38);
  EXPECT_TRUE(Same(Bitsof(*w), before));
}

// A window width pixels wide at (left, top) of the picture: rows [view.y, view.y + view.h -
// count) take the row count below, across the window's whole width; with band, the count rows
// margin above the view's bottom are cleared over view.w - 2 columns.
Picture Scrolled(const Picture& before, int left, int top, int width, Rect view, int margin, int count,
                 bool band) {
  Picture want = before;
  for (int y = view.y; y < view.y + view.h - count; ++y)
    for (int x = 0; x < width; ++x) want.set(left + x, top + y, before.get(left + x, top + y + count));
  if (band)
    Box(want, {static_cast<int16_t>(left + view.x), static_cast<int16_t>(top + view.y + view.h - margin - count),
               static_cast<int16_t>(view.w - 2), static_cast<int16_t>(count)}, 0);
  return want;
}

TEST(Wscroll, OffscreenMovesRowsAndClearsTheBand) {
  const struct {
    int16_t margin, count;
  } cases[] = {{0, 5}, {0, 0}, {3, 5}, {0, 23}, {2, 1}, {0, 22}};
  std::mt19937 rng(11);
  for (auto& c : cases) {
    auto w = Makewindow(64, 25);  // view 23 rows high
    Fillbits(*w, rng);
    w->bits[8 * 25] = 0x5A;
    const Picture before = Bitsof(*w);
    Wscroll(*w, c.margin, c.count);
    EXPECT_TRUE(Same(Bitsof(*w), Scrolled(before, 0, 0, 64, w->view, c.margin, c.count, true)))
        << "margin " << c.margin << " count " << c.count;
    EXPECT_EQ(w->bits[8 * 25], 0x5A) << "the spare row";
  }
}

using Displayedtext = Displayed;

// Both passes: plane 0 moves and loses the band, plane 2 (the caret plane) moves alone.
TEST_F(Displayedtext, ScrollMovesPlanesZeroAndTwo) {
  const struct {
    int16_t margin, count;
  } cases[] = {{0, 5}, {0, 0}, {2, 3}};
  std::mt19937 rng(5);
  for (auto& c : cases) {
    Randomplanes(rng);
    auto w = Makeshown(64, 25, {96, 50}, nullptr);
    const Picture p[4] = {Plane(0), Plane(1), Plane(2), Plane(3)};
    Wscroll(*w, c.margin, c.count);
    EXPECT_TRUE(Same(Plane(0), Scrolled(p[0], 96, 50, 64, w->view, c.margin, c.count, true)))
        << c.margin << "/" << c.count;
    EXPECT_TRUE(Same(Plane(2), Scrolled(p[2], 96, 50, 64, w->view, c.margin, c.count, false)))
        << c.margin << "/" << c.count;
    EXPECT_TRUE(Same(Plane(1), p[1]));
    EXPECT_TRUE(Same(Plane(3), p[3]));
    Expectresting();
  }
}

// What each style leaves on plane 0 and plane 2, with the underline on the baseline row.
TEST_F(Displayedtext, StylesAndPlanes) {
  auto f = Makefont(8, 10, 8, 2);
  const struct {
    uint8_t style;
    bool plane0, plane2, inverted, underline;
  } cases[] = {
      {0x00, true, false, false, false}, {0x01, true, false, true, false}, {0x02, true, true, false, false},
      {0x03, true, false, false, false}, {0x04, false, true, false, false}, {0x80, true, false, false, true},
      {0x82, true, false, false, true},  {0x81, true, false, true, false},  {0x06, true, false, false, false},
  };
  for (auto& c : cases) {
    SetUp();
    auto w = Makeshown(80, 30, {200, 100}, f.get());
    w->pen = {4, 12};
    w->style = c.style;
    Wputc(*w, 'A', 0);
    Wputc(*w, 'B', 0);
    Picture text(640, 350);
    Stamp(text, *f, 'A', 204, 112, c.inverted);
    Stamp(text, *f, 'B', 212, 112, c.inverted);
    if (c.underline) Box(text, {204, 112, 16, 1}, 1);
    if (c.style == 0x81) Box(text, {204, 112, 16, 1}, 0);
    const Picture blank(640, 350);
    EXPECT_TRUE(Same(Plane(0), c.plane0 ? text : blank)) << "style " << std::hex << int{c.style};
    EXPECT_TRUE(Same(Plane(2), c.plane2 ? text : blank)) << "style " << std::hex << int{c.style};
    EXPECT_TRUE(Same(Plane(1), blank));
    EXPECT_EQ(curstyle, c.style & 0x7F);
    Expectresting();
  }
}

// A displayed window's text font and a caret font two pixels wide.
class Caret : public Displayed {
 protected:
  Fontptr f = Makefont(8, 10, 8, 2);
  Fontptr c = Makefont(2, 10, 8, 2);
};

// The caret follows the pen through Wputc and Wmoveto on plane 2; the text stays as drawn.
TEST_F(Caret, FollowsThePen) {
  auto w = Makeshown(80, 40, {16, 16}, f.get(), c.get(), 1);
  w->pen = {1, 9};
  Wshowcaret(*w);
  Wputc(*w, 'x', 0);
  Wputc(*w, 'y', 0);
  Picture text(640, 350), caret(640, 350);
  Stamp(text, *f, 'x', 17, 25);
  Stamp(text, *f, 'y', 25, 25);
  Stamp(caret, *c, 1, 33, 25);
  EXPECT_TRUE(Same(Plane(0), text));
  EXPECT_TRUE(Same(Plane(2), caret));
  EXPECT_TRUE(w->flags & careton);

  Wmoveto(*w, 40, 30);
  Picture moved(640, 350);
  Stamp(moved, *c, 1, 56, 46);
  EXPECT_TRUE(Same(Plane(2), moved));
  EXPECT_TRUE(Same(Plane(0), text));
  EXPECT_EQ(w->pen.x, 40);
  EXPECT_EQ(w->pen.y, 30);

  Whidecaret(*w);
  Wmoveto(*w, 2, 9);
  EXPECT_TRUE(Same(Plane(2), Picture(640, 350))) << "no caret while it is off";
  Expectresting();
}

// A line feed at the bottom of a displayed window with its caret on: the text scrolls on
// plane 0, and plane 2 holds only the caret at the new pen.
TEST_F(Caret, ComesBackWholeAfterAScroll) {
  auto w = Makeshown(64, 40, {160, 100}, f.get(), c.get(), 1);
  w->pen = {1, 29};
  Wshowcaret(*w);
  Wputc(*w, 'q', 0);
  Wputc(*w, 10, 0);
  EXPECT_EQ(w->flags, onscreen | careton | scrolled);
  Picture text(640, 350), caret(640, 350);
  Stamp(text, *f, 'q', 161, 100 + 26);
  Stamp(caret, *c, 1, 161, 100 + 36);
  EXPECT_TRUE(Same(Plane(0), text));
  EXPECT_TRUE(Same(Plane(2), caret));
  Expectresting();
}

TEST_F(Text, WputsEscapes) {
  const struct {
    const char* text;
    uint8_t before, style;
    int drawn;
  } cases[] = {
      {"@Hab", 0, 0x02, 2}, {"@H@Ix", 0, 0x03, 1}, {"@u", 0, 0x80, 0},  {"@U", 0x01, 0x81, 0},
      {"@@", 0x05, 0, 0},   {"ab@", 0x80, 0, 2},   {"@3", 0x01, 0, 0},  {"@1@2@4@8", 0, 0x87, 0},
      {"@n", 0x87, 0, 0},   {"@N", 0x87, 0, 0},    {"@0", 0x87, 0, 0},  {"@b@i", 0, 0x05, 0},
      {"@hx@", 0, 0, 1},    {"@Z", 0x04, 0, 0},    {"@B", 0x02, 0x06, 0}, {"@@x", 1, 0, 1},
  };
  for (auto& c : cases) {
    SetUp();
    w->style = c.before;
    Wputs(*w, c.text);
    EXPECT_EQ(w->style, c.style) << c.text;
    EXPECT_EQ(w->pen.x, 1 + 8 * c.drawn) << c.text;
  }
}

TEST_F(Text, WputsTellsOfAnyWrapOrScroll) {
  const struct {
    const char* text;
    Point pen;
    uint16_t flags;
  } cases[] = {
      {"abcdefg\n", {1, 9}, wrapped},
      {"abc\n", {1, 9}, 0},
      {"\n\n\n\nx", {1, 9}, scrolled},
      {"abcdefg\n\n\n", {1, 9}, wrapped | scrolled},
      {"\b", {3, 9}, wrapped},
  };
  for (auto& c : cases) {
    SetUp();
    w->flags = wrapped | scrolled;
    w->pen = c.pen;
    Wputs(*w, c.text);
    EXPECT_EQ(w->flags, c.flags) << c.text;
  }
}

}  // namespace
