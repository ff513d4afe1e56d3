// The printer application against real clients: ipptool's IPP Everywhere tests, jobs sent
// with ipptool landing byte for byte in the file device, bad jobs, the web interface in
// headless chromium.
#include <cups/raster.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "preview/preview.h"
#include "tests/app/pages.h"
#include "tests/app/rasters.h"
#include "tests/app/server.h"

// PAPPL 1.3 does not free everything papplSystemDelete should (the footer, for one); leaks
// inside it are its own.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpappl.so\n"; }

namespace {

struct Rasterfile {
  unsigned announce = 0;    // the page count in the first header, 0 for none
  size_t cut = SIZE_MAX;    // the file ends after this many bytes
};

ssize_t Gzwrite(void* ctx, unsigned char* bytes, size_t n) {
  return gzwrite(static_cast<gzFile>(ctx), bytes, static_cast<unsigned>(n));
}

// A letter-size black_1 PWG raster header at the pages' resolution.
cups_page_header2_t Header(const Pagesize& size, unsigned announce) {
  cups_page_header2_t h;
  cupsRasterInitPWGHeader(&h, pwgMediaForPWG("na_letter_8.5x11in"), "black_1", size.xdpi,
                          size.ydpi, "one-sided", nullptr);
  h.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = announce;
  return h;
}

// The pages as a PWG raster file, made with libcups' raster writer.
void Writeraster(const std::string& path, const Pages& pages, Rasterfile how = {}) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  cups_raster_t* ras = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  for (int p = 0; p < pages.count; ++p) {
    cups_page_header2_t h = Header(pages.size, p == 0 ? how.announce : 0);
    ASSERT_EQ(static_cast<int>(h.cupsWidth), pages.size.width);
    ASSERT_EQ(static_cast<int>(h.cupsHeight), pages.size.height);
    ASSERT_TRUE(cupsRasterWriteHeader2(ras, &h));
    std::vector<uint8_t> page = pages.bits[p];
    ASSERT_EQ(cupsRasterWritePixels(ras, page.data(), static_cast<unsigned>(page.size())),
              page.size());
  }
  cupsRasterClose(ras);
  if (how.cut != SIZE_MAX) {
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(how.cut)), 0);
  }
  close(fd);
}

