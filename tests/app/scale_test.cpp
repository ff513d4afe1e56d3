#include "app/scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "tests/graphics/picture.h"

namespace {

struct Source {
  int width, height;
  std::vector<uint8_t> grey;
  int at(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
};

Source Randomsource(int width, int height, std::mt19937& rng) {
  Source s{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  for (auto& g : s.grey) g = static_cast<uint8_t>(rng());
  return s;
}

// The page the scaler makes, row by row: -1 marks a row sent white.
struct Built {
  std::vector<std::vector<int>> rows;
};

Built Scale(const Source& s, int pagewidth, int pageheight, Place place, int rowsin = -1) {
  Built b;
  Scaler sc;
  EXPECT_TRUE(Startscale(sc, s.width, s.height, pagewidth, pageheight, place,
                         [&](const uint8_t* grey) {
                           std::vector<int> row(pagewidth, -1);
                           if (grey) row.assign(grey, grey + pagewidth);
                           b.rows.push_back(row);
                         }));
  for (int y = 0; y < (rowsin < 0 ? s.height : rowsin); ++y)
    Scalerow(sc, s.grey.data() + static_cast<size_t>(y) * s.width);
  Endscale(sc);
  return b;
}

// The exact mean of the source under page dot (x, y), each pixel weighed by the area it shares
// with the dot; white off the place.
double Mean(const Source& s, Place p, int x, int y) {
  if (x < p.x || x >= p.x + p.width || y < p.y || y >= p.y + p.height) return 255;
  // The dot covers [u, u + 1) of the place; pixel c covers [c, c + 1) * width / W of it.
  const double u = x - p.x, v = y - p.y;
  const double sx = static_cast<double>(s.width) / p.width, sy = static_cast<double>(s.height) / p.height;
  double sum = 0, area = 0;
  for (int c = static_cast<int>(u * sx); c < s.width && c < (u + 1) * sx; ++c)
    for (int r = static_cast<int>(v * sy); r < s.height && r < (v + 1) * sy; ++r) {
      const double w = (std::min(u + 1, (c + 1) / sx) - std::max(u, c / sx)) *
                       (std::min(v + 1, (r + 1) / sy) - std::max(v, r / sy));
      sum += w * s.at(c, r), area += w;
    }
  return sum / area;
}

TEST(Scale, EveryDotIsTheMeanOfTheSourceUnderIt) {
  struct Case {
    int width, height;  // the source
    int pagewidth, pageheight;
    Place place;
  };
  const Case cases[] = {
      {12, 9, 12, 9, {0, 0, 12, 9}},       // the same size
      {40, 30, 10, 10, {0, 0, 10, 10}},    // smaller by 4 and by 3
      {7, 5, 30, 24, {2, 3, 21, 15}},      // enlarged by 3, placed inside
      {50, 37, 23, 19, {0, 0, 23, 19}},    // by no whole ratio
      {9, 40, 30, 30, {-5, -7, 40, 44}},   // wider, shorter, partly off the page
      {300, 1, 40, 40, {0, 20, 40, 3}},    // one row high
      {1, 200, 40, 40, {19, 0, 1, 40}},    // one column wide
      {120, 72, 50, 60, {0, 0, 50, 30}},   // the dot printer's aspect, rows halved again
  };
  std::mt19937 rng(Testseed());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << Testseed() << ", " << c.width << "x" << c.height
                                    << " onto " << c.place.width << "x" << c.place.height << " at "
                                    << c.place.x << "," << c.place.y);
    const Source s = Randomsource(c.width, c.height, rng);
    const Built b = Scale(s, c.pagewidth, c.pageheight, c.place);
    ASSERT_EQ(static_cast<int>(b.rows.size()), c.pageheight);
    for (int y = 0; y < c.pageheight; ++y)
      for (int x = 0; x < c.pagewidth; ++x) {
        const double mean = Mean(s, c.place, x, y);
        const int got = b.rows[y][x] < 0 ? 255 : b.rows[y][x];
        ASSERT_LE(std::abs(got - mean), 1.0) << "dot " << x << "," << y;
        // A row outside the place is sent as white.
        if (y < c.place.y || y >= c.place.y + c.place.height) {
          ASSERT_EQ(b.rows[y][x], -1);
        }
      }
  }
}

TEST(Scale, RowsThatMeetOnADotAreAveraged) {
  const Source s{1, 5, {0, 50, 100, 150, 250}};
  struct Case {
    int rows;
    std::vector<int> grey;
  };
  const Case cases[] = {
      {5, {0, 50, 100, 150, 250}},
      {1, {110}},
      {10, {0, 0, 50, 50, 100, 100, 150, 150, 250, 250}},
      {2, {40, 180}},  // rows 0, 1 and half of 2; half of 2, then 3 and 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const Built b = Scale(s, 1, c.rows, {0, 0, 1, c.rows});
    ASSERT_EQ(static_cast<int>(b.rows.size()), c.rows);
    for (int y = 0; y < c.rows; ++y) EXPECT_EQ(b.rows[y][0], c.grey[y]) << y;
  }
}

TEST(Scale, ASourceThatEndsEarlyIsWhiteBelow) {
  std::mt19937 rng(Testseed());
  const Source s = Randomsource(8, 8, rng);
  const Built b = Scale(s, 8, 12, {0, 0, 8, 8}, 3);
  ASSERT_EQ(b.rows.size(), 12u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(b.rows[y][x], s.at(x, y));
  for (int y = 3; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(b.rows[y][x], 255);
  for (int y = 8; y < 12; ++y) EXPECT_EQ(b.rows[y][0], -1);
}

TEST(Scale, RefusesSizesOutOfLimits) {
  const Greyrow sink = [](const uint8_t*) {};
  Scaler s;
  EXPECT_TRUE(Startscale(s, 65535, 1, 1, 1, {0, 0, 65535, 1}, sink));
  EXPECT_FALSE(Startscale(s, 65536, 1, 1, 1, {0, 0, 1, 1}, sink));
  EXPECT_FALSE(Startscale(s, 1, 0, 1, 1, {0, 0, 1, 1}, sink));
  EXPECT_FALSE(Startscale(s, 1, 1, 1, 1, {0, 0, 0, 1}, sink));
  EXPECT_FALSE(Startscale(s, 1, 1, 0, 1, {0, 0, 1, 1}, sink));
  EXPECT_FALSE(Startscale(s, 1, 1, 1, 1, {0, 0, 1, 1}, Greyrow{}));
}

TEST(Scale, DitherInksWhereTheGreyIsAtMostTheLevel) {
  std::mt19937 rng(Testseed());
  for (const int width : {1, 7, 8, 9, 16, 61, 100, 640, 2550}) {
    for (const int y : {0, 5, 15, 16}) {
      SCOPED_TRACE(testing::Message() << "seed " << Testseed() << ", width " << width << ", row " << y);
      std::vector<uint8_t> grey(width);
      for (auto& g : grey) g = static_cast<uint8_t>(rng());
      std::vector<uint8_t> bits((width + 7) / 8, 0xA5);
      Dither(grey.data(), width, y, bits.data());
      for (int x = 0; x < 8 * static_cast<int>(bits.size()); ++x) {
        const int bit = bits[x / 8] >> (7 - x % 8) & 1;
        ASSERT_EQ(bit, x < width && grey[x] <= Threshold(x, y) ? 1 : 0) << "dot " << x;
      }
    }
  }
  // White never inks; over a 16 x 16 cell a grey inks the share of dots its darkness asks.
  for (int g = 0; g < 256; ++g) {
    int ink = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ink += g <= Threshold(x, y);
    if (g == 255) {
      EXPECT_EQ(ink, 0);
    }
    EXPECT_NEAR(ink, (255 - g) * 256 / 255.0, 1.5) << "grey " << g;
  }
}

}  // namespace
