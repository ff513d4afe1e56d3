// The built program itself: run in a directory of fixture fonts with GLYPHPRINT_PRINTER
// pointing into it, its exit status, console and printer file checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/driver/program.h"
#include "version.h"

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

const std::string usage =
    "       PRINTER is one of the following: (default pro)\n"
    "       laser -- HP Laserjet\n"
    "       epson -- EPSON FX-80\n"
    "       pro   -- IBM Proprinter\n\n";

// --help and --version answer wherever they stand, before the option scan: nothing is loaded
// (the pinyin font is gone) and the printer is not opened.
TEST_F(Glyphprint, HelpAndVersion) {
  std::filesystem::remove(dir / "qlmpyin.fnt");
  const std::string help =
      "Usage: " + program + " [-PRINTER] file1 [file2..]\n" + usage +
      "       --help     this text\n"
      "       --version  the program's version\n\n"
      "Environment:\n"
      "       GLYPHPRINT_PRINTER  the printer: a file or device (default /dev/usb/lp0),\n"
      "                           |COMMAND to pipe the stream to a command, or - for\n"
      "                           standard output (the messages then go to standard error)\n"
      "       GLYPHPRINT_FONTS    the directory of the font files (default the current one)\n";
  const std::string version = std::string("glyphprint ") + glyphprint_version + "\n";
  const struct {
    std::string args, out;
  } cases[] = {
      {"--help", help}, {"-laser a --help", help}, {"--version", version},
      {"-xyz --version", version}, {"--help --version", help},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    for (const std::string& to : {printer, std::string("-")}) {
      const Ran r = Exec(c.args, to);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, "");
      EXPECT_FALSE(Opened());
    }
    // An answer that cannot be written is a failure.
    const Ran full = Exec(c.args, printer, "", ">/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "glyphprint: cannot write standard output: No space left on device\n");
  }
}

// The fonts come from GLYPHPRINT_FONTS when it is set and not empty, else from the current
// directory; the messages name the files as they were opened.
TEST_F(Glyphprint, FontDirectory) {
  Spill(dir / "a", Codetext({{0x0141}}));
  const std::string job = Str(Jobstream(1, {Line({{1, 0x41, 5}})}));
  const std::string fonts = dir / "fonts";
  std::filesystem::create_directory(fonts);
  for (int id = 0; id <= pinyin; ++id) std::filesystem::rename(dir / Fontname(id), fonts + "/" + Fontname(id));

  // The run's own directory has no fonts left.
  Ran r = Exec("a", printer, "GLYPHPRINT_FONTS='" + fonts + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Printed(), job);

  // An empty setting is the current directory.
  r = Exec("a", printer, "GLYPHPRINT_FONTS=");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Readfont: cannot open font file qlmpyin.fnt: No such file or directory\n");

  std::filesystem::remove(fonts + "/qlm7.fnt");
  r = Exec("a", printer, "GLYPHPRINT_FONTS='" + fonts + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Readfont: cannot open font file " + fonts + "/qlm7.fnt: No such file or directory\n");
}

// GLYPHPRINT_PRINTER=- puts the stream on standard output and every console line, in order,
// on standard error; a file named "-" is still a printer word.
TEST_F(Glyphprint, StandardOutputAsThePrinter) {
  Spill(dir / "a", Codetext({{0x0141}, {0x8141}}));
  const std::vector<Line> lines = {Line({{1, 0x41, 5}}), Line({{pinyin, 0x41, 5}})};
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    const Ran r = Exec(kind == 0 ? "-laser a missing a" : "a missing a", "-");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Str(Cat({Jobstream(kind, lines), Jobstream(kind, lines)})));
    EXPECT_EQ(r.err, "Loading font files...\nNow printing a...\nFile missing not found\n"
                     "Now printing a...\n");
  }
  // Through a pipe, as a filter.
  const std::string cmd = "cd '" + dir.path() + "' && GLYPHPRINT_PRINTER=- timeout 60 '" +
                          program + "' -laser a 2>err | cat > piped";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Slurp(dir / "piped"), Str(Jobstream(0, lines)));
  EXPECT_EQ(Slurp(dir / "err"), "Loading font files...\nNow printing a...\n");

  Spill(dir / "-", Codetext({{0x0141}}));
  const Ran dash = Exec("-", "-");
  EXPECT_EQ(dash.status, 0);
  EXPECT_EQ(dash.out, "Printer  not yet supported\n");
  const Ran full = Exec("a", "-", "", ">/dev/full");
  EXPECT_EQ(full.status, 1);
  // The job's end flushes the stream and fails; the close tells that output was lost.
  EXPECT_EQ(full.err, "Loading font files...\nNow printing a...\n"
                      "Cannot write to printer -: part of the output was lost\n");
}