// count pages of 8 x 8 dots at 75 dpi, gzip-compressed on disk; ipptool sends them
// uncompressed (PAPPL reads a compressed raster only from the spool, not as it arrives).
void Writetinypages(const std::string& path, unsigned count) {
  gzFile gz = gzopen(path.c_str(), "wb1");
  ASSERT_NE(gz, nullptr);
  cups_raster_t* ras = cupsRasterOpenIO(Gzwrite, gz, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t h = Header(Pagesize{638, 825, 75, 75}, 0);
  h.cupsWidth = h.cupsHeight = 8;
  h.cupsBytesPerLine = 1;
  uint8_t dots[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
  for (unsigned p = 0; p < count; ++p) {
    cupsRasterWriteHeader2(ras, &h);
    cupsRasterWritePixels(ras, dots, sizeof dots);
  }
  cupsRasterClose(ras);
  gzclose(gz);
}

class Application : public Server {
 protected:
  void SetUp() override {
    if (!Installed("ipptool")) GTEST_SKIP() << "ipptool (cups-ipp-utils) is not installed";
    Server::SetUp();
  }
};

// The failed expectations in ipptool's report: its "EXPECTED:" lines.
std::vector<std::string> Unmet(const std::string& report) {
  std::vector<std::string> unmet;
  for (size_t at = report.find("EXPECTED: "); at != std::string::npos;
       at = report.find("EXPECTED: ", at + 1))
    unmet.push_back(report.substr(at, report.find('\n', at) - at));
  return unmet;
}

// ipptool's IPP Everywhere and print-job tests: everything but overrides-supported, which
// would claim per-page overrides that PAPPL does not carry out. The document is a picture, so
// that the jobs the tests send, hold and cancel are spooled and printed on the job threads,
// to network printers: PAPPL 1.3 may start two of a printer's jobs at once, and closes a file
// device at the end of each job, under the other.
TEST_F(Application, PassesTheIppEverywhereTests) {
  ASSERT_TRUE(Writepng(dir / "doc.png", 300, 200, 100));
  Sink laser, dots;
  ASSERT_NE(Addprinter("netlaser", "laser-300", laser.Uri()), nullptr);
  ASSERT_NE(Addprinter("netdots", "dots", dots.Uri()), nullptr);
  // printer-up-time counts whole seconds and must be above 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (const char* printer : {"netlaser", "netdots"}) {
    SCOPED_TRACE(printer);
    const std::string run = "ipptool -T 30 -f " + dir / "doc.png" + " -t " + Uri(printer);
    const Ran r = Shell(run + " ipp-everywhere.test", 120);
    EXPECT_NE(r.out.find("[PASS]"), std::string::npos) << r.out;
    for (const std::string& line : Unmet(r.out))
      EXPECT_NE(line.find("overrides-supported"), std::string::npos) << line << "\n" << r.out;
    const Ran job = Shell(run + " print-job.test", 60);
    EXPECT_EQ(job.status, 0) << job.out;
    EXPECT_NE(Endedjob(Printer(printer)), nullptr);
  }
  EXPECT_GT(laser.Taken(), 0u);
  EXPECT_GT(dots.Taken(), 0u);
}

TEST_F(Application, PwgRasterJobsLandByteForByte) {
  struct Case {
    const char* printer;
    Backend backend;
    Pagesize size;
    const char* resolution;
    int pages;
  };
  const Case cases[] = {
      {"laser", Backend::raster, {1275, 1650, 150, 150}, "150dpi", 2},
      {"laser", Backend::raster, {637, 825, 75, 75}, "75dpi", 1},
      {"dots", Backend::columns, {1020, 792, 120, 72}, "120x72dpi", 2},
      {"dots24", Backend::columns24, {1530, 1980, 180, 180}, "180dpi", 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.printer << " " << c.resolution);
    const Pages pages(c.size, c.pages, 23 + n);
    const std::string job = "raster" + std::to_string(++n);
    Writeraster(dir / (job + ".pwg"), pages);
    // Uncompressed: the laser's rows exactly as the bands send them.
    const Ran r = Submit(c.printer, {job, "image/pwg-raster", dir / (job + ".pwg"),
                                      {"ATTR resolution printer-resolution " +
                                       std::string(c.resolution),
                                       "ATTR keyword pcl-compression none"}});
    ASSERT_EQ(r.status, 0) << r.out;
    pappl_job_t* ended = Endedjob(Printer(c.printer));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_COMPLETED) << papplJobGetMessage(ended);
    const std::string landed = Landed(c.printer, job);
    const Bytes expect = Expected(c.backend, pages);
    EXPECT_EQ(Bytes(landed.begin(), landed.end()), expect);
  }
}

