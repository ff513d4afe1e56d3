#include <gtest/gtest.h>

#include "printers/prnstream.h"
#include "tests/support/printer.h"
#include "tests/support/source.h"
#include "tests/support/streams.h"

namespace {

Bytes Laserstream(const Source& src, Rect r, int dpi = 75) {
  return Laserline(src.In(r), r.w, r.h, dpi);
}
int Rowbyte(const Source& src, Rect r, int y, int k) {
  return ::Rowbyte(src.In(r), r.w, r.h, y, k);
}

struct Sent {
  int16_t result;
  Bytes bytes;
  std::string out, err;
};

Sent Send(const Source& src, Rect r, size_t limit = SIZE_MAX, int16_t dpi = 75) {
  Capture cap(limit);
  const Printerswap swap(cap.file());
  prnstream = cap.file();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Sent s;
  s.result = Printlaser(src.map, r, dpi);
  s.out = testing::internal::GetCapturedStdout();
  s.err = testing::internal::GetCapturedStderr();
  s.bytes = cap.bytes();
  return s;
}

TEST(Printlaser, PrintJobLineIsSixteenPlusRowsPlusFour) {
  Source src(656, 25);
  const Rect r{0, 0, 650, 25};
  const Sent s = Send(src, r);
  EXPECT_EQ(s.result, 0);
  ASSERT_EQ(s.bytes.size(), 16u + 25 * 88 + 4);
  EXPECT_EQ(s.bytes, Laserstream(src, r));
  // The last data byte of a row holds pixels 648 and 649 only.
  for (int y = 0; y < 25; ++y) {
    const uint8_t last = s.bytes[16 + 88 * y + 87];
    EXPECT_EQ(last, src.Pixel(648, y) << 7 | src.Pixel(649, y) << 6);
  }
  EXPECT_EQ(s.out, "");
  EXPECT_EQ(s.err, "");
}

TEST(Printlaser, WidthsHeightsAndSourcePoints) {
  Source src(1100, 40, 7);
  const Rect cases[] = {
      {0, 0, 648, 25},  {0, 0, 650, 25}, {0, 0, 656, 25}, {0, 0, 1023, 3},
      {0, 0, 650, 0},   {3, 5, 650, 25}, {13, 1, 7, 4},   {1090, 30, 20, 20},  // past the source
      {0, 0, 1, 1},     {0, 0, -8, 2},  // a count of 0: ESC * b W, no data
      // At a whole byte: inside the source, ending at its edge, past it, left of it.
      {8, 2, 650, 25},  {96, 0, 1004, 3}, {1096, 0, 4, 3},     {1096, 0, 9, 3},
      {-8, 0, 20, 2},
      // Rows of 8 to 16 whole bytes and just over.
      {16, 3, 100, 5},  {0, 0, 64, 2},    {0, 0, 135, 2},
  };
  for (const Rect& r : cases) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.w << "x" << r.h);
    const Sent s = Send(src, r);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.bytes, Laserstream(src, r));
    EXPECT_EQ(s.err, "");
  }
  EXPECT_EQ(Send(src, {0, 0, 650, 0}).bytes.size(), 20u);
  const Bytes wide = Send(src, {0, 0, 1023, 1}).bytes;
  EXPECT_EQ(std::string(wide.begin() + 16, wide.begin() + 23), "\x1B*b128W");
  const Bytes b83 = Send(src, {0, 0, 656, 1}).bytes;
  EXPECT_EQ(std::string(b83.begin() + 16, b83.begin() + 22), "\x1B*b83W");
}

TEST(Printlaser, DataBytesPassUnchanged) {
  Source src(656, 25);
  const uint8_t special[] = {0x0A, 0x0D, 0x1A, 0x1B, 0x0C};
  for (int k = 0; k < 5; ++k)
    for (int m = 0; m < 8; ++m) src.Set(8 * k + m, 2, special[k] >> (7 - m) & 1);
  const Sent s = Send(src, {0, 0, 650, 25});
  const size_t row2 = 16 + 2 * 88 + 6;
  EXPECT_EQ(Bytes(s.bytes.begin() + row2, s.bytes.begin() + row2 + 5), Bytes(special, special + 5));
}

TEST(Printlaser, RefusesRowsWiderThanTheRowBuffer) {
  Source src(1100, 2);
  const Sent s = Send(src, {0, 0, 1024, 2});
  EXPECT_EQ(s.result, -1);
  EXPECT_TRUE(s.bytes.empty());
  EXPECT_EQ(s.err, "line too wide for printer\n");
}

TEST(Printlaser, FinerResolutionsTakeRowsAsWideInInches) {
  Source src(4100, 6, 11);
  struct Case {
    int16_t dpi;
    Rect r;
    const char* command;  // the row command of the widest row
  };
  const Case cases[] = {
      {150, {0, 0, 1200, 5}, "\x1B*b151W"}, {150, {0, 0, 2047, 2}, "\x1B*b256W"},
      {300, {0, 0, 2400, 3}, "\x1B*b301W"}, {300, {5, 1, 4095, 4}, "\x1B*b512W"},
      {300, {0, 0, 650, 0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi " << c.r.w << "x" << c.r.h);
    const Sent s = Send(src, c.r, SIZE_MAX, c.dpi);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.err, "");
    ASSERT_EQ(s.bytes, Laserstream(src, c.r, c.dpi));
    const std::string start = c.dpi == 150 ? "\x1B*t150R" : "\x1B*t300R";
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.begin() + 7), start);
    if (c.command) {
      EXPECT_EQ(std::string(s.bytes.begin() + 17, s.bytes.begin() + 17 + 7), c.command);
    }
  }
}

