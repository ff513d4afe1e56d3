// Text jobs on a server whose font sets lack some resolutions (the 75-dpi set and the 150-dpi
// one alone, as a build without AR PL UMing's 300-dpi set would have): laser-300 prints text
// at the finest resolution it has a set for, a job that names 300 dpi and the 24-pin printer
// are refused with the reason, and the printers stay up.
#include <filesystem>

#include "tests/app/server.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libpappl.so\n"; }

namespace {

class Textfallback : public Server {
 protected:
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    static Tempdir sets;
    std::error_code ec;
    const std::string build = GP_BUILD_DIR "/fontset";
    if (fs::exists(build + "/150dpi/qlm.map", ec) && fs::exists(build + "/qlm.map", ec)) {
      for (const auto& e : fs::directory_iterator(build))
        if (e.is_regular_file()) fs::copy_file(e.path(), sets / e.path().filename().string());
      fs::copy(build + "/150dpi", sets / "150dpi");
      fonts = sets.path();
    }
    Server::SetUpTestSuite();
  }
  void SetUp() override {
    if (!Installed("ipptool")) GTEST_SKIP() << "ipptool (cups-ipp-utils) is not installed";
    if (fonts.rfind(GP_BUILD_DIR, 0) == 0) GTEST_SKIP() << "no 75 and 150-dpi sets in " GP_BUILD_DIR "/fontset";
    Server::SetUp();
  }
};

TEST_F(Textfallback, TextPrintsAtTheFinestResolutionWithASet) {
  Spill(dir / "text.txt", "静夜思 李白\njìng yè sī\n床前明月光，疑是地上霜。\n");
  struct Case {
    const char* printer;
    std::vector<std::string> attributes;
    const char* glyphlp;  // null: refused with message
    const char* message;
  };
  const Case cases[] = {
      {"laser", {}, "-P laser --resolution 150", nullptr},
      {"laser", {"ATTR enum print-quality 5"}, "-P laser --resolution 150", nullptr},
      {"laser", {"ATTR enum print-quality 3"}, "-P laser", nullptr},
      {"laser", {"ATTR resolution printer-resolution 300dpi"}, nullptr,
       "No font set for text at 300 dpi: the font set's glyphs are 16 pixels, for the 75-dpi line, "
       "not the printer's 300 dpi"},
      {"dots24", {}, nullptr,
       "No font set for text at 180 dpi: the font set's glyphs are 16 pixels, for the 75-dpi line, "
       "not the printer's 180 dpi"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string job = "fallback" + std::to_string(++n);
    SCOPED_TRACE(job + " on " + c.printer);
    const Ran r = Submit(c.printer, {job, "text/plain", dir / "text.txt", c.attributes});
    ASSERT_EQ(r.status, 0) << r.out;
    pappl_job_t* ended = Endedjob(Printer(c.printer));
    ASSERT_NE(ended, nullptr);
    if (!c.glyphlp) {
      EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_ABORTED);
      EXPECT_STREQ(papplJobGetMessage(ended), c.message);
      EXPECT_TRUE(papplJobGetReasons(ended) & PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR);
      EXPECT_EQ(Landed(c.printer, job), "");
      EXPECT_TRUE(Answers(c.printer));
      continue;
    }
    EXPECT_EQ(papplJobGetState(ended), IPP_JSTATE_COMPLETED) << papplJobGetMessage(ended);
    const std::string expect = dir / (job + ".expect");
    const Ran lp = Shell(std::string(GP_BUILD_DIR "/glyphlp ") + c.glyphlp + " --fonts " + fonts +
                         " -o " + expect + " " + dir / "text.txt");
    ASSERT_EQ(lp.status, 0) << lp.out;
    const std::string want = Slurp(expect);
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(Landed(c.printer, job) == want);
  }
}

}  // namespace
