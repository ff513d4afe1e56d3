#include "app/bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/app/pages.h"

namespace {

struct Printed {
  bool ok;
  Bytes bytes;
  std::string err;
};

Printed Print(Backend backend, const Pages& pages, size_t limit = SIZE_MAX) {
  Capture cap(limit);
  testing::internal::CaptureStdout();  // the laser's short-row lines
  testing::internal::CaptureStderr();
  Bandjob job;
  Startbands(job, backend, cap.file());
  Printed r{true, {}, {}};
  for (int p = 0; r.ok && p < pages.count; ++p) {
    r.ok = Startpage(job, pages.size);
    for (int y = 0; y < pages.size.height; ++y)
      Addrow(job, pages.bits[p].data() + static_cast<size_t>(y) * pages.stride());
    r.ok = Endpage(job) && r.ok;
  }
  r.ok = Endbands(job) && r.ok;
  r.err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  r.bytes = cap.bytes();
  return r;
}

struct Case {
  Backend backend;
  Pagesize size;
  int pages;
};

TEST(Bands, PagesGoBandByBandThroughTheBackEnds) {
  const Case cases[] = {
      {Backend::raster, {638, 825, 75, 75}, 2},     // letter
      {Backend::raster, {620, 877, 75, 75}, 1},     // A4: the line is cut at the right margin
      {Backend::raster, {300, 450, 150, 150}, 2},   // 2 x 3 in
      {Backend::raster, {2550, 400, 300, 300}, 1},  // full width, cut at the 8 in line
      {Backend::columns, {1020, 792, 120, 72}, 2},    // letter: one full dot band, then the rest
      {Backend::columns, {992, 842, 120, 72}, 1},     // A4
      {Backend::columns, {240, 1300, 120, 72}, 1},    // two full bands and a part
      {Backend::columns24, {1530, 1980, 180, 180}, 2},  // letter: 7 full bands and 120 rows
      {Backend::columns24, {1488, 2105, 180, 180}, 1},  // A4: cut at the right margin
      {Backend::columns24, {400, 525, 180, 180}, 1},    // a band and 105 rows: 4 passes, 9 rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.backend) << " "
                                    << c.size.width << "x" << c.size.height << " at "
                                    << c.size.xdpi << "x" << c.size.ydpi);
    const Pages pages(c.size, c.pages, 17);
    const Printed r = Print(c.backend, pages);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.bytes, Expected(c.backend, pages));
  }
}

// Pages of one job at other sizes and resolutions: each as a job of its own would print it,
// inside one framing.
TEST(Bands, PagesOfOneJobMayDiffer) {
  for (const Backend backend : {Backend::raster, Backend::columns}) {
    SCOPED_TRACE(backend == Backend::raster ? "laser" : "dots");
    const bool laser = backend == Backend::raster;
    const Pages first(laser ? Pagesize{638, 825, 75, 75} : Pagesize{1020, 792, 120, 72}, 1, 7);
    const Pages second(laser ? Pagesize{2480, 3508, 300, 300} : Pagesize{992, 842, 120, 72}, 1, 8);
    Capture cap;
    Bandjob job;
    Startbands(job, backend, cap.file());
    for (const Pages* pages : {&first, &second, &first}) {
      ASSERT_TRUE(Startpage(job, pages->size));
      for (int y = 0; y < pages->size.height; ++y)
        Addrow(job, pages->bits[0].data() + static_cast<size_t>(y) * pages->stride());
      ASSERT_TRUE(Endpage(job));
    }
    ASSERT_TRUE(Endbands(job));
    const size_t framing = laser ? 2 : 0;
    Bytes expect = Expected(backend, first), two = Expected(backend, second);
    const Bytes one = expect;
    expect.resize(expect.size() - framing);
    expect.insert(expect.end(), two.begin() + framing, two.end() - framing);
    expect.insert(expect.end(), one.begin() + framing, one.end());
    EXPECT_EQ(cap.bytes(), expect);
  }
}