// A printer file that is one of the files to print, or a font file of the set, is refused before
// anything is read or written, naming both; through a link, and as standard output appended to,
// too.
TEST_F(Glyphprint, PrinterThatIsAnInputFile) {
  const std::string text = Codetext({{0x0141}});
  Spill(dir / "a", text);
  Spill(dir / "b", text);
  std::filesystem::create_symlink(dir / "a", dir / "link");
  const struct {
    std::string args, printer, stdout, err;
  } cases[] = {
      {"b a", "a", ">out", "Printer a is the file a, which is to be printed\n"},
      {"b a", dir / "link", ">out",
       "Printer " + (dir / "link") + " is the file a, which is to be printed\n"},
      {"-laser link", "a", ">out", "Printer a is the file link, which is to be printed\n"},
      {"b a", "-", ">>a", "Printer - is the file a, which is to be printed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args + " to " + c.printer + " " + c.stdout);
    const Ran r = Exec(c.args, c.printer, "", c.stdout);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Slurp(dir / "a"), text);
  }
  // A font file of the set, here or in GLYPHPRINT_FONTS, as the printer: the stream once went
  // over the font, losing the set, with exit 0.
  const std::string font = Slurp(dir / "qlm1.fnt"), last = Slurp(dir / "qlm21.fnt");
  const struct {
    std::string printer, env, err;
  } fonts[] = {
      {"qlm1.fnt", "", "Printer qlm1.fnt is the font file qlm1.fnt, which is to be loaded\n"},
      {dir / "qlm21.fnt", "GLYPHPRINT_FONTS='" + dir.path() + "'",
       "Printer " + dir / "qlm21.fnt" + " is the font file " + dir / "qlm21.fnt" + ", which is to be loaded\n"},
  };
  for (const auto& c : fonts) {
    SCOPED_TRACE(c.printer);
    const Ran r = Exec("a", c.printer, c.env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_TRUE(Slurp(dir / "qlm1.fnt") == font);
  EXPECT_TRUE(Slurp(dir / "qlm21.fnt") == last);
}

// Printer commands: the shell that runs one gets SIGPIPE and SIGXFSZ at their defaults, one
// killed by a signal is reported as such, and a '|' with no command is an error.
TEST_F(Glyphprint, PrinterCommands) {
  Spill(dir / "a", Codetext({{0x0141}}));
  // SigIgn is the hex mask of the ignored signals; SIGPIPE is signal 13, SIGXFSZ 25.
  Ran r = Exec("a", "|grep SigIgn /proc/self/status > ignored; cat > /dev/null");
  EXPECT_EQ(r.status, 0);
  const std::string line = Slurp(dir / "ignored");
  ASSERT_EQ(line.rfind("SigIgn:\t", 0), 0u) << line;
  EXPECT_EQ(std::stoull(line.substr(8), nullptr, 16) & (1ull << 12 | 1ull << 24), 0u) << line;

  const struct {
    std::string printer, err;
  } cases[] = {
      {"|cat > /dev/null; kill -9 $$", "Printer command cat > /dev/null; kill -9 $$ killed by signal 9\n"},
      {"|cat > /dev/null; exit 4", "Printer command cat > /dev/null; exit 4 ended with status 4\n"},
      {"|", "Cannot open printer |: no command after '|'\n"},
      {"|  ", "Cannot open printer |  : no command after '|'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    r = Exec("a", c.printer);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

// A second run to the same printer file waits for the first to let go of it, without emptying
// it meanwhile, then prints: also when the file was empty as the run opened it and the first
// run wrote to it while the second waited (only the run's own stream is left).
TEST_F(Glyphprint, PrinterFileHeldByAnotherRun) {
  Spill(dir / "a", Codetext({{0x0141}}));
  // Longer than the run's own stream, so that a file left untruncated keeps a tail of it.
  const std::string other = "another run's stream " + std::string(100000, 'x');
  for (const bool writtenwhilewaiting : {false, true}) {
    SCOPED_TRACE(writtenwhilewaiting ? "written while waiting" : "written before");
    Spill(printer, writtenwhilewaiting ? "" : other);
    // Close-on-exec, or the run would inherit the very lock it waits for.
    const int held = open(printer.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::remove((dir / "out").c_str());
    std::thread run([&] {
      const Ran r = Exec("a", printer);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "Loading font files...\nNow printing a...\nWaiting for printer " + printer +
                           "...\n");
    });
    // The waiting run has said so in its (redirected, flushed) console.
    for (int i = 0; i < 600 && Slurp(dir / "out").find("Waiting") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (writtenwhilewaiting) {
      EXPECT_EQ(write(held, other.data(), other.size()), static_cast<ssize_t>(other.size()));
    }
    EXPECT_TRUE(Slurp(printer) == other) << "the waiting run changed the file";
    close(held);
    run.join();
    EXPECT_EQ(Printed(), Str(Jobstream(1, {Line({{1, 0x41, 5}})})));
  }

  // The memory devices are not locked: every run on the machine may write to /dev/null.
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  ASSERT_EQ(flock(null, LOCK_EX), 0);
  const Ran r = Exec("a", "/dev/null");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Loading font files...\nNow printing a...\n");
  close(null);
}

}  // namespace
