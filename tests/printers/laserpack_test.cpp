// The packed laser form: its bytes for rows whose best method is known, and, on pages of
// every kind of row, the very sheet the plain form's stream puts out, rendered by the preview.
#include <gtest/gtest.h>

#include <random>

#include "preview/preview.h"
#include "printers/linebytes.h"
#include "printers/printer.h"
#include "tests/graphics/picture.h"
#include "tests/support/capture.h"

namespace {

// A bitmap of width x height, rows given as bytes (the rest zero).
struct Lines {
  int width, height;
  std::vector<uint8_t> bits;
  Lines(int w, int h) : width(w), height(h), bits(static_cast<size_t>(Stride(static_cast<int16_t>(w))) * h) {}
  uint8_t* row(int y) { return bits.data() + static_cast<size_t>(Stride(static_cast<int16_t>(width))) * y; }
  Bitmap map() { return Bitmap{static_cast<int16_t>(width), static_cast<int16_t>(height), bits.data()}; }
};

Bytes Sent(Lines& l, Rect r, int16_t dpi, Packing packing, size_t limit = SIZE_MAX, int16_t* result = nullptr) {
  Capture cap(limit);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int16_t got = Printlaserpacked(cap.file(), l.map(), r, dpi, packing);
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  if (result) *result = got;
  return cap.bytes();
}

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Printlaserpacked, RowsGoInTheirCheapestMethod) {
  const std::string start = "\x1B*t75R\x1B&a0C\x1B*r1A", end = "\x1B*rB";
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> rows;  // a line 64 dots wide
    Packing packing;
    std::string expect;  // between the start and end commands
  };
  const std::vector<uint8_t> ink3 = {0xFF, 0xFF, 0xFF}, once = {0xFF, 0xFF, 0xFF, 0, 0x81};
  const Case cases[] = {
      {"a run: packbits, cut after its ink", {ink3}, Packing::delta, std::string("\x1B*b2m2W\xFE\xFF", 9)},
      {"the same row again: packbits still", {ink3, ink3}, Packing::delta,
       std::string("\x1B*b2m2W\xFE\xFF\x1B*b2W\xFE\xFF", 16)},
      {"one byte changed in a long row: a delta row",
       {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF1}, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}},
       Packing::delta,
       std::string("\x1B*b2m9W\x07\x12\x34\x56\x78\x9A\xBC\xDE\xF1") +
           std::string("\x1B*b3m2W\x07\xF0", 9)},
      {"the same with packbits only", {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF1}, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}},
       Packing::tiff,
       std::string("\x1B*b2m9W\x07\x12\x34\x56\x78\x9A\xBC\xDE\xF1") +
           "\x1B*b9W\x07\x12\x34\x56\x78\x9A\xBC\xDE\xF0"},
      {"blank rows: a Y offset, the seed row blank after it", {ink3, {}, {}, ink3, {}}, Packing::delta,
       std::string("\x1B*b2m2W\xFE\xFF\x1B*b2Y\x1B*b2W\xFE\xFF\x1B*b1Y", 26)},
      {"a literal, a run, a literal", {once}, Packing::delta, std::string("\x1B*b2m5W\xFE\xFF\x01\x00\x81", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines l(64, static_cast<int>(c.rows.size()));
    for (size_t y = 0; y < c.rows.size(); ++y) std::copy(c.rows[y].begin(), c.rows[y].end(), l.row(static_cast<int>(y)));
    int16_t result = -2;
    EXPECT_EQ(Sent(l, {0, 0, 64, static_cast<int16_t>(c.rows.size())}, 75, c.packing, SIZE_MAX, &result),
              Of(start + c.expect + end));
    EXPECT_EQ(result, 0);
  }
}

// A long gap in a delta row: offsets of 31 and more take extension bytes, 255 while they last.
TEST(Printlaserpacked, DeltaOffsetsPastThirtyOne) {
  for (const int at : {30, 31, 32, 31 + 255, 31 + 255 + 5, 300}) {
    SCOPED_TRACE(at);
    // Rows of bytes that never repeat, so that PackBits cannot compete.
    Lines l(2416, 2);
    for (int k = 0; k < 301; ++k) l.row(0)[k] = l.row(1)[k] = static_cast<uint8_t>(k * 37 + 11);
    l.row(1)[at] ^= 0xFF;
    const Bytes b = Sent(l, {0, 0, 2408, 2}, 300, Packing::delta);
    std::string delta(1, static_cast<char>(std::min(at, 31)));
    if (at >= 31) {
      int more = at - 31;
      for (; more >= 255; more -= 255) delta += '\xFF';
      delta += static_cast<char>(more);
    }
    delta += static_cast<char>(l.row(1)[at]);
    const std::string tail = "\x1B*b3m" + std::to_string(delta.size()) + "W" + delta + "\x1B*rB";
    ASSERT_GE(b.size(), tail.size());
    EXPECT_EQ(std::string(b.end() - static_cast<long>(tail.size()), b.end()), tail);
  }
}

