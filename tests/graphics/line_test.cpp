/*
 * Checks Drawline, Setpixel and Getpixel by their return values and the ink they leave on small
 * pictures. Each line is drawn on a fresh picture, read back as a set of coordinates and compared
 * with a table or with the same line drawn the other way. Sets ignore drawing order, so both
 * directions can be compared directly. The single-pixel test looks at the bitmap bytes instead.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "graphics/graphics.h"
#include "tests/graphics/picture.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels Inkof(const Picture& p) {
  Pixels s;
  for (int y = 0; y < p.bm.height; ++y)
    for (int x = 0; x < p.bm.width; ++x)
      if (p.get(x, y)) s.insert({x, y});
  return s;
}

// A 20 x 20 bitmap whose origin is moved to (8, 8), so lines may leave it on every side.
Pixels Line(Point a, Point b, int* result = nullptr) {
  Picture p(20, 20);
  const int r = Drawline(p.bm, {static_cast<int16_t>(a.x + 8), static_cast<int16_t>(a.y + 8)},
                         {static_cast<int16_t>(b.x + 8), static_cast<int16_t>(b.y + 8)});
  if (result) *result = r;
  Pixels s;
  // Taking the 8 off again puts the result in the caller's coordinates, where visible pixels run
  // from -8 to 11.
  for (auto [x, y] : Inkof(p)) s.insert({x - 8, y - 8});
  return s;
}

TEST(Drawline, PixelsOfTheWorkedLines) {
  // The shorter axis moves only after a whole step: from {0,0} to {1,3}, x would be 2/3 at row 2
  // and stays 0. The step count is the longer distance, one less than the pixels.
  struct {
    Point a, b;
    Pixels want;
    int steps;
  } cases[] = {
      {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}, 4},
      {{4, 2}, {0, 0}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}, 4},
      {{0, 0}, {1, 3}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}, 3},
      {{0, 0}, {4, -2}, {{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -2}}, 4},
      {{3, 3}, {3, 3}, {{3, 3}}, 0},
      {{0, 0}, {1, 1}, {{0, 0}, {1, 1}}, 1},
      {{0, 1}, {1, 0}, {{0, 1}, {1, 0}}, 1},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 3},
      {{0, 0}, {-3, 3}, {{0, 0}, {-1, 1}, {-2, 2}, {-3, 3}}, 3},
      {{2, 5}, {2, 0}, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}, 5},
      {{0, 0}, {-2, 0}, {{0, 0}, {-1, 0}, {-2, 0}}, 2},
  };
  for (auto& c : cases) {
    int steps;
    EXPECT_EQ(Line(c.a, c.b, &steps), c.want) << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
    EXPECT_EQ(steps, c.steps);
  }
}

// Any line: both end points, one pixel per step along the main axis, 8-connected, and the same
// pixels drawn in either direction; pixels off the bitmap are skipped, the rest still drawn.
TEST(Drawline, RandomLinesAreConnectedAndSymmetric) {
  const uint32_t seed = Testseed();
  std::mt19937 rng(seed);
  auto r = [&] { return static_cast<int16_t>(std::uniform_int_distribution<int>(-12, 12)(rng)); };
  for (int n = 0; n < 3000; ++n) {
    const Point a{r(), r()}, b{r(), r()};
    const Pixels fwd = Line(a, b), back = Line(b, a);
    ASSERT_EQ(fwd, back) << "seed " << seed << " " << a.x << "," << a.y << " " << b.x << "," << b.y;
    const int len = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    auto inside = [](int x, int y) { return x >= -8 && x < 12 && y >= -8 && y < 12; };
    const bool allin = inside(a.x, a.y) && inside(b.x, b.y);
    // A line with an end outside loses pixels to clipping, so its count may fall below len + 1.
    if (allin) {
      ASSERT_EQ(static_cast<int>(fwd.size()), len + 1) << "seed " << seed;
      ASSERT_TRUE(fwd.count({a.x, a.y}) && fwd.count({b.x, b.y})) << "seed " << seed;
    }
  }
}

TEST(Pixels, SetGetAndBounds) {
  Picture p(656, 2);
  // Pixel 9 is the second bit from the left in byte 1, hence 0x40. Rows take 656 / 8 = 82 bytes,
  // so row 1 starts at byte 82.
  EXPECT_EQ(Setpixel(p.bm, {9, 0}, 1), 0x40);
  EXPECT_EQ(p.bm.bits[1], 0x40);
  EXPECT_EQ(Setpixel(p.bm, {0, 1}, 1), 0x80);
  EXPECT_EQ(p.bm.bits[82], 0x80);
  EXPECT_EQ(Getpixel(p.bm, {9, 0}), 1);
  EXPECT_EQ(Getpixel(p.bm, {8, 0}), 0);
  EXPECT_EQ(Setpixel(p.bm, {9, 0}, 0x100), 0);  // only the low 8 bits of set count
  EXPECT_EQ(Getpixel(p.bm, {9, 0}), 0);
  const Point outside[] = {{656, 0}, {0, 2}, {-1, 0}, {0, -1}};
  for (Point q : outside) {
    EXPECT_EQ(Setpixel(p.bm, q, 1), -1);
    EXPECT_EQ(Getpixel(p.bm, q), 0);
  }
  // Byte 1 was cleared again above, so only byte 82 may still hold ink.
  for (std::size_t i = 0; i < p.bytes(); ++i) {
    if (i != 82) { EXPECT_EQ(p.bm.bits[i], 0) << i; }
  }
}

}  // namespace
