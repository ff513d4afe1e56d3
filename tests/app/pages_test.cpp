// The application's documents as clients send them (ipptool): rasters at every resolution
// keep their size on every printer, pages past the paper and the pictures and rasters that
// crashed PAPPL 1.3 are refused or printed with the server up, every job counts its pages and
// says why it was aborted, and a canceled text job stops within a second.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/app/rasters.h"
#include "tests/app/server.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libpappl.so\n"; }

namespace {

struct Done {
  pappl_job_t* job = nullptr;
  std::vector<uint8_t> stream;
};

class Pages : public Server {
 protected:
  static void SetUpTestSuite() {
    Server::SetUpTestSuite();
    if (running->app) Addprinter("plain", "laser");  // 75 dpi only
  }
  void SetUp() override {
    if (!Installed("ipptool")) GTEST_SKIP() << "ipptool (cups-ipp-utils) is not installed";
    Server::SetUp();
  }

  // The job sent and ended, and what its printer received.
  Done Print(const std::string& printer, const Submission& s) {
    Done d;
    const Ran r = Submit(printer, s);
    EXPECT_EQ(r.status, 0) << r.out;
    d.job = Endedjob(Printer(printer));
    EXPECT_NE(d.job, nullptr);
    const std::string landed = Landed(printer, s.job);
    d.stream.assign(landed.begin(), landed.end());
    return d;
  }
  Done Printraster(const std::string& printer, const std::string& job, const Rasterbytes& raster,
                   std::vector<std::string> attributes = {}, bool apple = false) {
    const std::string file = dir / (job + (apple ? ".urf" : ".pwg"));
    EXPECT_TRUE(Writefile(file, raster));
    return Print(printer, {job, apple ? "image/urf" : "image/pwg-raster", file, attributes});
  }
  // The job as a client sees it: ipptool's report of Get-Job-Attributes.
  std::string Seen(const std::string& printer, pappl_job_t* job) {
    Spill(dir / "job.test", "{\n OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
          " ATTR charset attributes-charset utf-8\n"
          " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
          " ATTR integer job-id " + std::to_string(papplJobGetID(job)) + "\n STATUS successful-ok\n"
          " DISPLAY job-state-reasons\n DISPLAY job-state-message\n}\n");
    return Shell("ipptool -T 10 -t " + Uri(printer) + " " + dir / "job.test").out;
  }
};

Streamkind Kindof(const std::string& printer) {
  return printer == "dots" ? Streamkind::dots : Streamkind::laser;
}

// The resolution command a laser stream opens its rasters with, 0 for none.
int Rasterdpi(const std::vector<uint8_t>& stream) {
  const std::string s(stream.begin(), stream.end());
  const size_t at = s.find("\x1B*t");
  return at == std::string::npos ? 0 : std::atoi(s.c_str() + at + 3);
}

// A letter page with a frame 1 in from its edges, at any resolution and in grey or black,
// lands 1 in from the sheet's edges on every printer (within 0.1 in and a dot); the laser-300
// printer prints it at the raster's own resolution when it takes it, else at its default.
TEST_F(Pages, RastersKeepTheirSizeOnEveryPrinter) {
  int n = 0;
  for (const char* printer : {"plain", "laser", "dots"})
    for (const int dpi : {72, 75, 100, 120, 150, 300, 600})
      for (const char* type : {"black_1", "sgray_8"}) {
        SCOPED_TRACE(testing::Message() << printer << ", " << type << " at " << dpi);
        const std::string job = "frame" + std::to_string(++n);
        const Done d = Printraster(printer, job, Writeraster({Framepage(Letterheader(type, dpi, dpi))}));
        ASSERT_NE(d.job, nullptr);
        ASSERT_EQ(papplJobGetState(d.job), IPP_JSTATE_COMPLETED) << papplJobGetMessage(d.job);
        const std::vector<Extent> sheets = Inked(d.stream, Kindof(printer));
        ASSERT_EQ(sheets.size(), 1u);
        const Extent& e = sheets[0];
        const std::string p = printer;
        const int own = p == "plain" ? 75 : p == "dots" ? 72 : dpi == 75 || dpi == 300 ? dpi : 150;
        if (p != "dots") {
          EXPECT_EQ(Rasterdpi(d.stream), own);
        }
        const double slack = 0.1 + 1.0 / std::min(dpi, own);
        EXPECT_NEAR(e.across(e.left), 1.0, slack);
        EXPECT_NEAR(e.down(e.top), 1.0, slack);
        EXPECT_NEAR(e.across(e.right + 1), 7.5, slack);
        EXPECT_NEAR(e.down(e.bottom + 1), 10.0, slack);
      }
}

// Apple raster (what phones send), and the resolution the job names: a 300-dpi page printed
// at draft quality on the laser-300 printer goes at 75 dpi, its frame where it was.
TEST_F(Pages, AppleRastersAndTheJobsResolution) {
  struct Case {
    const char* job;
    int dpi;
    bool apple;
    std::vector<std::string> attributes;
    int printed;  // dpi
  };
  const Case cases[] = {
      {"apple150", 150, true, {}, 150},
      {"apple600", 600, true, {}, 150},
      {"draft", 300, false, {"ATTR enum print-quality 3"}, 75},
      {"high", 100, true, {"ATTR enum print-quality 5"}, 300},
      {"named", 300, false, {"ATTR resolution printer-resolution 150dpi"}, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    const Done d = Printraster("laser", c.job, Writeraster({Framepage(Letterheader("sgray_8", c.dpi, c.dpi))}, c.apple),
                               c.attributes, c.apple);
    ASSERT_NE(d.job, nullptr);
    ASSERT_EQ(papplJobGetState(d.job), IPP_JSTATE_COMPLETED) << papplJobGetMessage(d.job);
    EXPECT_EQ(Rasterdpi(d.stream), c.printed);
    const std::vector<Extent> sheets = Inked(d.stream, Streamkind::laser);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_NEAR(sheets[0].across(sheets[0].left), 1.0, 0.1 + 1.0 / c.printed);
    EXPECT_NEAR(sheets[0].down(sheets[0].bottom + 1), 10.0, 0.1 + 1.0 / c.printed);
  }
}

// A vertical line down the whole page on the dot printer, as the preview draws the stream:
// ink on every row from 1/2 in to 1/2 in above the bottom, none left white where one band of
// passes meets the next (one was at 8.04 in), whatever resolution the raster came at.
TEST_F(Pages, ADotPagesVerticalLineHasInkOnEveryRow) {
  for (const auto& [type, dpi] : {std::pair{"black_1", 300}, {"sgray_8", 72}, {"black_1", 120}}) {
    SCOPED_TRACE(testing::Message() << type << " at " << dpi);
    const cups_page_header2_t h = Letterheader(type, dpi, dpi);
    Rasterpage page{h, std::vector<uint8_t>(static_cast<size_t>(h.cupsBytesPerLine) * h.cupsHeight,
                                            h.cupsBitsPerPixel == 1 ? 0 : 255)};
    for (unsigned y = 0; y < h.cupsHeight; ++y)
      for (int x = 4 * dpi; x < 4 * dpi + dpi / 10 + 1; ++x) {
        uint8_t* row = page.rows.data() + static_cast<size_t>(y) * h.cupsBytesPerLine;
        if (h.cupsBitsPerPixel == 1) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        else row[x] = 0;
      }
    const Done d = Printraster("dots", "vline" + std::to_string(dpi) + type, Writeraster({page}));
    ASSERT_NE(d.job, nullptr);
    ASSERT_EQ(papplJobGetState(d.job), IPP_JSTATE_COMPLETED) << papplJobGetMessage(d.job);
    std::vector<int> inked;  // rows with ink
    int ydpi = 0;
    const Preview seen = Previewstream(d.stream, Streamkind::dots, 10, [&](const Page& sheet, int) {
      ydpi = sheet.ydpi;
      for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width && (inked.empty() || inked.back() != y); ++x)
          if (Pagepixel(sheet, x, y)) inked.push_back(y);
      return std::string();
    });
    ASSERT_EQ(seen.pages, 1);
    ASSERT_FALSE(inked.empty());
    EXPECT_EQ(inked.back() - inked.front() + 1, static_cast<int>(inked.size()))
        << "rows left white between bands";
    EXPECT_NEAR(static_cast<double>(inked.front()) / ydpi, 0.5, 0.02);
    EXPECT_NEAR(static_cast<double>(inked.back() + 1) / ydpi, 10.5, 0.02);
  }
}

// The widest page the printer's paper takes prints; a dot wider, or 10,000 dots wide (which
// PAPPL 1.3 wrote past a buffer), is refused with a reason, the server up.
TEST_F(Pages, PagesPastThePaperAreRefusedWithAReason) {
  struct Case {
    const char* job;
    int width;
    bool printed;
  };
  const Case cases[] = {{"widest", 2550, true}, {"wider", 2551, false}, {"wide10000", 10000, false}};
  for (const char* printer : {"plain", "laser", "dots"})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << printer << " " << c.width);
      cups_page_header2_t h = Letterheader("sgray_8", 300, 300);
      h.cupsWidth = static_cast<unsigned>(c.width), h.cupsBytesPerLine = h.cupsWidth;
      const Rasterpage page{h, std::vector<uint8_t>(static_cast<size_t>(c.width) * h.cupsHeight, 0x80)};
      const Done d = Printraster(printer, std::string(printer) + c.job, Writeraster({page}));
      ASSERT_NE(d.job, nullptr);
      if (c.printed) {
        EXPECT_EQ(papplJobGetState(d.job), IPP_JSTATE_COMPLETED) << papplJobGetMessage(d.job);
        EXPECT_EQ(Inked(d.stream, Kindof(printer)).size(), 1u);
      } else {
        EXPECT_EQ(papplJobGetState(d.job), IPP_JSTATE_ABORTED);
        const std::string why = "A page of " + std::to_string(c.width) +
                                " x 3300 dots at 300 x 300 dpi is larger than the printer's paper.";
        EXPECT_EQ(papplJobGetMessage(d.job), why);
        const std::string seen = Seen(printer, d.job);
        EXPECT_NE(seen.find("document-unprintable-error"), std::string::npos) << seen;
        EXPECT_NE(seen.find(why), std::string::npos) << seen;
        EXPECT_TRUE(d.stream.empty());
      }
      EXPECT_TRUE(Answers(printer));
    }
}

