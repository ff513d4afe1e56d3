#include "app/rasterpages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/app/pages.h"
#include "tests/app/rasters.h"

namespace {

constexpr Sheet letter{21590, 27940}, largest{21590, 29700};  // letter; and A4's length

struct Reader {
  const Rasterbytes& bytes;
  size_t at = 0;
};

long Readbytes(void* ctx, uint8_t* out, unsigned long n) {
  auto* r = static_cast<Reader*>(ctx);
  const size_t k = std::min(n, r->bytes.size() - r->at);
  std::copy_n(r->bytes.begin() + static_cast<long>(r->at), k, out);
  r->at += k;
  return static_cast<long>(k);
}

struct Printed {
  Rastered result;
  Bytes stream;
};

// The raster printed in language at the given dots, on letter paper; the job cancels itself
// once canceled after that many rows have been asked about (-1: never).
Printed Print(const Rasterbytes& raster, Backend backend, Resolution dots,
              size_t limit = SIZE_MAX, int cancelafter = -1, unsigned maxpages = 500) {
  Reader input{raster};
  Rasterreader reader;
  const bool opened = Openraster(reader, Readbytes, &input);
  Capture cap(limit);
  Rasterjob job;
  job.sheet = letter;
  job.largest = largest;
  job.dots = [dots](Resolution) { return dots; };
  int asked = 0;
  job.canceled = [&asked, cancelafter] { return cancelafter >= 0 && ++asked > cancelafter; };
  job.maxpages = maxpages;
  testing::internal::CaptureStdout();  // the laser's short-row lines
  testing::internal::CaptureStderr();
  Bandjob bands;
  Startbands(bands, backend, cap.file());
  Printed p{opened ? Printraster(reader, job, bands)
                   : Rastered{Outcome::damaged, "The document is not a PWG or Apple raster.", 0, 0},
            {}};
  Endbands(bands);
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  p.stream = cap.bytes();
  return p;
}

TEST(Rasterpages, RefusesHeadersThePrinterCannotTake) {
  struct Case {
    const char* what;
    const char* type;
    int xdpi, ydpi;
    int width, height;  // 0: letter's
    std::string why;    // empty: taken
  };
  const Case cases[] = {
      {"black", "black_1", 300, 300, 0, 0, ""},
      {"grey", "sgray_8", 75, 75, 0, 0, ""},
      {"black 8", "black_8", 150, 150, 0, 0, ""},
      {"rgb", "srgb_8", 100, 100, 0, 0, ""},
      {"least dpi", "sgray_8", 36, 36, 0, 0, ""},
      {"most dpi", "black_1", 2400, 2400, 0, 0, ""},
      {"uneven dpi", "black_1", 120, 72, 0, 0, ""},
      {"widest", "sgray_8", 300, 300, 2550, 3300, ""},
      {"longest", "sgray_8", 300, 300, 2480, 3508, ""},  // A4 at 300
      {"a dot too wide", "sgray_8", 300, 300, 2551, 3300,
       "A page of 2551 x 3300 dots at 300 x 300 dpi is larger than the printer's paper."},
      {"a dot too long", "black_1", 100, 100, 850, 1171,
       "A page of 850 x 1171 dots at 100 x 100 dpi is larger than the printer's paper."},
      {"10,000 wide", "sgray_8", 300, 300, 10000, 3300,
       "A page of 10000 x 3300 dots at 300 x 300 dpi is larger than the printer's paper."},
      {"too coarse", "sgray_8", 35, 35, 0, 0,
       "The raster's resolution (35 x 35 dpi) is not from 36 to 2400 dpi."},
      {"too fine", "black_1", 600, 2401, 0, 0,
       "The raster's resolution (600 x 2401 dpi) is not from 36 to 2400 dpi."},
      {"16 bits", "sgray_16", 75, 75, 0, 0,
       "The printer takes black-and-white, grey and RGB rasters of 1 or 8 bits a colour."},
      {"cmyk", "cmyk_8", 75, 75, 0, 0,
       "The printer takes black-and-white, grey and RGB rasters of 1 or 8 bits a colour."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cups_page_header2_t h = Letterheader(c.type, c.xdpi, c.ydpi);
    if (c.width) {
      h.cupsWidth = static_cast<unsigned>(c.width), h.cupsHeight = static_cast<unsigned>(c.height);
      h.cupsBytesPerLine = (h.cupsWidth * h.cupsBitsPerPixel + 7) / 8;
    }
    EXPECT_EQ(Checkheader(h, largest), c.why);
  }
  // A page with no dots one way or the other is empty, not too large.
  for (const auto& [width, height] : {std::pair{0u, 825u}, std::pair{637u, 0u}, std::pair{0u, 0u}}) {
    cups_page_header2_t h = Letterheader("black_1", 75, 75);
    h.cupsWidth = width, h.cupsHeight = height, h.cupsBytesPerLine = (width + 7) / 8;
    EXPECT_EQ(Checkheader(h, largest), "A page of " + std::to_string(width) + " x " +
                                           std::to_string(height) + " dots is empty.");
  }
  cups_page_header2_t h = Letterheader("sgray_8", 75, 75);
  ++h.cupsBytesPerLine;
  EXPECT_EQ(Checkheader(h, largest), "The raster is damaged (its rows do not match its header).");
  h = Letterheader("sgray_8", 75, 75);
  h.cupsColorOrder = CUPS_ORDER_BANDED;
  EXPECT_EQ(Checkheader(h, largest), "The raster is damaged (its rows do not match its header).");
}

// Black-and-white pages at the printer's own resolution go dot for dot, as the bands of
// app/bands.h send a page raster.
TEST(Rasterpages, BlackPagesAtThePrintersDotsGoAsTheyAre) {
  struct Case {
    Backend backend;
    int xdpi, ydpi;
  };
  for (const Case c : {Case{Backend::raster, 75, 75}, Case{Backend::raster, 300, 300},
                       Case{Backend::columns, 120, 72}}) {
    SCOPED_TRACE(c.xdpi);
    const cups_page_header2_t h = Letterheader("black_1", c.xdpi, c.ydpi);
    const Pages pages({static_cast<int>(h.cupsWidth), static_cast<int>(h.cupsHeight), c.xdpi, c.ydpi},
                      2, 99);
    const Rasterbytes raster = Writeraster({{h, pages.bits[0]}, {h, pages.bits[1]}});
    const Printed p = Print(raster, c.backend, {c.xdpi, c.ydpi});
    EXPECT_EQ(p.result.outcome, Outcome::printed) << p.result.message;
    EXPECT_EQ(p.result.pages, 2u);
    EXPECT_EQ(p.stream, Expected(c.backend, pages));
  }
}

// A frame 1 in from the edges of a letter page lands 1 in from the sheet's edges whatever the
// raster's resolution and the printer's dots; the preview finds it within 0.1 in (and the
// dots of either resolution, which may be coarser than that).
TEST(Rasterpages, EveryPageKeepsItsSizeAndPlace) {
  struct Printer {
    const char* name;
    Backend backend;
    Resolution dots;
  };
  const Printer printers[] = {{"laser 75", Backend::raster, {75, 75}},
                              {"laser 150", Backend::raster, {150, 150}},
                              {"laser 300", Backend::raster, {300, 300}},
                              {"dots", Backend::columns, {120, 72}}};
  const int dpis[] = {72, 75, 100, 120, 150, 300, 600};
  for (const Printer& printer : printers)
    for (const int dpi : dpis)
      for (const char* type : {"black_1", "sgray_8"})
        for (const bool apple : {false, true}) {
          if (apple && type[0] == 'b') continue;  // Apple raster has no 1-bit pages
          SCOPED_TRACE(testing::Message() << printer.name << ", " << type << " at " << dpi
                                          << (apple ? " (Apple)" : ""));
          const Printed p = Print(Writeraster({Framepage(Letterheader(type, dpi, dpi))}, apple),
                                  printer.backend, printer.dots);
          ASSERT_EQ(p.result.outcome, Outcome::printed) << p.result.message;
          const std::vector<Extent> sheets =
              Inked(p.stream, printer.backend == Backend::raster ? Streamkind::laser : Streamkind::dots);
          ASSERT_EQ(sheets.size(), 1u);
          const Extent& e = sheets[0];
          ASSERT_TRUE(e.inked());
          const double slack = 0.1 + 1.0 / std::min({dpi, printer.dots.x, printer.dots.y});
          EXPECT_NEAR(e.across(e.left), 1.0, slack);
          EXPECT_NEAR(e.down(e.top), 1.0, slack);
          EXPECT_NEAR(e.across(e.right + 1), 7.5, slack);
          EXPECT_NEAR(e.down(e.bottom + 1), 10.0, slack);
        }
}

TEST(Rasterpages, RgbAndBlackPagesPrintByTheirDarkness) {
  // A page of one grey in each kind of pixel: the share of inked dots in the printed area
  // follows its darkness.
  for (const char* type : {"sgray_8", "black_8", "srgb_8"}) {
    SCOPED_TRACE(type);
    cups_page_header2_t h = Letterheader(type, 75, 75);
    Rasterpage page{h, std::vector<uint8_t>(static_cast<size_t>(h.cupsBytesPerLine) * h.cupsHeight)};
    // A quarter's darkness: 191 of white in grey and RGB, 64 of black in black_8.
    std::fill(page.rows.begin(), page.rows.end(), type[0] == 'b' ? 64 : 191);
    const Printed p = Print(Writeraster({page}), Backend::raster, {75, 75});
    ASSERT_EQ(p.result.outcome, Outcome::printed) << p.result.message;
    long ink = 0, dots = 0;
    Previewstream(p.stream, Streamkind::laser, 2, [&](const Page& sheet, int) {
      // The printed area at 75 dpi is 8 x 10 in; the preview's sheet is 300 dpi.
      for (int y = 150; y < 150 + 3000; ++y)
        for (int x = 75; x < 75 + 2400; ++x) ink += Pagepixel(sheet, x, y), ++dots;
      return std::string();
    });
    EXPECT_NEAR(static_cast<double>(ink) / dots, 0.25, 0.01);
  }
}

TEST(Rasterpages, DocumentsThatCannotBePrintedSayWhy) {
  const cups_page_header2_t h = Letterheader("black_1", 75, 75);
  const Rasterpage page = Framepage(h);
  cups_page_header2_t wide = Letterheader("sgray_8", 300, 300);
  wide.cupsWidth = 10000, wide.cupsBytesPerLine = 10000;
  const Rasterbytes two = Writeraster({page, page});
  // Random dots, so that the last bytes are the last rows'.
  const Pages dots({static_cast<int>(h.cupsWidth), static_cast<int>(h.cupsHeight), 75, 75}, 1, 3);
  const Rasterbytes noise = Writeraster({page, {h, dots.bits[0]}});
  struct Case {
    const char* what;
    Rasterbytes raster;
    unsigned maxpages;
    Outcome outcome;
    std::string message;
    unsigned pages;   // printed
    unsigned sheets;  // put out: the pages printed and a page cut, ended where it stopped
  };
  const Case cases[] = {
      {"not a raster", {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'}, 500, Outcome::damaged,
       "The document is not a PWG or Apple raster.", 0, 0},
      {"cut", Rasterbytes(noise.begin(), noise.end() - 200), 500, Outcome::damaged,
       "The document ends in the middle of a page.", 1, 2},
      {"cut in the second header", Rasterbytes(two.begin(), two.begin() + static_cast<long>(two.size() / 2 + 900)),
       500, Outcome::damaged, "The document ends in the middle of a page.", 1, 1},
      {"too many announced", Writeraster({page}, false, 501), 500, Outcome::unprintable,
       "The document has more pages than the printer takes in one job.", 0, 0},
      {"too many", two, 1, Outcome::unprintable,
       "The document has more pages than the printer takes in one job.", 1, 1},
      {"too wide after a page", Writeraster({page, {wide, std::vector<uint8_t>(10000)}}),
       500, Outcome::unprintable,
       "A page of 10000 x 3300 dots at 300 x 300 dpi is larger than the printer's paper.", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Printed p = Print(c.raster, Backend::raster, {75, 75}, SIZE_MAX, -1, c.maxpages);
    EXPECT_EQ(p.result.outcome, c.outcome);
    EXPECT_EQ(p.result.message, c.message);
    EXPECT_EQ(p.result.pages, c.pages);
    EXPECT_EQ(Inked(p.stream, Streamkind::laser).size(), c.sheets);
  }
}

TEST(Rasterpages, ACanceledOrStoppedJobEndsWhereItStopped) {
  const Rasterbytes raster = Writeraster({Framepage(Letterheader("sgray_8", 300, 300))});
  const Printed canceled = Print(raster, Backend::raster, {300, 300}, SIZE_MAX, 10);
  EXPECT_EQ(canceled.result.outcome, Outcome::canceled);
  // 10 looks, 64 rows apart: the frame's top and sides, not its bottom.
  const std::vector<Extent> sheets = Inked(canceled.stream, Streamkind::laser);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_LT(sheets[0].down(sheets[0].bottom + 1), 3.0);
  EXPECT_EQ(std::string(canceled.stream.end() - 3, canceled.stream.end()), "\f\x1B" "E");
  const Printed stopped = Print(raster, Backend::raster, {300, 300}, 5000);
  EXPECT_EQ(stopped.result.outcome, Outcome::stopped);
  EXPECT_EQ(stopped.result.message, "The printer stopped taking data.");
  EXPECT_EQ(stopped.stream.size(), 5000u);
}

}  // namespace
