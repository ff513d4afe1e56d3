// Raster rows unpacked from every compression method, over a seed row: cases written from the
// methods' documented layout, with their extension bytes, cut-off elements and rows longer
// than the buffer.
#include "preview/pclrows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Row = std::vector<uint8_t>;

// The seed is the row before unpacking, and want is the complete row afterwards, so its size also
// states the expected length.
struct Case {
  const char* what;
  int method;
  Row seed, data, want;
};

Row Fill(size_t n, uint8_t b) { return Row(n, b); }

Row Cat(std::initializer_list<Row> parts) {
  Row out;
  for (const Row& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Pclrows, EveryMethod) {
  const Row s13 = Fill(13, 0x55);
  // In method 3 the top three bits of a command are the count less one and the low five the
  // offset: 0x23 skips 3 bytes and replaces 2, then 0x01 skips 1 and replaces 1, at byte 6. In
  // method 9 the top bit marks a repeat: 0xE1 holds offset 3 and count 1 + 2, its full offset
  // field calling for an extension byte. An extension of 255 calls for another; a smaller one ends
  // the sum.
  const Case cases[] = {
      {"plain bytes replace the row", 0, {1, 2, 3}, {0xAA, 0xBB}, {0xAA, 0xBB}},
      {"plain, none: a blank row", 0, {1, 2, 3}, {}, {}},
      {"run length", 1, {9}, {2, 0xAA, 0, 0x55}, {0xAA, 0xAA, 0xAA, 0x55}},
      {"run length, a count without its byte", 1, {}, {1, 0xAA, 3}, {0xAA, 0xAA}},
      {"run length, 256 of a byte", 1, {}, {255, 7}, Fill(256, 7)},
      {"PackBits: literal, repeat, no-op", 2, {}, {2, 1, 2, 3, 0xFE, 0x77, 0x80, 0, 9},
       {1, 2, 3, 0x77, 0x77, 0x77, 9}},
      {"PackBits: a literal cut short", 2, {}, {5, 1, 2}, {1, 2}},
      {"PackBits: a repeat of 128", 2, {}, {0x81, 4}, Fill(128, 4)},
      {"delta: eight bytes at 0", 3, Fill(8, 0), {0xE0, 1, 2, 3, 4, 5, 6, 7, 8},
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"delta: offsets from the byte after the last replaced", 3, s13, {0x23, 0x11, 0x22, 0x01, 0x33},
       {0x55, 0x55, 0x55, 0x11, 0x22, 0x55, 0x33, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}},
      {"delta: no data repeats the seed", 3, {1, 2}, {}, {1, 2}},
      {"delta: offset 31 + 255 + 3", 3, {}, {0x1F, 255, 3, 0x99}, Cat({Fill(289, 0), {0x99}})},
      {"delta: the row grows past the seed", 3, {1}, {0x22, 7, 8}, {1, 0, 7, 8}},
      {"replacement delta: plain, offset 5, count 7 + 0 + 1", 9, s13,
       {0x2F, 0x00, 0x11, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77},
       Cat({Fill(5, 0x55), {0x11, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}})},
      {"replacement delta: repeated bytes, offsets 3 + 0 and 2", 9, s13, {0xE1, 0x00, 0x11, 0xC2, 0x66},
       {0x55, 0x55, 0x55, 0x11, 0x11, 0x11, 0x55, 0x55, 0x66, 0x66, 0x66, 0x66, 0x55}},
      {"replacement delta: offset 15 + 255 + 1, count 8 + 2", 9, {},
       {0x7F, 255, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       Cat({Fill(271, 0), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}})},
      {"replacement delta: repeat count 31 + 255 + 0 + 2", 9, {}, {0x9F, 255, 0, 0xAB}, Fill(288, 0xAB)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // At 400 bytes the buffer is longer than any row wanted here, the longest being 290, so no
    // case is cut by its end.
    Row row(400, 0);
    std::copy(c.seed.begin(), c.seed.end(), row.begin());
    // The length goes in as the seed's and comes back as the new row's. A delta row can keep it,
    // as when three replaced bytes leave s13 at 13, or extend it.
    int len = static_cast<int>(c.seed.size());
    Unpackrow(c.method, c.data, row, len);
    EXPECT_EQ(Row(row.begin(), row.begin() + len), c.want);
    // Past the row's length the buffer stays blank, so a shorter row leaves no old bytes.
    EXPECT_EQ(std::count(row.begin() + len, row.end(), 0), static_cast<long>(row.size()) - len);
  }
}

// Whatever the counts and offsets say, nothing lands past the buffer.
TEST(Pclrows, DataPastTheBufferIsDropped) {
  // Each entry asks for more than the 8 bytes available, by a long literal, by runs of 256 or 128,
  // or by an offset alone: 31 + 255 + 255 + 1 = 542 for method 3.
  const struct {
    int method;
    Row data;
  } cases[] = {
      {0, Fill(20, 1)},
      {1, {255, 1, 255, 2}},
      {2, {0x81, 3}},
      {3, {0xFF, 255, 255, 1, 2, 3, 4, 5, 6, 7, 8}},
      {9, {0xFF, 255, 255, 255, 255, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // No data byte above is 0xEE, so a stray write into a guard changes its count.
    Row buffer(24, 0xEE);  // 8 guard bytes on each side of a 8-byte row
    std::fill(buffer.begin() + 8, buffer.begin() + 16, 0);
    int len = 0;
    // Unpackrow is given only the middle 8 bytes, and the span's size is the one limit it can go
    // by.
    Unpackrow(c.method, c.data, std::span<uint8_t>(buffer).subspan(8, 8), len);
    // The length must be held to the buffer as well, since a caller reads that many bytes of the
    // row.
    EXPECT_LE(len, 8);
    EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + 8, 0xEE), 8);
    EXPECT_EQ(std::count(buffer.begin() + 16, buffer.end(), 0xEE), 8);
  }
}

}  // namespace