TEST(Printlaser, RefusesOtherResolutionsAndRowsPastTheirBuffer) {
  Source src(4200, 2);
  struct Case {
    int16_t dpi;
    int w;
    std::string err;
  };
  const Case cases[] = {
      {150, 2048, "line too wide for printer\n"},
      {300, 4096, "line too wide for printer\n"},
      {100, 650, "raster resolution 100 dpi not supported\n"},
      {600, 650, "raster resolution 600 dpi not supported\n"},
      {0, 650, "raster resolution 0 dpi not supported\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    const Sent s = Send(src, {0, 0, static_cast<int16_t>(c.w), 2}, SIZE_MAX, c.dpi);
    EXPECT_EQ(s.result, -1);
    EXPECT_TRUE(s.bytes.empty());
    EXPECT_EQ(s.err, c.err);
  }
}

TEST(Printlaser, PrintBitmapThatCannotBeObtained) {
  // Over 65535 bytes, or a negative height: no bitmap; the started raster graphics end.
  Source src(656, 25);
  for (const Rect r : {Rect{0, 0, 650, 1000}, Rect{0, 0, 650, -1}}) {
    const Sent s = Send(src, r);
    EXPECT_EQ(s.result, -1);
    EXPECT_EQ(s.err, "insufficient memory for bit map in printer routine\n");
    Bytes expect;
    Append(expect, "\x1B*t75R\x1B&a0C\x1B*r1A\x1B*rB");
    EXPECT_EQ(s.bytes, expect);
  }
}

TEST(Printlaser, EveryShortWrite) {
  Source src(1024, 25, 3);
  struct Case {
    Rect r;
    size_t limit;
    std::string out, err;
  };
  const Rect line{0, 0, 650, 25};
  const auto row = [&](int y, int k) { return std::to_string(Rowbyte(src, line, y, k)); };
  const auto diag = [&](int len, int y) {
    return "len written = " + std::to_string(len) + "\nbuf[len-1] = " + row(y, len - 1) +
           "\nbuf[len] = " + row(y, len) + "\nbuf[len+1] = " + row(y, len + 1) + "\n";
  };
  const Case cases[] = {
      {line, 0, "", Refused("printer error 1\n")},
      {line, 5, "", Refused("printer error 1\n")},
      {line, 6, "", Refused("printer error 2\n")},
      {line, 10, "", Refused("printer error 2\n")},
      {line, 11, "", Refused("printer error 3\n")},
      {line, 16, "", Refused("printer error 4\n")},
      {line, 21, "", Refused("printer error 4\n")},
      {line, 22, diag(0, 0), Refused("printer error 5\n")},
      {line, 32, diag(10, 0), Refused("printer error 5\n")},
      {line, 22 + 81, diag(81, 0), Refused("printer error 5\n")},
      {line, 16 + 88 * 3 + 6 + 40, diag(40, 3), Refused("printer error 5\n")},
      {line, 16 + 88 * 25, "", Refused("printer error\n")},
      {line, 16 + 88 * 25 + 3, "", Refused("printer error\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const Sent s = Send(src, c.r, c.limit);
    EXPECT_EQ(s.result, -1);
    EXPECT_EQ(s.out, c.out);
    EXPECT_EQ(s.err, c.err);
    const Bytes all = Laserstream(src, c.r);
    EXPECT_EQ(s.bytes, Bytes(all.begin(), all.begin() + c.limit));
  }
}

TEST(Printlaser, DiagnosticsPastTheRowBufferShowZero) {
  Source src(1024, 2, 5);
  src.Set(1016, 0, 1);  // byte 127 of row 0 non-zero
  const Rect r{0, 0, 1023, 2};
  const Sent s = Send(src, r, 16 + 7 + 127);
  EXPECT_EQ(s.result, -1);
  EXPECT_NE(Rowbyte(src, r, 0, 127), 0);
  EXPECT_EQ(s.out, "len written = 127\nbuf[len-1] = " + std::to_string(Rowbyte(src, r, 0, 126)) +
                       "\nbuf[len] = " + std::to_string(Rowbyte(src, r, 0, 127)) +
                       "\nbuf[len+1] = 0\n");
}

TEST(Printlaser, DiagnosticsAtFinerResolutionsReachTheirBuffersEnd) {
  // At 300 dpi the buffer holds 512 bytes: position 128 is still row data, 512 is past it.
  Source src(4100, 2, 9);
  const Rect r{0, 0, 4095, 2};
  struct Case {
    size_t len;
    std::string next;  // what buf[len+1] shows
  };
  for (const Case& c : {Case{127, std::to_string(Rowbyte(src, r, 0, 128))}, Case{511, "0"}}) {
    SCOPED_TRACE(c.len);
    const Sent s = Send(src, r, 17 + 7 + c.len, 300);
    EXPECT_EQ(s.result, -1);
    const int n = static_cast<int>(c.len);
    EXPECT_EQ(s.out, "len written = " + std::to_string(n) + "\nbuf[len-1] = " +
                         std::to_string(Rowbyte(src, r, 0, n - 1)) + "\nbuf[len] = " +
                         std::to_string(Rowbyte(src, r, 0, n)) + "\nbuf[len+1] = " + c.next +
                         "\n");
    EXPECT_EQ(s.err, Refused("printer error 5\n"));
  }
}

}  // namespace