// The same text through ipptool and glyphlp: Chinese, pinyin, ASCII, a tab and a form feed,
// on every driver at each resolution a job may ask for, on both papers, packed or not; two
// copies are two jobs one after the other. The laser-300 printer prints text at 300 dpi unless
// the job names another resolution.
TEST_F(Application, TextJobsLandAsGlyphlpPrintsThem) {
  if (!running->app->texts) GTEST_SKIP() << "no font set in " GP_BUILD_DIR "/fontset";
  Spill(dir / "text.txt",
        "静夜思 李白\njìng yè sī\n床前明月光，疑是地上霜。\n\tThe moon before my bed.\f"
        "Page two.\n");
  struct Case {
    const char* printer;
    const char* glyphlp;  // its options for the same stream
    std::vector<std::string> attributes;
    int copies = 1;
    const char* format = "text/plain";  // sent without its format, the text is found to be one
  };
  const Case cases[] = {
      {"laser", "-P laser --resolution 300", {}},
      {"laser", "-P laser --resolution 150", {"ATTR resolution printer-resolution 150dpi"}},
      {"laser", "-P laser", {"ATTR enum print-quality 3"}},
      {"laser", "-P laser --resolution 300 --paper a4 --compression none",
       {"ATTR keyword media iso_a4_210x297mm", "ATTR keyword pcl-compression none"}},
      {"laser", "-P laser --resolution 300 --compression tiff", {"ATTR keyword pcl-compression tiff"}},
      {"dots", "-P pro", {}, 2},
      {"dots24", "-P dots24", {}},
      {"dots24", "-P dots24 --paper a4", {"ATTR keyword media iso_a4_210x297mm"}, 2},
      {"laser", "-P laser --resolution 300", {}, 1, "application/octet-stream"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + ": " + c.glyphlp + " " + c.format);
    const std::string job = "text-" + std::to_string(++n);
    std::vector<std::string> attributes = c.attributes;
    attributes.push_back("ATTR integer copies " + std::to_string(c.copies));
    const Ran r = Submit(c.printer, {job, c.format, dir / "text.txt", attributes});
    ASSERT_EQ(r.status, 0) << r.out;
    pappl_job_t* ended = Endedjob(Printer(c.printer));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_COMPLETED) << papplJobGetMessage(ended);
    const std::string expect = dir / (job + ".expect");
    const Ran lp = Shell(std::string(GP_BUILD_DIR "/glyphlp ") + c.glyphlp + " --fonts " +
                         GP_BUILD_DIR "/fontset -o " + expect + " " + dir / "text.txt");
    ASSERT_EQ(lp.status, 0) << lp.out;
    std::string once = Slurp(expect), all;
    ASSERT_FALSE(once.empty());
    for (int k = 0; k < c.copies; ++k) all += once;
    EXPECT_TRUE(Landed(c.printer, job) == all);
  }
}

// A text job stops at the printer's 500 pages in all copies, refused before its first page
// with a reason (a 2 GB text ran on for 230,000 pages), on the laser at 300 dpi and on the
// 24-pin printer; up to the limit it prints whole, its pages known from the start.
TEST_F(Application, TextJobsStopAtThePageLimit) {
  if (!running->app->texts) GTEST_SKIP() << "no font set in " GP_BUILD_DIR "/fontset";
  struct Case {
    int pages, copies;
    bool printed;
  };
  for (const char* printer : {"laser", "dots24"})
    for (const Case& c : {Case{500, 1, true}, Case{501, 1, false}, Case{250, 2, true}, Case{251, 2, false}}) {
      SCOPED_TRACE(testing::Message() << printer << ": " << c.pages << " pages, " << c.copies << " copies");
      std::string text;
      for (int i = 1; i <= c.pages; ++i) text += "page " + std::to_string(i) + "\f";
      const std::string job = std::string(printer) + "limit" + std::to_string(c.pages) + "x" + std::to_string(c.copies);
      Spill(dir / (job + ".txt"), text);
      const Ran r = Submit(printer, {job, "text/plain", dir / (job + ".txt"),
                                     {"ATTR integer copies " + std::to_string(c.copies)}});
      ASSERT_EQ(r.status, 0) << r.out;
      pappl_job_t* ended = Endedjob(Printer(printer));
      ASSERT_NE(ended, nullptr);
      ASSERT_STREQ(papplJobGetName(ended), job.c_str());
      EXPECT_EQ(papplJobGetImpressions(ended), c.pages);
      if (c.printed) {
        EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_COMPLETED) << papplJobGetMessage(ended);
        EXPECT_EQ(papplJobGetImpressionsCompleted(ended), c.pages * c.copies);
        continue;
      }
      EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_ABORTED);
      EXPECT_STREQ(papplJobGetMessage(ended), "The document has more pages than the printer takes in one job.");
      EXPECT_TRUE(papplJobGetReasons(ended) & PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR);
      EXPECT_EQ(papplJobGetImpressionsCompleted(ended), 0);
      EXPECT_TRUE(Landed(printer, job).empty());
      EXPECT_TRUE(Answers(printer));
    }
}

