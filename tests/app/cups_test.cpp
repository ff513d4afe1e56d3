// The application as CUPS prints to it: a cupsd of the test's own on loopback (its own
// configuration, port and spool) with a queue made by `lpadmin -m everywhere` for each printer,
// CUPS rendering a vector PDF (made with cairo) and passing a PNG and a raw text through.
#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/app/rasters.h"
#include "tests/app/server.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libpappl.so\n"; }

namespace {

// A cupsd on a loopback port of its own, run as root (its filters run as lp); stopped and its
// directory removed at the end.
struct Cupsd {
  Tempdir dir;
  int port = 0;
  pid_t pid = -1;

  // Starts cupsd on a free port; another server may take the port between its choice and
  // cupsd's bind, so a cupsd that ends at once is started again on another.
  bool Start() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (Launch() && Run("lpstat -r", 30).out.find("scheduler is running") != std::string::npos)
        return true;
      Stop();
    }
    return false;
  }
  bool Launch() {
    port = Freeport();
    // The filters, run as lp, go through the directory to the spool.
    chmod(dir.path().c_str(), 0711);
    Spill(dir / "cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port) +
                                  "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                  "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                  "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                  "    Order deny,allow\n  </Limit>\n</Policy>\n");
    Spill(dir / "cups-files.conf", "ServerRoot " + dir.path() + "\nRequestRoot " + dir / "spool" +
                                       "\nCacheDir " + dir / "cache" + "\nStateDir " + dir / "state" +
                                       "\nErrorLog " + dir / "error_log" + "\nAccessLog " +
                                       dir / "access_log" + "\nPageLog " + dir / "page_log" +
                                       "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                       "Sandboxing Relaxed\n");
    std::string conf = dir / "cupsd.conf", files = dir / "cups-files.conf";
    std::vector<char*> argv = {const_cast<char*>("cupsd"), const_cast<char*>("-f"),
                               const_cast<char*>("-c"), conf.data(), const_cast<char*>("-s"),
                               files.data(), nullptr};
    pid = fork();
    if (pid == 0) {
      execvp("cupsd", argv.data());
      _exit(127);
    }
    int status = 0;
    for (int i = 0; i < 200 && pid > 0 && !Connects(port); ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) return pid = -1, false;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return pid > 0 && waitpid(pid, &status, WNOHANG) == 0 && Connects(port);
  }
  void Stop() {
    Stopchild(pid);
    pid = -1;
  }
  ~Cupsd() { Stop(); }
  // A CUPS command run against this cupsd.
  Ran Run(const std::string& command, int seconds = 60) const {
    return Shell("env CUPS_SERVER=127.0.0.1:" + std::to_string(port) + " " + command, seconds);
  }
};

// A letter PDF with one frame, its outer edge 1 in from every edge of the page, 2 pt wide.
bool Framepdf(const std::string& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 2);
  cairo_rectangle(cr, 73, 73, 612 - 146, 792 - 146);
  cairo_stroke(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

class Cups : public Server {
 protected:
  static void SetUpTestSuite() {
    Server::SetUpTestSuite();
    if (!running->app || getuid() != 0 || !Installed("cupsd") || !Installed("lpadmin")) return;
    Addprinter("plain", "laser");  // 75 dpi only
    cupsd = new Cupsd;
    if (!cupsd->Start()) {
      failure = "cupsd did not start:\n" + Slurp(cupsd->dir / "error_log");
      return;
    }
    for (const char* printer : {"plain", "laser", "dots", "dots24"}) {
      const std::string uri =
          "ipp://localhost:" + std::to_string(running->port) + "/ipp/print/" + printer;
      const Ran r = cupsd->Run("lpadmin -p q" + std::string(printer) + " -E -v " + uri + " -m everywhere", 120);
      if (r.status != 0) {
        failure = "lpadmin for " + std::string(printer) + ": " + r.out + "\n" + Slurp(cupsd->dir / "error_log");
        return;
      }
    }
    queues = true;
  }
  static void TearDownTestSuite() {
    delete cupsd;
    cupsd = nullptr;
    Server::TearDownTestSuite();
  }
  void SetUp() override {
    if (getuid() != 0) GTEST_SKIP() << "a cupsd of the test's own runs its filters as lp: root only";
    if (!Installed("cupsd") || !Installed("lpadmin") || !Installed("lp"))
      GTEST_SKIP() << "CUPS (packages cups, cups-client) is not installed";
    if (!std::filesystem::exists("/usr/lib/cups/filter/gstoraster"))
      GTEST_SKIP() << "CUPS cannot render PDF without cups-filters";
    Server::SetUp();
    ASSERT_TRUE(queues) << "the CUPS queues could not be made: " << failure;
  }

  // Prints file through CUPS to printer's queue with lp's options, the job titled job; waits
  // for the application's job of that name to end. Returns what the printer received.
  std::vector<uint8_t> Print(const std::string& printer, const std::string& job,
                             const std::string& file, const std::string& options = "") {
    const Ran r = cupsd->Run("lp -d q" + printer + " -t " + job + " " + options + " " + file);
    EXPECT_EQ(r.status, 0) << r.out;
    pappl_job_t* found = nullptr;
    for (int i = 0; i < 1200 && !found; ++i) {
      struct Look {
        std::string name;
        pappl_job_t* job;
      } look{job, nullptr};
      papplPrinterIterateAllJobs(
          Printer(printer),
          [](pappl_job_t* j, void* data) {
            auto* l = static_cast<Look*>(data);
            if (papplJobGetName(j) && l->name == papplJobGetName(j) &&
                papplJobGetState(j) >= IPP_JSTATE_CANCELED)
              l->job = j;
          },
          &look, 1, 0);
      found = look.job;
      if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_NE(found, nullptr) << "no job " << job << " ended on " << printer << "\n"
                              << Slurp(cupsd->dir / "error_log");
    if (found) {
      EXPECT_EQ(papplJobGetState(found), IPP_JSTATE_COMPLETED) << papplJobGetMessage(found);
    }
    const std::string landed = Landed(printer, job);
    return {landed.begin(), landed.end()};
  }

  static inline Cupsd* cupsd = nullptr;
  static inline bool queues = false;
  static inline std::string failure;
};

Streamkind Kindof(const std::string& printer) {
  return printer.rfind("dots", 0) == 0 ? Streamkind::dots : Streamkind::laser;
}

// The frame lands at its true size and place on every printer and at every print quality,
// whatever resolution CUPS renders it at for the queue.
TEST_F(Cups, AVectorPdfLandsAtItsTrueSizeAndPlace) {
  ASSERT_TRUE(Framepdf(dir / "frame.pdf"));
  int n = 0;
  for (const char* printer : {"plain", "laser", "dots", "dots24"})
    for (const int quality : {3, 4, 5}) {
      SCOPED_TRACE(testing::Message() << printer << ", print-quality " << quality);
      const std::string job = "cupsframe" + std::to_string(++n);
      const std::vector<uint8_t> stream =
          Print(printer, job, dir / "frame.pdf", "-o print-quality=" + std::to_string(quality));
      const std::vector<Extent> sheets = Inked(stream, Kindof(printer));
      ASSERT_EQ(sheets.size(), 1u);
      const Extent& e = sheets[0];
      ASSERT_TRUE(e.inked());
      EXPECT_NEAR(e.across(e.left), 1.0, 0.1);
      EXPECT_NEAR(e.down(e.top), 1.0, 0.1);
      EXPECT_NEAR(e.across(e.right + 1), 7.5, 0.1);
      EXPECT_NEAR(e.down(e.bottom + 1), 10.0, 0.1);
    }
}

// CUPS passes a PNG through: a black 4:3 picture keeps its shape on the square dots and on the
// dot printer's.
TEST_F(Cups, APngKeepsItsShape) {
  ASSERT_TRUE(Writepng(dir / "black.png", 400, 300, 0));
  for (const char* printer : {"laser", "dots", "dots24"}) {
    SCOPED_TRACE(printer);
    const std::vector<uint8_t> stream = Print(printer, std::string("cupspng") + printer, dir / "black.png");
    const std::vector<Extent> sheets = Inked(stream, Kindof(printer));
    ASSERT_EQ(sheets.size(), 1u);
    const Extent& e = sheets[0];
    ASSERT_TRUE(e.inked());
    EXPECT_NEAR(static_cast<double>(e.right + 1 - e.left) / (e.bottom + 1 - e.top), 4.0 / 3.0, 0.03);
  }
}

// `lp -o raw` sends the text as it is, and the application prints it exactly as glyphlp does
// (a plain `lp file.txt` is rendered by CUPS into a raster first): on the laser-300 queue at
// 300 dpi, at 75 for print-quality draft, laid out for the paper; at 180 on the 24-pin one.
// CUPS passes print-quality (normal unless told) and media on, but neither printer-resolution
// nor pcl-compression for a raw job. The text is pages long, so that the paper tells.
TEST_F(Cups, RawTextIsGlyphlpsByteForByte) {
  if (!running->app->texts) GTEST_SKIP() << "no font set in " GP_BUILD_DIR "/fontset";
  std::string poem;
  for (int k = 0; k < 40; ++k) poem += "静夜思 李白\njìng yè sī\n床前明月光，疑是地上霜。\n\tThe moon before my bed.\n";
  Spill(dir / "poem.txt", poem + "\fPage two.\n");
  struct Case {
    const char* printer;
    const char* lp;       // lp's options beside -o raw
    const char* glyphlp;  // glyphlp's for the same stream
  };
  const Case cases[] = {
      {"plain", "", "-P laser"},
      {"laser", "", "-P laser --resolution 300"},
      {"laser", "-o print-quality=3", "-P laser"},
      {"laser", "-o print-quality=5 -o media=a4", "-P laser --resolution 300 --paper a4"},
      {"dots", "", "-P pro"},
      {"dots24", "", "-P dots24"},
      {"dots24", "-o media=a4", "-P dots24 --paper a4"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + " " + c.lp);
    const std::string job = "cupsraw" + std::to_string(++n);
    const std::string expect = dir / (job + ".prn");
    const Ran lp = Shell(std::string(GP_BUILD_DIR "/glyphlp ") + c.glyphlp + " --fonts " +
                         GP_BUILD_DIR "/fontset -o " + expect + " " + dir / "poem.txt");
    ASSERT_EQ(lp.status, 0) << lp.out;
    const std::vector<uint8_t> stream = Print(c.printer, job, dir / "poem.txt", std::string("-o raw ") + c.lp);
    const std::string want = Slurp(expect);
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(std::string(stream.begin(), stream.end()) == want);
  }
}

}  // namespace
