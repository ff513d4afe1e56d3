#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "display/ega.h"
#include "graphics/graphics.h"
#include "tests/graphics/picture.h"

namespace {

TEST(Masks, RightAndLeft) {
  const uint8_t right[9] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00};
  for (int n = 0; n <= 8; ++n) {
    EXPECT_EQ(Rightmask(n), right[n]);
    EXPECT_EQ(Leftmask(n), static_cast<uint8_t>(~right[n]));
  }
}

// The line window cleared through its view: only the view changes.
TEST(Fillrect, ClearsTheLineWindowView) {
  Picture w(656, 25);
  std::memset(w.mem.get(), 0xFF, w.bytes());
  EXPECT_EQ(Fillrect(w.bm, {1, 1, 654, 23}, 0), 0);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 656; ++x) {
      const bool inview = x >= 1 && x <= 654 && y >= 1 && y <= 23;
      ASSERT_EQ(w.get(x, y), inview ? 0 : 1) << x << "," << y;
    }
}

TEST(Fillrect, PatternRowsRunDownToTheLeft) {
  struct {
    uint16_t pattern;
    std::vector<uint8_t> rows;
  } cases[] = {
      {0x1234, {0x44, 0x33, 0x22, 0x11, 0x44}},
      {0x8421, {0x11, 0x22, 0x44, 0x88, 0x11}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (auto& c : cases) {
    Picture p(16, 5);
    Fillrect(p.bm, {0, 0, 16, 5}, c.pattern);
    for (int y = 0; y < 5; ++y) {
      EXPECT_EQ(p.bm.bits[2 * y], c.rows[y]) << std::hex << c.pattern << " row " << y;
      EXPECT_EQ(p.bm.bits[2 * y + 1], c.rows[y]);
    }
  }
}

TEST(Fillrect, RejectsAndClips) {
  struct {
    Rect r;
    int result;
    std::vector<uint8_t> row0;  // bytes of row 0 after an ink fill of a blank 24 x 2 bitmap
  } cases[] = {
      {{5, 0, 3, 1}, 0, {0x07, 0x00, 0x00}},
      {{8, 0, 5, 1}, 0, {0x00, 0xF8, 0x00}},
      {{0, 0, 8, 1}, 0, {0xFF, 0x00, 0x00}},
      {{3, 0, 18, 1}, 0, {0x1F, 0xFF, 0xF8}},
      {{24, 0, 5, 1}, 0, {0, 0, 0}},   // starts at the right edge: accepted, nothing to do
      {{0, 2, 5, 1}, 0, {0, 0, 0}},    // starts at the bottom edge
      {{0, 0, 0, 1}, 0, {0, 0, 0}},
      {{0, 0, 5, 0}, 0, {0, 0, 0}},
      {{0, 0, -1, 1}, -1, {0, 0, 0}},
      {{0, 0, 1, -1}, -1, {0, 0, 0}},
      {{-1, 0, 5, 1}, -1, {0, 0, 0}},
      {{0, -1, 5, 1}, -1, {0, 0, 0}},
      {{25, 0, 5, 1}, -1, {0, 0, 0}},
      {{0, 3, 5, 1}, -1, {0, 0, 0}},
      {{20, 0, 20, 1}, 0, {0x00, 0x00, 0x0F}},  // cut at the right edge, row 1 untouched
  };
  for (auto& c : cases) {
    Picture p(24, 2);
    EXPECT_EQ(Fillrect(p.bm, c.r, 0xFFFF), c.result) << c.r.x << "," << c.r.w;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.bm.bits[i], c.row0[i]) << c.r.x << "," << c.r.w << " byte " << i;
    for (int i = 3; i < 6; ++i) EXPECT_EQ(p.bm.bits[i], 0) << "row 1 written";
  }
}

// Whole rows under one pattern byte are filled at once, the rest row by row: every byte of
// the rows filled, of the rows around them, and the bits past a width that ends mid-byte.
TEST(Fillrect, WholeRows) {
  struct {
    int width;
    Rect r;
    uint16_t pattern;
  } cases[] = {
      {656, {0, 0, 656, 25}, 0x0000}, {656, {0, 3, 656, 7}, 0x5555}, {656, {0, 0, 700, 30}, 0xFFFF},
      {656, {0, 2, 656, 6}, 0x1234},  {656, {0, 1, 656, 9}, 0x1211},  {656, {0, 0, 655, 25}, 0x0000},
      {13, {0, 0, 13, 25}, 0x0000},
  };
  for (auto& c : cases) {
    Picture p(c.width, 25), want(c.width, 25);
    std::memset(p.mem.get(), 0xA5, p.bytes());
    std::memset(want.mem.get(), 0xA5, want.bytes());
    for (int y = c.r.y; y < std::min(25, c.r.y + c.r.h); ++y)
      for (int x = 0; x < std::min(c.width, int{c.r.w}); ++x)
        want.set(x, y, (c.pattern >> (4 * (y % 4) + 3 - x % 4)) & 1);
    EXPECT_EQ(Fillrect(p.bm, c.r, c.pattern), 0);
    for (std::size_t i = 0; i < p.bytes(); ++i)
      ASSERT_EQ(p.mem[i], want.mem[i]) << "width " << c.width << " rows " << c.r.y << "+" << c.r.h
                                       << " pattern " << std::hex << c.pattern << " byte " << i;
  }
}

TEST(Fillrect, WideRectangleAtTheLineWindowEdge) {
  Picture p(656, 2);
  Fillrect(p.bm, {650, 0, 20, 1}, 0xFFFF);
  for (int x = 0; x < 656; ++x) EXPECT_EQ(p.get(x, 0), x >= 650) << x;
  for (int x = 0; x < 656; ++x) EXPECT_EQ(p.get(x, 1), 0) << x;
}

// On display memory the partial bytes go through the bit mask, so the pixels outside the
// rectangle keep their values in every enabled plane, and the bit mask ends at 0xFF.
TEST(Fillrect, KeepsOtherPixelsInEveryEnabledPlane) {
  Resetega();
  std::memset(ega.plane[0], 0xF0, 64);
  std::memset(ega.plane[2], 0x3C, 64);
  std::memset(ega.plane[1], 0x99, 64);
  Selectwriteplanes(5);
  Selectreadplane(0);
  Bitmap scr{64, 8, egawindow};
  EXPECT_EQ(Fillrect(scr, {3, 1, 10, 1}, 0xFFFF), 0);
  EXPECT_EQ(ega.bitmask, 0xFF);
  // Row 1 is bytes 8.. : pixels 3..12 become ink in planes 0 and 2 only.
  EXPECT_EQ(ega.plane[0][8], 0xF0 | 0x1F);
  EXPECT_EQ(ega.plane[0][9], 0xF0 | 0xF8);
  EXPECT_EQ(ega.plane[2][8], 0x3C | 0x1F);
  EXPECT_EQ(ega.plane[2][9], 0x3C | 0xF8);
  EXPECT_EQ(ega.plane[1][8], 0x99);
  EXPECT_EQ(ega.plane[0][0], 0xF0);
  Resetega();
}

}  // namespace