// Characters the set lacks print as glyphlp prints them, from a set built for the text at the
// printer's resolution.
TEST_F(Application, TextTheFontSetLacksPrintsAsGlyphlpPrintsIt) {
  if (!running->app->texts) GTEST_SKIP() << "no font set in " GP_BUILD_DIR "/fontset";
  Spill(dir / "emoji.txt", "fine\nnow \xF0\x9F\x98\x80 and \xF4\x8F\xBF\xBD too 龘\n");
  for (const auto& [printer, glyphlp] : {std::pair{"laser", "-P laser --resolution 300"},
                                         std::pair{"dots24", "-P dots24"}}) {
    SCOPED_TRACE(printer);
    const std::string job = std::string("emoji-") + printer;
    const Ran r = Submit(printer, {job, "text/plain", dir / "emoji.txt", {}});
    ASSERT_EQ(r.status, 0) << r.out;
    pappl_job_t* ended = Endedjob(Printer(printer));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_COMPLETED) << papplJobGetMessage(ended);
    const Ran lp = Shell(std::string(GP_BUILD_DIR "/glyphlp ") + glyphlp + " --fonts " GP_BUILD_DIR
                         "/fontset -o " + dir / (job + ".expect") + " " + dir / "emoji.txt");
    ASSERT_EQ(lp.status, 0) << lp.out;
    EXPECT_TRUE(Landed(printer, job) == Slurp(dir / (job + ".expect")));
  }
}

// A text that is not UTF-8 (Latin-1, or bytes of no text at all sent as text) is refused on
// every printer, its line named, nothing printed, the printer still there.
TEST_F(Application, TextTheFontSetCannotPrintIsRefused) {
  if (!running->app->texts) GTEST_SKIP() << "no font set in " GP_BUILD_DIR "/fontset";
  Spill(dir / "latin1.txt", "caf\xE9\n");
  std::string noise = "a plain first line\n";
  for (uint32_t k = 0, seed = 7; k < (1u << 20); ++k) {
    seed = seed * 1103515245u + 12345u;
    noise += static_cast<char>(seed >> 16);
  }
  Spill(dir / "noise.txt", noise);
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"latin1.txt", "The text is not UTF-8 (line 1)."},
      {"noise.txt", "The text is not UTF-8 (line 2)."},
  };
  for (const char* printer : {"laser", "dots24"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(printer) + " " + c.file);
      const std::string job = std::string(printer) + "-" + c.file;
      const Ran r = Submit(printer, {job, "text/plain", dir / c.file, {}});
      ASSERT_EQ(r.status, 0) << r.out;
      pappl_job_t* ended = Endedjob(Printer(printer));
      ASSERT_NE(ended, nullptr);
      EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_ABORTED);
      EXPECT_STREQ(papplJobGetMessage(ended), c.message);
      EXPECT_EQ(Landed(printer, job), "");
      EXPECT_TRUE(Answers(printer));
    }
}

// What each driver advertises is what it prints: its resolutions alone (in urf-supported's RS
// and the PWG raster resolutions, which CUPS and phones render at), letter and A4.
TEST_F(Application, EachDriverAdvertisesWhatItPrints) {
  struct Case {
    const char* printer;
    const char* resolutions;  // printer-resolution-supported as ipptool shows it
    const char* rs;
  };
  const Case cases[] = {
      {"laser", "75dpi,150dpi,300dpi", "RS150-300"},  // as PAPPL 1.3 writes it
      {"dots", "120x72dpi", "RS120"},
      {"dots24", "180dpi", "RS180"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    const Ran r = Shell("ipptool -T 10 -tv " + Uri(c.printer) + " get-printer-attributes.test");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto value = [&r](const std::string& name) {
      const size_t at = r.out.find(" " + name + " (");
      if (at == std::string::npos) return std::string();
      const size_t from = r.out.find(" = ", at) + 3;
      return r.out.substr(from, r.out.find('\n', from) - from);
    };
    EXPECT_EQ(value("printer-resolution-supported"), c.resolutions);
    EXPECT_EQ(value("pwg-raster-document-resolution-supported"), c.resolutions);
    const std::string urf = value("urf-supported");
    EXPECT_EQ(urf.substr(urf.rfind(',') + 1), c.rs) << urf;
    EXPECT_EQ(value("media-supported"), "na_letter_8.5x11in,iso_a4_210x297mm");
  }
}

// A black 4:3 picture keeps its shape on both kinds of dots: the laser's square ones and the
// dot printer's 1/120 x 1/72 in ones (squeezed first).
TEST_F(Application, PicturesKeepTheirShape) {
  ASSERT_TRUE(Writepng(dir / "black.png", 400, 300, 0));
  for (const char* printer : {"laser", "dots"}) {
    SCOPED_TRACE(printer);
    const std::string job = std::string("picture-") + printer;
    const Ran r = Submit(printer, {job, "image/png", dir / "black.png",
                                   {"ATTR keyword print-scaling fit"}});
    ASSERT_EQ(r.status, 0) << r.out;
    pappl_job_t* ended = Endedjob(Printer(printer));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_COMPLETED);
    const std::string landed = Landed(printer, job);
    const std::vector<Extent> sheets =
        Inked(Bytes(landed.begin(), landed.end()),
              std::string(printer) == "laser" ? Streamkind::laser : Streamkind::dots);
    ASSERT_EQ(sheets.size(), 1u);
    const Extent& e = sheets[0];
    ASSERT_GT(e.right, e.left);
    const double ratio = static_cast<double>(e.right - e.left + 1) / (e.bottom - e.top + 1);
    EXPECT_NEAR(ratio, 4.0 / 3.0, 0.03);
  }
}