// A black dot page's bands: the rows they cannot print fall on white rows where the page has
// them within reach, else on the rows with the least ink, else as low as they can.
TEST(Bands, TheDotPagesUnprintedRowFallsWhereItShowsLeast) {
  struct Case {
    std::vector<int> white;  // printable rows made white
    std::vector<int> faint;  // printable rows given a single dot
    int firstband;           // rows of the first band
  };
  const Case cases[] = {
      {{295}, {}, 295},        // 8k - 1 and within reach
      {{100, 400}, {}, 543},   // 100 is too high to leave the rest one band, 400 is not 8k - 1
      {{183, 287}, {}, 287},   // the lowest of two
      {{}, {191}, 191},        // no white row: the least ink
      {{175, 719}, {}, 175},   // the rest: 543 rows and the white last row under them
      {{175}, {}, 543},        // ... but a black last row costs as much as a black row 543
      {{135, 679}, {}, 135},   // three bands when that puts both gaps on white rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstband);
    Pages pages({1020, 792, 120, 72}, 1, 41);
    std::fill(pages.bits[0].begin(), pages.bits[0].end(), 0xFF);
    const int stride = pages.stride(), top = 36;
    for (int y : c.white)
      std::fill_n(pages.bits[0].begin() + static_cast<long>(top + y) * stride, stride, 0);
    for (int y : c.faint) {
      std::fill_n(pages.bits[0].begin() + static_cast<long>(top + y) * stride, stride, 0);
      pages.bits[0][static_cast<size_t>(top + y) * stride + 10] = 0x10;
    }
    const Printed r = Print(Backend::columns, pages);
    ASSERT_EQ(r.bytes, Expected(Backend::columns, pages));
    // The first back-end call: ESC 3 24, its bands, ESC 2.
    const std::string s(r.bytes.begin(), r.bytes.end());
    const size_t end = s.find("\x1B\x32");
    int bands = 0;
    for (size_t at = s.find("\x1B\x4C"); at < end; at = s.find("\x1B\x4C", at + 966)) ++bands;
    EXPECT_EQ(bands * 8 - 1, c.firstband);
  }
}

TEST(Bands, AFailedWriteStopsTheJobWhereItFailed) {
  const Backend backends[] = {Backend::raster, Backend::columns, Backend::columns24};
  const Pages pages[] = {{{638, 825, 75, 75}, 2, 3}, {{1020, 792, 120, 72}, 2, 5},
                         {{1530, 1980, 180, 180}, 2, 9}};
  for (const size_t limit : {size_t{0}, size_t{1}, size_t{5000}, size_t{70000}}) {
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(backends[k]) << " " << limit);
      const Bytes whole = Expected(backends[k], pages[k]);
      const Printed r = Print(backends[k], pages[k], limit);
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.bytes, Bytes(whole.begin(), whole.begin() + limit));
    }
  }
}

TEST(Bands, RefusesWhatThePrinterCannotTake) {
  struct Refusal {
    Backend backend;
    Pagesize size;
    const char* why;
  };
  const Refusal cases[] = {
      {Backend::raster, {638, 825, 100, 100}, "the laser printer takes 75, 150 or 300 dpi"},
      {Backend::raster, {638, 825, 150, 75}, "the laser printer takes 75, 150 or 300 dpi"},
      {Backend::columns, {638, 825, 75, 75}, "the dot printer takes 120 x 72 dpi"},
      {Backend::columns, {1020, 792, 120, 120}, "the dot printer takes 120 x 72 dpi"},
      {Backend::raster, {37, 825, 75, 75}, "page width out of range"},
      {Backend::raster, {40000, 825, 75, 75}, "page width out of range"},
      {Backend::columns, {1020, 72, 120, 72}, "page length out of range"},
      {Backend::columns, {1020, 24 * 72 + 1, 120, 72}, "page length out of range"},
      {Backend::columns24, {2880, 1980, 360, 180}, "the 24-pin printer takes 180 x 180 dpi"},
      {Backend::columns24, {1020, 792, 120, 72}, "the 24-pin printer takes 180 x 180 dpi"},
      {Backend::columns, {1020, 1584, 120, 144}, "the dot printer takes 120 x 72 dpi"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.why);
    const char* why = Checkpage(c.backend, c.size);
    ASSERT_NE(why, nullptr);
    EXPECT_STREQ(why, c.why);
    Capture cap;
    Bandjob job;
    Startbands(job, c.backend, cap.file());
    EXPECT_FALSE(Startpage(job, c.size));
    EXPECT_TRUE(Endbands(job));
    EXPECT_TRUE(cap.bytes().empty());
  }
  EXPECT_EQ(Checkpage(Backend::raster, {39, 76, 75, 75}), nullptr);  // 1 column, 1 row
}

}  // namespace