// PNG pictures one row or one column high, which brought PAPPL 1.3's image filter down
// (SIGFPE): printed as a thin line across or down the printable area.
TEST_F(Pages, PicturesOneDotHighOrWidePrint) {
  struct Case {
    int width, height;
  };
  for (const char* printer : {"laser", "dots"})
    for (const Case c : {Case{3000, 1}, Case{1, 3000}, Case{16384, 1}}) {
      SCOPED_TRACE(testing::Message() << printer << " " << c.width << "x" << c.height);
      const std::string job = std::string("thin") + printer + std::to_string(c.width);
      ASSERT_TRUE(Writepng(dir / (job + ".png"), c.width, c.height, 0));
      const Done d = Print(printer, {job, "image/png", dir / (job + ".png"),
                                     {"ATTR keyword print-scaling fit"}});
      ASSERT_NE(d.job, nullptr);
      ASSERT_EQ(papplJobGetState(d.job), IPP_JSTATE_COMPLETED) << papplJobGetMessage(d.job);
      const std::vector<Extent> sheets = Inked(d.stream, Kindof(printer));
      ASSERT_EQ(sheets.size(), 1u);
      const Extent& e = sheets[0];
      ASSERT_TRUE(e.inked());
      // Fitted to the printable area (8 x 10 in; the printers print portrait by default): a
      // line across or down it, at its middle.
      const double across = e.across(e.right + 1 - e.left), down = e.down(e.bottom + 1 - e.top);
      EXPECT_NEAR(c.width > 1 ? across : down, c.width > 1 ? 8.0 : 10.0, 0.1);
      EXPECT_LT(c.width > 1 ? down : across, 0.1);
      EXPECT_NEAR((c.width > 1 ? e.down(e.top) : e.across(e.left)), c.width > 1 ? 5.5 : 4.25, 0.1);
      EXPECT_TRUE(Answers(printer));
    }
}