// print-quality picks the laser's resolution (draft, normal, high: 75, 150, 300 dpi); copies
// of a picture are pages one after the other.
TEST_F(Application, PrintQualityPicksTheResolutionAndCopiesRepeatPages) {
  ASSERT_TRUE(Writepng(dir / "grey.png", 200, 150, 128));
  struct Case {
    int quality;
    const char* command;
    int copies;
  };
  const Case cases[] = {{3, "\x1B*t75R", 1}, {4, "\x1B*t150R", 2}, {5, "\x1B*t300R", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + 3);
    const std::string job = "quality" + std::to_string(c.quality);
    const Ran r = Submit("laser", {job, "image/png", dir / "grey.png",
                                   {"ATTR enum print-quality " + std::to_string(c.quality),
                                    "ATTR integer copies " + std::to_string(c.copies)}});
    ASSERT_EQ(r.status, 0) << r.out;
    pappl_job_t* ended = Endedjob(Printer("laser"));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_COMPLETED);
    const std::string landed = Landed("laser", job);
    EXPECT_EQ(landed.substr(0, 2 + std::strlen(c.command)), std::string("\x1B" "E") + c.command);
    // Each page's last band ends raster graphics, then the form feed.
    int pages = 0;
    for (size_t at = landed.find("\x1B*rB\f"); at != std::string::npos;
         at = landed.find("\x1B*rB\f", at + 1))
      ++pages;
    EXPECT_EQ(pages, c.copies);
  }
}

// PAPPL 1.3 takes the request whatever its format and aborts the job when it finds nothing
// to print it with: the job says why, for a format named and for one PAPPL found in the
// bytes of a document sent without one.
TEST_F(Application, AFormatItCannotPrintAbortsTheJobWithAReason) {
  Spill(dir / "doc.pdf", "%PDF-1.4\n%%EOF\n");
  for (const char* format : {"application/pdf", "application/octet-stream"}) {
    SCOPED_TRACE(format);
    const Ran r = Submit("laser", {"pdf", format, dir / "doc.pdf", {}});
    EXPECT_EQ(r.status, 0) << r.out;
    pappl_job_t* ended = Endedjob(Printer("laser"));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_ABORTED);
    EXPECT_TRUE(papplJobGetReasons(ended) & PAPPL_JREASON_DOCUMENT_FORMAT_ERROR);
    ASSERT_NE(papplJobGetMessage(ended), nullptr);
    EXPECT_NE(std::string(papplJobGetMessage(ended)).find("does not print application/pdf"),
              std::string::npos) << papplJobGetMessage(ended);
  }
  EXPECT_TRUE(Answers("laser"));
}