// Pages of blank rows, repeated rows, runs, noise and rows that differ from the one above in a
// few bytes: the packed stream, either way packed, puts out the sheet the plain one does.
TEST(Printlaserpacked, ThePreviewPrintsTheSameSheet) {
  std::mt19937 rng(Testseed());
  for (const int16_t dpi : {75, 150, 300}) {
    SCOPED_TRACE(testing::Message() << "seed " << Testseed() << ", " << dpi << " dpi");
    const int width = 8 * dpi, height = 10 * dpi;
    Lines page(width + 8, height);
    const int bytes = (width + 8) / 8;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = page.row(y);
      switch (rng() % 7) {
        case 0: break;  // blank
        case 1: if (y > 0) std::copy_n(page.row(y - 1), bytes, row); break;
        case 2: std::fill_n(row + rng() % bytes / 2, rng() % (bytes / 2), static_cast<uint8_t>(rng())); break;
        case 3: for (int k = 0; k < bytes; ++k) row[k] = static_cast<uint8_t>(rng()); break;
        case 4:
          if (y > 0) std::copy_n(page.row(y - 1), bytes, row);
          for (int n = rng() % 6; n > 0; --n) row[rng() % bytes] ^= static_cast<uint8_t>(1 + rng() % 255);
          break;
        case 5:  // the row two above, a few bytes changed, over a blank row most often
          if (y > 1) std::copy_n(page.row(y - 2), bytes, row);
          row[rng() % bytes] ^= 0x18;
          break;
        default: row[rng() % bytes] = 0x80; break;  // a dot
      }
    }
    // Each band a block of its own, packed either way, and the page's bands in one block.
    Bytes plain, tiff, delta, block;
    Laserpack pack;
    pack.dpi = dpi;
    Capture whole;
    for (int y = 0; y < height; y += 64) {
      const Rect band{0, static_cast<int16_t>(y), static_cast<int16_t>(width), static_cast<int16_t>(std::min(64, height - y))};
      for (auto [packing, stream] : {std::pair{Packing::none, &plain}, std::pair{Packing::tiff, &tiff},
                                     std::pair{Packing::delta, &delta}}) {
        const Bytes b = Sent(page, band, dpi, packing);
        stream->insert(stream->end(), b.begin(), b.end());
      }
      EXPECT_EQ(Packlaser(whole.file(), pack, page.map(), band), 0);
    }
    EXPECT_EQ(Endlaserpack(whole.file(), pack), 0);
    block = whole.bytes();
    std::vector<Page> sheets[4];
    int k = 0;
    for (const Bytes* s : {&plain, &tiff, &delta, &block}) {
      const Preview p = Previewstream(*s, Streamkind::laser, 2, [&sheets, k](const Page& sheet, int) {
        sheets[k].push_back(sheet);
        return std::string();
      });
      EXPECT_EQ(p.error, "") << k;
      ++k;
    }
    ASSERT_EQ(sheets[0].size(), 1u);
    for (int m = 1; m < 4; ++m) {
      ASSERT_EQ(sheets[m].size(), 1u) << m;
      EXPECT_TRUE(sheets[m][0].bits == sheets[0][0].bits) << m;
    }
    // What packing saves on such a page.
    EXPECT_LT(delta.size(), plain.size());
    EXPECT_LE(delta.size(), tiff.size() + tiff.size() / 50);
    EXPECT_LT(block.size(), delta.size());
  }
}

TEST(Printlaserpacked, RefusesAsThePlainFormAndFailsOnAShortWrite) {
  Lines l(2400, 4);
  std::fill_n(l.row(0), 100, 0xAA);
  int16_t result = 0;
  // A resolution the printer does not take: nothing sent.
  EXPECT_TRUE(Sent(l, {0, 0, 600, 4}, 100, Packing::delta, SIZE_MAX, &result).empty());
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Sent(l, {0, 0, 2400, 4}, 300, Packing::delta, 20, &result).size(), 20u);
  EXPECT_EQ(result, -1);
}

// The print job's packed line, built ahead and sent whole: each line the very bytes
// Printlaserpacked sends for it, one built after another in the same Linebytes (the rows as
// they are kept aside between lines), with blank rows at its top and bottom, and a line the
// plain form refuses refused with the same bytes and message.
TEST(Buildlaserpacked, EachLineAsPrintlaserpackedSendsIt) {
  std::mt19937 random(7);
  for (const int16_t dpi : {75, 150, 300}) {
    for (const Packing packing : {Packing::none, Packing::tiff, Packing::delta}) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi, packing " << static_cast<int>(packing));
      const int width = 600 * dpi / 75;
      Linebytes l;
      for (int n = 0; n < 3; ++n) {
        Lines line(width, 25 * dpi / 75);
        // Blank rows above and below; in between, runs, repeats and noise.
        for (int y = 2; y < line.height - 3; ++y)
          for (int x = 0; x < Stride(static_cast<int16_t>(width)); ++x)
            line.row(y)[x] = y % 3 == 0 ? line.row(y - 1)[x] : x % 7 < 3 ? 0 : static_cast<uint8_t>(random() >> (n * 3));
        const Rect r{0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(line.height)};
        Buildlaserpacked(l, line.map(), r, dpi, packing);
        Capture cap;
        EXPECT_EQ(Sendbytes(cap.file(), l), 0);
        EXPECT_EQ(cap.bytes(), Sent(line, r, dpi, packing)) << "line " << n;
      }
      Lines wide(Rasterat(dpi)->maxcolumns + 16, 4);
      const Rect r{0, 0, static_cast<int16_t>(wide.width - 1), 4};
      Buildlaserpacked(l, wide.map(), r, dpi, packing);
      Capture cap;
      testing::internal::CaptureStderr();
      EXPECT_EQ(Sendbytes(cap.file(), l), -1);
      const std::string said = testing::internal::GetCapturedStderr();
      int16_t result = 0;
      EXPECT_EQ(cap.bytes(), Sent(wide, r, dpi, packing, SIZE_MAX, &result));
      EXPECT_EQ(result, -1);
      EXPECT_FALSE(said.empty());
    }
  }
}

}  // namespace