// The laser's rows go packed (PCL methods 2 and 3, blank rows skipped) unless the job or the
// printer says none: the same sheet either way, in fewer bytes; a printer set to none sends
// its rows as they are.
TEST_F(Pages, LaserRowsArePackedUnlessThePrinterTakesNone) {
  const Rasterbytes raster = Writeraster({Framepage(Letterheader("sgray_8", 300, 300))});
  const Done packed = Printraster("laser", "packed", raster);
  const Done plain = Printraster("laser", "plain", raster, {"ATTR keyword pcl-compression none"});
  ASSERT_NE(packed.job, nullptr);
  ASSERT_NE(plain.job, nullptr);
  const std::string p(packed.stream.begin(), packed.stream.end()), u(plain.stream.begin(), plain.stream.end());
  const auto packed_rows = [](const std::string& s) {
    return s.find("\x1B*b2m") != std::string::npos || s.find("\x1B*b3m") != std::string::npos;
  };
  EXPECT_TRUE(packed_rows(p));
  EXPECT_NE(p.find("Y"), std::string::npos);
  EXPECT_FALSE(packed_rows(u));
  EXPECT_LT(packed.stream.size() * 10, plain.stream.size());
  std::vector<std::vector<uint8_t>> sheets[2];
  for (int k = 0; k < 2; ++k)
    Previewstream(k ? plain.stream : packed.stream, Streamkind::laser, 2, [&sheets, k](const Page& sheet, int) {
      sheets[k].push_back(sheet.bits);
      return std::string();
    });
  ASSERT_EQ(sheets[0].size(), 1u);
  EXPECT_TRUE(sheets[0] == sheets[1]);
  // The printer's own setting, as a client sets it.
  Spill(dir / "none.test", "{\n OPERATION Set-Printer-Attributes\n GROUP operation-attributes-tag\n"
        " ATTR charset attributes-charset utf-8\n"
        " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
        " GROUP printer-attributes-tag\n ATTR keyword pcl-compression-default none\n"
        " STATUS successful-ok\n}\n");
  const Ran set = Shell("ipptool -T 10 -t " + Uri("plain") + " " + dir / "none.test");
  ASSERT_EQ(set.status, 0) << set.out;
  const Done old = Printraster("plain", "oldprinter", Writeraster({Framepage(Letterheader("black_1", 75, 75))}));
  ASSERT_NE(old.job, nullptr);
  const std::string o(old.stream.begin(), old.stream.end());
  EXPECT_FALSE(packed_rows(o));
  EXPECT_NE(o.find("\x1B*b76W"), std::string::npos);
}