TEST_F(Application, BadRastersAbortWithAReason) {
  const Pages one({637, 825, 75, 75}, 1, 5);
  Writeraster(dir / "many.pwg", one, {100000});
  Writetinypages(dir / "long.pwg.gz", 100000);
  struct Case {
    std::string file;
    bool gzip;
    const char* message;
    size_t printed;  // at most this many bytes reach the printer
  };
  const Case cases[] = {
      {dir / "many.pwg", false, "The document has more pages than the printer takes in one job.",
       0},
      {dir / "long.pwg.gz", false,
       "The document has more pages than the printer takes in one job.", 501u * 70000},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string job = "bad" + std::to_string(++n);
    const Ran r = Submit("laser", {job, "image/pwg-raster", c.file,
                                   {"ATTR resolution printer-resolution 75dpi"},
                                   "successful-ok", c.gzip});
    ASSERT_EQ(r.status, 0) << r.out;
    pappl_job_t* ended = Endedjob(Printer("laser"));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_ABORTED);
    EXPECT_STREQ(papplJobGetMessage(ended), c.message);
    EXPECT_LE(Landed("laser", job).size(), c.printed);
    EXPECT_TRUE(Answers("laser"));
  }
}

// Every copy is a page at least: more copies than the printer's 500 pages of a picture, or of
// a raster that does not announce its count, are refused before the first page (999 copies
// of a picture printed 999 pages; of such a raster, 500 and then the job aborted).
TEST_F(Application, CopiesPastThePageLimitAreRefusedBeforeTheFirstPage) {
  ASSERT_TRUE(Writepng(dir / "copies.png", 40, 30, 0));
  Writeraster(dir / "copies.pwg", Pages({637, 825, 75, 75}, 1, 5));
  const std::pair<std::string, const char*> documents[] = {{dir / "copies.png", "image/png"},
                                                           {dir / "copies.pwg", "image/pwg-raster"}};
  int n = 0;
  for (const auto& [file, format] : documents) {
    SCOPED_TRACE(format);
    const std::string job = "copies" + std::to_string(++n);
    const Ran r = Submit("laser", {job, format, file,
                                   {"ATTR integer copies 501", "ATTR resolution printer-resolution 75dpi"}});
    ASSERT_EQ(r.status, 0) << r.out;
    pappl_job_t* ended = Endedjob(Printer("laser"));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_ABORTED);
    EXPECT_STREQ(papplJobGetMessage(ended), "The document has more pages than the printer takes in one job.");
    EXPECT_EQ(papplJobGetImpressionsCompleted(ended), 0);
    EXPECT_TRUE(Landed("laser", job).empty());
  }
}

// PAPPL reads a PWG raster as it arrives and waits for the rest of a cut page until the
// client gives up (here after 3 s); the job then aborts.
TEST_F(Application, ACutRasterAbortsTheJob) {
  const Pages one({637, 825, 75, 75}, 1, 5);
  Writeraster(dir / "cut.pwg", one, {0, 1796 + 4000});
  Spill(dir / "print.test", "{\n NAME \"Print cut\"\n OPERATION Print-Job\n"
        " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
        " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
        " ATTR name requesting-user-name $user\n ATTR name job-name cut\n"
        " ATTR mimeMediaType document-format image/pwg-raster\n GROUP job-attributes-tag\n"
        " ATTR resolution printer-resolution 75dpi\n FILE " + dir / "cut.pwg" + "\n}\n");
  Shell("ipptool -T 3 -t " + Uri("laser") + " " + dir / "print.test", 30);
  pappl_job_t* ended = Endedjob(Printer("laser"));
  ASSERT_NE(ended, nullptr);
  EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_ABORTED);
  EXPECT_STREQ(papplJobGetMessage(ended), "The document ends in the middle of a page.");
  EXPECT_TRUE(Answers("laser"));
}

