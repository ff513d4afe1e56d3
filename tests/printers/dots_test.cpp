#include <gtest/gtest.h>

#include <random>

#include "printers/columns.h"
#include "printers/prnstream.h"
#include "tests/support/printer.h"
#include "tests/support/source.h"
#include "tests/support/streams.h"

namespace {

Bytes Bandstream(const Source& src, Rect r) { return Bands(src.In(r), r.w, r.h); }
Bytes Dotstream(const Source& src, Rect r) { return Dotline(src.In(r), r.w, r.h); }

struct Sent {
  Bytes bytes;
  std::string err;
  int16_t result = 0;
};

// Printdots through the standard printer stream, or Printbands alone.
Sent Send(const Source& src, Rect r, size_t limit = SIZE_MAX, bool bandsonly = false) {
  Capture cap(limit);
  const Printerswap swap(cap.file());
  testing::internal::CaptureStderr();
  Sent s;
  if (bandsonly) {
    prnstream = cap.file();
    s.result = Printbands(src.map, r);
  } else {
    Printdots(src.map, r);
    EXPECT_EQ(prnstream, cap.file());
  }
  s.err = testing::internal::GetCapturedStderr();
  s.bytes = cap.bytes();
  return s;
}

TEST(Printdots, PrintJobLineIsFourBandsAndTheClosingString) {
  Source src(656, 25);
  const Rect r{0, 0, 650, 25};
  const Sent s = Send(src, r);
  ASSERT_EQ(s.bytes.size(), 3u + 4 * 662 + 2);
  EXPECT_EQ(s.bytes, Dotstream(src, r));
  EXPECT_EQ(Bytes(s.bytes.begin() + 3, s.bytes.begin() + 7), (Bytes{0x1B, 0x4C, 0x90, 0x02}));
  // The fourth band carries row 24 alone, in bit 7.
  for (int x = 0; x < 656; ++x) {
    const uint8_t c = s.bytes[3 + 3 * 662 + 4 + x];
    EXPECT_EQ(c, x < 650 && src.Pixel(x, 24) ? 0x80 : 0);
  }
  EXPECT_EQ(Bytes(s.bytes.end() - 2, s.bytes.end()), (Bytes{0x1B, 0x32}));
  EXPECT_EQ(s.err, "");
}

TEST(Printbands, BandsWidthsAndSourcePoints) {
  Source src(1000, 40, 11);
  struct Case {
    Rect r;
    size_t bands;
  };
  const Case cases[] = {
      {{0, 0, 650, 25}, 4}, {{0, 0, 650, 24}, 4}, {{0, 0, 650, 17}, 3}, {{0, 0, 650, 0}, 1},
      {{0, 0, 648, 8}, 2},  {{0, 0, 959, 9}, 2},  {{5, 3, 650, 25}, 4}, {{990, 35, 30, 10}, 2},
      {{0, 0, 511, 8}, 2},  {{3, 0, 520, 16}, 3},
      // At a whole byte inside the source: rows of under 8, 8 to 16, and more whole bytes.
      {{8, 2, 650, 25}, 4}, {{16, 0, 7, 3}, 1},   {{16, 3, 100, 5}, 1}, {{0, 0, 64, 8}, 2},
      {{0, 0, 135, 2}, 1},
  };
  for (const Case& c : cases) {
    const Rect r = c.r;
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.w << "x" << r.h);
    const Sent s = Send(src, r, SIZE_MAX, true);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.bytes, Bandstream(src, r));
    EXPECT_EQ(s.bytes.size(), c.bands * (4 + Padded(r.w) + 2));
    EXPECT_EQ(s.err, "");
  }
  const Bytes widest = Send(src, {0, 0, 959, 1}, SIZE_MAX, true).bytes;
  EXPECT_EQ(Bytes(widest.begin(), widest.begin() + 4), (Bytes{0x1B, 0x4C, 0xC0, 0x03}));
}

TEST(Printbands, TooLongForPrinting) {
  Source src(1000, 25);
  const Sent s = Send(src, {0, 0, 960, 25});
  EXPECT_EQ(s.bytes, (Bytes{0x1B, 0x33, 0x18, 0x1B, 0x32}));
  EXPECT_EQ(s.err, "line too long for printing\n");
  EXPECT_EQ(Send(src, {0, 0, 960, 25}, SIZE_MAX, true).result, -1);
}

