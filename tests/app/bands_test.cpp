#include "app/bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "preview/preview.h"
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

// A black dot page on paper, as the preview draws its stream: every printed row inked, from
// 1/2 in down to 1/2 in above the bottom, none left white where one band meets the next (a
// letter page: a band of 544 rows and one of 176; a page of 1,660 rows: three bands and 28).
TEST(Bands, DotBandsLeaveNoRowBetweenThem) {
  for (const int height : {792, 1660}) {
    SCOPED_TRACE(height);
    Pages pages({1020, height, 120, 72}, 1, 41);
    std::fill(pages.bits[0].begin(), pages.bits[0].end(), 0xFF);
    const Printed r = Print(Backend::columns, pages);
    ASSERT_TRUE(r.ok);
    static const Paper tall{"tall", 6120, 720 * 24, false};  // the whole page on one sheet
    Previewsettings settings;
    settings.kind = Streamkind::dots;
    settings.paper = &tall;
    std::vector<int> inked;  // the sheet's rows with ink
    int ydpi = 0;
    Previewstream(r.bytes, settings, [&inked, &ydpi](const Page& page, int) {
      ydpi = page.ydpi;
      for (int y = 0; y < page.height; ++y)
        for (int k = 0; k < page.stride && (inked.empty() || inked.back() != y); ++k)
          if (page.bits[static_cast<size_t>(y) * page.stride + k]) inked.push_back(y);
      return std::string();
    });
    ASSERT_FALSE(inked.empty());
    EXPECT_EQ(inked.back() - inked.front() + 1, static_cast<int>(inked.size()))
        << "rows left white between bands";
    EXPECT_NEAR(static_cast<double>(inked.front()) / ydpi, 0.5, 1.0 / 72);
    EXPECT_NEAR(static_cast<double>(inked.back() + 1) / ydpi, (height - 36) / 72.0, 1.0 / 72);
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
  // A dot page is printed band by band, not kept whole: longer than 24 in is taken.
  EXPECT_EQ(Checkpage(Backend::columns, {1020, 24 * 72 + 1, 120, 72}), nullptr);
}

}  // namespace
