// The built program itself: run in a directory of fixture fonts with GLYPHPRINT_PRINTER
// pointing into it, its exit status, console and printer file checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "tests/driver/program.h"

namespace {

class Glyphprint : public Program {
 protected:
  std::string Printed() { return Slurp(dir / "printer"); }
  bool Opened() { return std::filesystem::exists(dir / "printer"); }
  std::string printer = dir / "printer";
};

std::string Str(const Bytes& b) { return {b.begin(), b.end()}; }

TEST_F(Glyphprint, Usage) {
  const Ran r = Exec("", printer);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Usage: " + program + " [-PRINTER] file1 [file2..]\n"
                   "       PRINTER is one of the following: (default pro)\n"
                   "       laser -- HP Laserjet\n"
                   "       epson -- EPSON FX-80\n"
                   "       pro   -- IBM Proprinter\n\n");
  EXPECT_FALSE(Opened());
}

TEST_F(Glyphprint, PrintsFilesToThePrinterFile) {
  Spill(dir / "a", Codetext({{0x0141, 0x8009, 0x8141}, {}}));
  Spill(dir / "b", "");
  Spill(printer, "left from before");
  const Ran r = Exec("a -laser b", printer);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Loading font files...\nNow printing a...\nNow printing b...\n");
  EXPECT_EQ(r.err, "");
  const Line a({{1, 0x41, 5}, {pinyin, 0x41, 81}});
  EXPECT_EQ(Printed(), Str(Cat({Jobstream(0, {a, Line()}), Jobstream(0, {})})));
}

TEST_F(Glyphprint, PrinterCommand) {
  Spill(dir / "a", Codetext({{0x0142}}));
  const Ran r = Exec("a", "|cat > " + (dir / "spool"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Slurp(dir / "spool"), Str(Jobstream(1, {Line({{1, 0x42, 5}})})));
}

TEST_F(Glyphprint, PrinterOpenedOnlyForAJob) {
  const Ran options = Exec("-laser", printer);
  EXPECT_EQ(options.status, 0);
  EXPECT_EQ(options.out, "Loading font files...\n");
  EXPECT_FALSE(Opened());
  const Ran missing = Exec("nothing here", printer);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "Loading font files...\nFile nothing not found\nFile here not found\n");
  EXPECT_FALSE(Opened());
}

// Runs that end before anything is printed.
TEST_F(Glyphprint, EndsBeforePrinting) {
  const struct {
    std::string what;
    std::function<void()> setup;
    std::string args;
    int status;
    std::string out, err;
    bool errprefix;  // err is only the start: the system's text for the last error follows
  } cases[] = {
      // Loading would end the run with status 1.
      {"unknown printer word stops before loading",
       [&] { std::filesystem::remove(dir / "qlmpyin.fnt"); }, "a -xyz a", 0,
       "Printer xyz not yet supported\n", "", false},
      // qlm8.fnt would be reported if it were read.
      {"missing font file stops loading",
       [&] {
         std::filesystem::remove(dir / "qlm7.fnt");
         Writebadfont(dir / "qlm8.fnt");
       },
       "a", 1, "Loading font files...\n",
       "Readfont: cannot open font file qlm7.fnt: No such file or directory\n", false},
      {"last slot empty", [&] { Writebadfont(dir / "qlm21.fnt"); }, "a", 255,
       "Loading font files...\n",
       "Readfont: bad font header in qlm21.fnt\nError reaading fonts: ", true},
  };
  Spill(dir / "a", Codetext({{0x0141}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Writefonts();
    c.setup();
    const Ran r = Exec(c.args, printer);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(c.errprefix ? r.err.substr(0, c.err.size()) : r.err, c.err);
    EXPECT_FALSE(Opened());
  }
}

TEST_F(Glyphprint, PrinterCannotBeOpened) {
  Spill(dir / "a", Codetext({{0x0141}}));
  const std::string bad = dir / "no/such/printer";
  const Ran r = Exec("a", bad);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Loading font files...\nNow printing a...\n");
  EXPECT_EQ(r.err, "Cannot open printer " + bad + ": No such file or directory\n");
}

TEST_F(Glyphprint, ExitStatusOfTheFileList) {
  Spill(dir / "good", Codetext({{0x0141}}));
  Spill(dir / "funny", Codetext({{0x0141}}, "\x01\x42"));
  Spill(dir / "long", Codetext({Codes(599, 0x0141)}));
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"good good", 0}, {"good missing", 1}, {"funny good", 1}, {"good long", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Exec(c.args, printer).status, c.status);
  }
}

}  // namespace