TEST(Printbands, PrintBitmapThatCannotBeObtained) {
  Source src(656, 25);
  for (const Rect r : {Rect{0, 0, 650, 1000}, Rect{0, 0, 650, -16}}) {
    const Sent s = Send(src, r);
    EXPECT_EQ(s.bytes, (Bytes{0x1B, 0x33, 0x18, 0x1B, 0x32}));
    EXPECT_EQ(s.err, "insufficient memory for bit map in printer routine\n");
    EXPECT_EQ(Send(src, r, SIZE_MAX, true).result, -1);
  }
}

TEST(Printbands, ColumnOf0x1AIsSentAs0x12) {
  Source src(656, 25);
  const int columns[] = {0x1A, 0x0A, 0x0D, 0x1B, 0x0C, 0x1A, 0xFF, 0x00};
  for (int x = 0; x < 8; ++x)
    for (int j = 0; j < 8; ++j) src.Set(100 + x, 8 + j, columns[x] >> (7 - j) & 1);
  const Sent s = Send(src, {0, 0, 650, 25});
  const Bytes got(s.bytes.begin() + 3 + 662 + 4 + 100, s.bytes.begin() + 3 + 662 + 4 + 108);
  EXPECT_EQ(got, (Bytes{0x12, 0x0A, 0x0D, 0x1B, 0x0C, 0x12, 0xFF, 0x00}));
  EXPECT_EQ(s.bytes, Dotstream(src, {0, 0, 650, 25}));
}

// Every band width, narrower than a vector and across one, two and three of each width (8, 32
// and 64 byte columns) with every remainder, against the columns taken bit by bit; columns
// that come out as 0x1A are planted at the vectors' ends.
TEST(Bandcolumns, EveryWidthMatchesBitByBit) {
  std::mt19937 rng(7);
  for (int stride = 1; stride <= 200; ++stride) {
    SCOPED_TRACE(stride);
    std::vector<uint8_t> rows(8 * stride);
    for (auto& b : rows) b = static_cast<uint8_t>(rng());
    for (int x : {0, 7, 8 * stride - 1, 255, 256, 511, 512})
      if (x < 8 * stride)
        for (int j = 0; j < 8; ++j) {
          uint8_t& b = rows[j * stride + x / 8];
          const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
          b = static_cast<uint8_t>(0x1A >> (7 - j) & 1 ? b | bit : b & ~bit);
        }
    std::vector<uint8_t> got(8 * stride + 1, 0xEE), want(8 * stride);
    for (int x = 0; x < 8 * stride; ++x) {
      uint8_t c = 0;
      for (int j = 0; j < 8; ++j) c |= ((rows[j * stride + x / 8] >> (7 - x % 8)) & 1) << (7 - j);
      want[x] = c == 0x1A ? 0x12 : c;
    }
    Bandcolumns(rows.data(), stride, got.data());
    EXPECT_EQ(got.back(), 0xEE);  // nothing past the band's columns
    got.pop_back();
    ASSERT_EQ(got, want);
  }
}

TEST(Printbands, EveryShortWrite) {
  Source src(656, 25, 9);
  const Rect r{0, 0, 650, 25};
  const auto shortdata = [](int n) {
    return "can't write to printerbytes sent : " + std::to_string(n) + "\n";
  };
  struct Case {
    size_t limit;  // bytes the printer takes after ESC 3 24
    std::string err;
  };
  const Case cases[] = {
      {0, "cannot write cntrl to printer\n"},
      {3, "cannot write cntrl to printer\n"},
      {4, shortdata(0)},
      {4 + 100, shortdata(100)},
      {4 + 655, shortdata(655)},
      {4 + 656, "cannot write lf to printer\n"},
      {4 + 657, "cannot write lf to printer\n"},
      {662 + 4 + 10, shortdata(10)},
      {3 * 662 + 2, "cannot write cntrl to printer\n"},
      {4 * 662 - 1, "cannot write lf to printer\n"},
  };
  const Bytes all = Dotstream(src, r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const Sent s = Send(src, r, 3 + c.limit);
    EXPECT_EQ(s.err, c.err);
    EXPECT_EQ(s.bytes, Bytes(all.begin(), all.begin() + 3 + c.limit));
  }
  EXPECT_EQ(Send(src, r, 3 + 4 + 100, true).result, -1);
}

}  // namespace