// A printer on a socket that takes a few bytes of the job and then goes away.
TEST_F(Application, APrinterThatGoesAwayAbortsTheJob) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // A small receive buffer, so that the job cannot vanish into the kernel's buffers whole.
  const int small = 4096;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  std::atomic<size_t> taken{0};
  std::thread printer([&] {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) != 1) return;
    const int c = accept(fd, nullptr, nullptr);
    char buf[1000];
    for (int i = 0; i < 3; ++i) {
      const ssize_t k = read(c, buf, sizeof buf);
      if (k <= 0) break;
      taken += static_cast<size_t>(k);
    }
    close(c);
  });
  ASSERT_NE(Addprinter("gone", "laser-300",
                       "socket://127.0.0.1:" + std::to_string(ntohs(a.sin_port))),
            nullptr);
  // Nine pages at 300 dpi: some 9 MB, more than the socket buffers hold (4 MB on Linux).
  const Pages pages({2550, 3300, 300, 300}, 9, 9);
  Writeraster(dir / "gone.pwg", pages);
  const Ran r = Submit("gone", {"gone", "image/pwg-raster", dir / "gone.pwg",
                                {"ATTR resolution printer-resolution 300dpi"}});
  EXPECT_EQ(r.status, 0) << r.out;
  pappl_job_t* ended = Endedjob(Printer("gone"));
  printer.join();
  close(fd);
  ASSERT_NE(ended, nullptr);
  EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_ABORTED);
  EXPECT_STREQ(papplJobGetMessage(ended), "The printer stopped taking data.");
  EXPECT_GT(taken.load(), 0u);
  EXPECT_TRUE(Answers("laser"));
}

// The program itself: "server" makes its state directory, for its owner alone, and listens
// where it is told; SIGTERM ends it.
TEST_F(Application, TheServerSubcommandRunsAndStops) {
  const std::string state = dir / "made/state";
  const int at = Freeport();
  // Everything the child needs is made before fork: this process runs threads.
  std::vector<std::string> words = {"glyphprint-app", "server", "-o", "state-directory=" + state,
                                    "-o", "listen-hostname=localhost", "-o",
                                    "server-port=" + std::to_string(at), "-o", "dnssd=off",
                                    "-o", "tls=off", "-o", "log-file=-"};
  // PAPPL's main loop leaves its options and the system's footer unfreed at exit: a
  // sanitizer build of the program does not look for leaks (the tests here do, in process).
  std::string runtime = "XDG_RUNTIME_DIR=" + dir.path(), asan = "ASAN_OPTIONS=detect_leaks=0";
  std::vector<char*> argv, envp = {runtime.data(), asan.data(), nullptr};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execve(GP_BUILD_DIR "/glyphprint-app", argv.data(), envp.data());
    _exit(127);
  }
  bool up = false;
  for (int i = 0; i < 200 && !(up = Listens(at)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  struct stat st {};
  const int made = stat(state.c_str(), &st);
  // PAPPL deletes the system when the signal ends its main loop, and a client thread still
  // running then (the one that took the connection above) corrupts its heap: let it end first.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  if (waitpid(pid, &status, WNOHANG) == 0) kill(pid, SIGKILL), waitpid(pid, &status, 0);
  EXPECT_TRUE(up);
  ASSERT_EQ(made, 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::is_directory(state + "/spool"));
  // Ended by the signal, or by PAPPL's handler for it once the server runs: not killed.
  EXPECT_TRUE(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM))
      << status;
}

TEST_F(Application, PrintersAreNotAdvertisedWhenDnssdIsOff) {
  for (const char* name : {"laser", "dots"}) {
    char buf[256] = "";
    EXPECT_EQ(papplPrinterGetDNSSDName(Printer(name), buf, sizeof buf), nullptr) << name;
  }
}

TEST_F(Application, TheWebInterfaceLoadsInABrowser) {
  if (!Installed("chromium")) GTEST_SKIP() << "chromium is not installed";
  const std::string flags = Chromiumflags(dir / "chromium");
  const std::string url = "http://localhost:" + std::to_string(port) + "/";
  const Ran dom = Shell("chromium " + flags + " --dump-dom " + url, 60);
  ASSERT_EQ(dom.status, 0) << dom.out;
  for (const char* text : {"laser", "dots", "glyphprint printer application"})
    EXPECT_NE(dom.out.find(text), std::string::npos) << text << " not on the page:\n" << dom.out;
  const Ran shot = Shell("chromium " + flags + " --window-size=1024,768 --screenshot=" +
                       dir / "web.png " + url, 60);
  ASSERT_EQ(shot.status, 0) << shot.out;
  EXPECT_EQ(Slurp(dir / "web.png").substr(0, 8), "\x89PNG\r\n\x1A\n");
}

}  // namespace