// Every kind of job counts its pages: job-impressions-completed, the web page's "Pages".
TEST_F(Pages, EveryJobCountsItsPages) {
  Spill(dir / "two.txt", "page one\fpage two\n");
  ASSERT_TRUE(Writepng(dir / "count.png", 40, 30, 0));
  const Rasterbytes three = Writeraster({Framepage(Letterheader("black_1", 75, 75)),
                                         Framepage(Letterheader("black_1", 75, 75)),
                                         Framepage(Letterheader("sgray_8", 150, 150))});
  ASSERT_TRUE(Writefile(dir / "three.pwg", three));
  Spill(dir / "raw.prn", "\x1B" "E\f\x1B" "E");
  struct Case {
    const char* job;
    const char* format;
    std::string file;
    int copies, pages;
  };
  const Case cases[] = {
      {"counttext", "text/plain", dir / "two.txt", 2, 4},
      {"countraster", "image/pwg-raster", dir / "three.pwg", 2, 6},
      {"countpicture", "image/png", dir / "count.png", 3, 3},
      {"countraw", "application/vnd.hp-pcl", dir / "raw.prn", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    if (c.format[0] == 't' && !running->app->texts) continue;
    const Done d = Print("laser", {c.job, c.format, c.file,
                                   {"ATTR integer copies " + std::to_string(c.copies)}});
    ASSERT_NE(d.job, nullptr);
    ASSERT_EQ(papplJobGetState(d.job), IPP_JSTATE_COMPLETED) << papplJobGetMessage(d.job);
    EXPECT_EQ(papplJobGetImpressionsCompleted(d.job), c.pages);
  }
}

// An aborted job says why where people look: the job sub-command and the web interface's
// Jobs page show its reasons and message (PAPPL's own job lists show neither), the job's name
// escaped on the page.
TEST_F(Pages, AnAbortedJobSaysWhyInTheCliAndOnTheWebPage) {
  cups_page_header2_t h = Letterheader("sgray_8", 300, 300);
  h.cupsWidth = 2551, h.cupsBytesPerLine = 2551;
  const std::string why = "A page of 2551 x 3300 dots at 300 x 300 dpi is larger than the printer's paper.";
  ASSERT_TRUE(Writefile(dir / "wide.pwg", Writeraster({{h, std::vector<uint8_t>(2551)}})));
  const Done d = Print("laser", {"<b>wide</b>", "image/pwg-raster", dir / "wide.pwg", {}});
  ASSERT_NE(d.job, nullptr);
  ASSERT_EQ(papplJobGetState(d.job), IPP_JSTATE_ABORTED);
  const std::string id = std::to_string(papplJobGetID(d.job));
  // PAPPL's main loop leaves its options unfreed at exit: a sanitizer build of the program does
  // not look for leaks.
  const std::string app = "env ASAN_OPTIONS=detect_leaks=0 " GP_BUILD_DIR "/glyphprint-app";
  const Ran cli = Shell(app + " job -u " + Uri("laser") + " -j " + id);
  EXPECT_EQ(cli.status, 0) << cli.out;
  EXPECT_EQ(cli.out, id + " aborted 0 pages <b>wide</b>\n  document-unprintable-error: " + why + "\n");
  const Ran all = Shell(app + " job -u " + Uri("laser"));
  EXPECT_NE(all.out.find(id + " aborted 0 pages <b>wide</b>\n"), std::string::npos) << all.out;
  EXPECT_NE(Shell(app + " job -u " + Uri("laser") + " -j 99999").status, 0);
  if (!Installed("chromium")) GTEST_SKIP() << "chromium is not installed";
  const std::string flags = Chromiumflags(dir / "chromium-jobs");
  const Ran dom = Shell("chromium " + flags + " --dump-dom http://localhost:" + std::to_string(port) + "/jobs", 60);
  ASSERT_EQ(dom.status, 0) << dom.out;
  EXPECT_NE(dom.out.find("<td>" + id + "</td><td>&lt;b&gt;wide&lt;/b&gt;</td>"), std::string::npos) << dom.out;
  EXPECT_NE(dom.out.find("<td>aborted</td><td>" + why + "</td>"), std::string::npos) << dom.out;
}

// A text job canceled while it prints stops within a second, on the 75-dpi laser and on the
// 24-pin printer at 180 dpi: the job ends canceled and the printer receives nothing more once
// the bytes on their way have arrived; the printer takes the next job.
TEST_F(Pages, ACanceledTextJobStopsWithinASecond) {
  if (!running->app->texts) GTEST_SKIP() << "no font set in " GP_BUILD_DIR "/fontset";
  // 480 pages of 25 lines, under the printer's 500 pages, some 26 MB of PCL.
  std::string text;
  for (int i = 0; i < 480 * 25; ++i)
    text += "床前明月光，疑是地上霜。 The moon before my bed, " + std::to_string(i) + (i % 25 == 24 ? "\f" : "\n");
  Spill(dir / "long.txt", text);
  Spill(dir / "short.txt", "疑是地上霜\n");
  for (const auto& [printer, driver] : {std::pair{"slow", "laser"}, std::pair{"slow24", "dots24"}}) {
    SCOPED_TRACE(driver);
    Sink sink(std::chrono::milliseconds(5));  // about 12 MB a second
    ASSERT_NE(Addprinter(printer, driver, sink.Uri()), nullptr);
    const Ran r = Submit(printer, {"long", "text/plain", dir / "long.txt", {}});
    ASSERT_EQ(r.status, 0) << r.out;
    // Under way: a few megabytes have arrived.
    for (int i = 0; i < 400 && sink.Taken() < (4u << 20); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_GE(sink.Taken(), 4u << 20);
    pappl_job_t* job = nullptr;
    papplPrinterIterateActiveJobs(Printer(printer), [](pappl_job_t* j, void* data) {
      *static_cast<pappl_job_t**>(data) = j;
    }, &job, 1, 0);
    ASSERT_NE(job, nullptr);
    Spill(dir / "cancel.test", "{\n OPERATION Cancel-Job\n GROUP operation-attributes-tag\n"
          " ATTR charset attributes-charset utf-8\n"
          " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
          " ATTR integer job-id " + std::to_string(papplJobGetID(job)) + "\n"
          " ATTR name requesting-user-name $user\n STATUS successful-ok\n}\n");
    const Ran cancel = Shell("ipptool -T 10 -t " + Uri(printer) + " " + dir / "cancel.test");
    const auto canceled = std::chrono::steady_clock::now();
    ASSERT_EQ(cancel.status, 0) << cancel.out;
    while (papplJobGetState(job) < IPP_JSTATE_CANCELED &&
           std::chrono::steady_clock::now() - canceled < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LT(std::chrono::steady_clock::now() - canceled, std::chrono::seconds(1));
    EXPECT_EQ(papplJobGetState(job), IPP_JSTATE_CANCELED);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const size_t then = sink.Taken();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(sink.Taken(), then);
    // The whole job would have been some 26 MB on the laser, more on the 24-pin printer.
    EXPECT_LT(then, 20u << 20);
    const Ran next = Submit(printer, {"short", "text/plain", dir / "short.txt", {}});
    ASSERT_EQ(next.status, 0) << next.out;
    pappl_job_t* ended = Endedjob(Printer(printer));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_COMPLETED) << papplJobGetMessage(ended);
  }
}

}  // namespace
