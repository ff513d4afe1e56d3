// The built glyphpreview program: files it writes, its messages and exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/source.h"
#include "tests/support/streams.h"
#include "tests/support/tempdir.h"

namespace {

// GP_BUILD_DIR has to be a string literal, since it is joined to the name at compile time, and an
// absolute path, since Run changes directory before it starts the program.
const std::string program = GP_BUILD_DIR "/glyphpreview";

// How a run ended: the exit status, or -1 if the shell itself did not exit normally, and all that
// was written to standard error. Standard output is not kept here; a test that needs it redirects
// it in the arguments.
struct Result {
  int status;
  std::string err;
};

// Each test gets a new fixture object and so its own directory: pages counted by Pngs cannot come
// from another test, but runs within one test do share their files.
class Glyphpreview : public testing::Test {
 protected:
  // Runs the program in the directory with args (shell words).
  Result Run(const std::string& args) {
    // A shell takes the line, so args may hold redirections such as "< job.prn", and their
    // relative names are resolved in the directory after the cd. The 2> comes last and catches
    // only the program's messages, not a failing cd.
    const std::string cmd =
        "cd '" + dir.path() + "' && '" + program + "' " + args + " 2>'" + (dir / "err") + "'";
    const int raw = std::system(cmd.c_str());
    Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "err")};
    // Taken away so that the directory holds no file of Run's own when a test looks at what is
    // there.
    std::filesystem::remove(dir / "err");
    return r;
  }
  bool Has(const std::string& name) { return std::filesystem::exists(dir / name); }
  // How many of prefix-1.png, prefix-2.png ... there are in a row.
  int Pngs(const std::string& prefix) {
    // Counting stops at the first gap: pages 1 and 3 without 2 give 1, and no page 1 gives 0.
    int n = 0;
    while (Has(prefix + "-" + std::to_string(n + 1) + ".png")) ++n;
    return n;
  }
  // The iterator pair carries the length, so zero bytes in a stream are kept and {} makes an empty
  // file.
  void Write(const std::string& name, const Bytes& b) { Spill(dir / name, {b.begin(), b.end()}); }

  Tempdir dir;
  const Source src{656, 25, 3};
};

// A laser job between two resets, with the same 650 by 25 piece of src drawn for each line.
Bytes Laserjob(const Source& src, int lines) {
  Bytes b;
  // The literal is split because \x1BE would be read as one hex escape. These four bytes put the
  // first line at offset 4, which the offsets in the expected messages depend on.
  Append(b, "\x1B" "E\r\n");
  for (int i = 0; i < lines; ++i) {
    // Only the second line has a form feed before it, so 1 line makes one page and 2 or more make
    // two.
    if (i == 1) Append(b, "\f");
    const Bytes line = Laserline(src.In({0, 0, 650, 25}), 650, 25);
    b.insert(b.end(), line.begin(), line.end());
  }
  Append(b, "\x1B" "E");
  return b;
}

TEST_F(Glyphpreview, LaserStreamToPngPages) {
  Write("job.prn", Laserjob(src, 2));
  const Result r = Run("job.prn");
  EXPECT_EQ(r.status, 0);
  // Both pages hold the same line, yet the warning is expected once, with the offset of the first.
  EXPECT_EQ(r.err, "glyphpreview: warning: offset 20: ESC * b W: ink past the printable width is cut\n");
  EXPECT_EQ(Pngs("job"), 2);
}

TEST_F(Glyphpreview, DotStreamFromStandardInputToPngAndPdf) {
  Bytes b;
  Append(b, "\r\n");
  const Bytes line = Dotline(src.In({0, 0, 650, 25}), 650, 25);
  b.insert(b.end(), line.begin(), line.end());
  Append(b, "\f");
  b.insert(b.end(), line.begin(), line.end());
  Write("dots.prn", b);
  // The program does not make the directory of an output; a missing one is an error, as Failures
  // shows with nosuch/p.
  std::filesystem::create_directory(dir / "out");
  const Result r = Run("--png out/p --pdf out/p.pdf < dots.prn");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Pngs("out/p"), 2);
  const std::string pdf = Slurp(dir / "out/p.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

// Offsets count from 0 at the start of the stream: in bad.prn the CR LF takes 0 and 1, so the
// command is reported at 2. Where a run fails midway, the page begun or finished before the error
// is still written, as text-1.png and m-1.png show.
TEST_F(Glyphpreview, Failures) {
  Write("job.prn", Laserjob(src, 2));
  Write("empty.prn", {});
  Write("blank.prn", {0x1B, 'E', '\r', '\n', 0x1B, 'E'});
  Write("bad.prn", {'\r', '\n', 0x1B, '*', 'b', '9', '9', '9', '9', '9', 'W'});
  Write("text.prn", {'\r', '\n', 'h', 'i', 0x01});
  struct Case {
    std::string args;
    int status;
    std::string err;
    std::string written;  // a file the run leaves, or ""
  } cases[] = {
      {"--kind dots job.prn", 1, "glyphpreview: offset 0: ESC E: unknown command\n", ""},
      {"bad.prn", 1, "glyphpreview: offset 2: ESC * b: value 99999 exceeds 32767\n", ""},
      {"empty.prn", 1, "glyphpreview: offset 0: the stream is empty\n", ""},
      {"text.prn", 1,
       "glyphpreview: no printer command in the stream tells its kind; name the kind with "
       "--kind laser or --kind dots\n", ""},
      {"--kind laser text.prn", 1, "glyphpreview: offset 4: stray byte 0x01 outside a command\n",
       "text-1.png"},
      {"--pdf blank.pdf blank.prn", 1, "glyphpreview: the stream puts nothing on paper\n", ""},
      {"--max-pages 1 --png m job.prn", 1,
       "glyphpreview: warning: offset 20: ESC * b W: ink past the printable width is cut\n"
       "glyphpreview: offset 4445: past the page limit of 1\n", "m-1.png"},
      {"nosuch.prn", 1, "glyphpreview: cannot open nosuch.prn: No such file or directory\n", ""},
      {"--png nosuch/p job.prn", 1,
       "glyphpreview: warning: offset 20: ESC * b W: ink past the printable width is cut\n"
       "glyphpreview: cannot write nosuch/p-1.png: No such file or directory\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(Has("blank.pdf"));
    // An empty name skips the check; it does not assert that the run left no file.
    if (!c.written.empty()) {
      EXPECT_TRUE(Has(c.written));
    }
  }
}

// A file size limit (ulimit -f, in 512-byte blocks in sh) makes the PNG or PDF write fail,
// which is reported naming the file, as a full disk is; SIGXFSZ does not end the run without a
// word, nor leave part of a page.
TEST_F(Glyphpreview, OutputPastTheFileSizeLimit) {
  Write("job.prn", Laserjob(src, 2));
  const struct {
    std::string args, file;
  } cases[] = {{"--png p job.prn", "p-1.png"}, {"--pdf p.pdf job.prn", "p.pdf"}};
  for (const auto& c : cases) {
    const std::string cmd = "cd '" + dir.path() + "' && ulimit -f 1 && '" + program + "' " +
                            c.args + " 2>'" + (dir / "err") + "'";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << c.args << ": " << raw;
    const std::string err = Slurp(dir / "err");
    EXPECT_NE(err.find("glyphpreview: cannot write " + c.file + ": File too large\n"),
              std::string::npos) << c.args << ": " << err;
    EXPECT_FALSE(Has(c.file)) << c.args;
  }
}

// Memory running out (ulimit -v) while an endless stream is read up to the 1 GiB cap: one line
// saying so and status 1 (once an uncaught std::bad_alloc, the runtime's message and an abort
// with a core), and no page written.
TEST_F(Glyphpreview, MemoryRunningOutIsSaid) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build's programs reserve more address space than the limit";
#endif
  const std::string cmd = "cd '" + dir.path() + "' && ulimit -v 300000 && '" + program +
                          "' --png p /dev/zero 2>'" + (dir / "err") + "'";
  const int raw = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
  EXPECT_EQ(Slurp(dir / "err"), "glyphpreview: out of memory\n");
  EXPECT_FALSE(Has("p-1.png"));
}

// "-" is standard input, and "-" as an output is standard output: the PNG or PDF bytes arrive
// there and no file named "-" (or "--1.png") is made.
TEST_F(Glyphpreview, DashIsStandardInputAndOutput) {
  Write("job.prn", Laserjob(src, 1));
  struct Case {
    std::string args;
    std::string magic;  // how standard output begins
  } cases[] = {
      {"--png - - < job.prn", "\x89PNG"},
      {"--pdf - - < job.prn", "%PDF-"},
      {"--png=- --pdf=- < job.prn", "\x89PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args + " >out");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(dir / "out").substr(0, c.magic.size()), c.magic);
    EXPECT_FALSE(Has("-"));
    // The name that "-" would give if it were taken as a prefix, with "-1.png" added.
    EXPECT_FALSE(Has("--1.png"));
  }
  // Without an output option the sheets of standard input are page-1.png ...
  const Result r = Run("- < job.prn");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Pngs("page"), 1);
}

// An output that is the stream would destroy it, after it was read or while it is read.
TEST_F(Glyphpreview, RefusesAnOutputThatIsTheStream) {
  const Bytes job = Laserjob(src, 1);
  const std::string bytes(job.begin(), job.end());
  struct Case {
    std::string stream, args, message;
  } cases[] = {
      {"x.prn", "--pdf x.prn x.prn", "the output x.prn is also the stream x.prn"},
      {"x-1.png", "--png x x-1.png", "the output x-1.png is also the stream x-1.png"},
      {"x.prn", "--png - x.prn >> x.prn", "the output standard output is also the stream x.prn"},
      {"x.prn", "--pdf - - < x.prn >> x.prn", "the output standard output is also the stream -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Written anew for each case, so that damage done in one cannot carry over to the next.
    Spill(dir / c.stream, bytes);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 1);
    // A page named by a prefix is known to be the stream only once it is drawn, after the
    // stream's own warnings.
    EXPECT_THAT(r.err, testing::EndsWith("glyphpreview: " + c.message + "; name another output\n"));
    EXPECT_EQ(Slurp(dir / c.stream), bytes);
  }
}

// What goes to standard output must arrive: a full device is an error, not exit 0.
TEST_F(Glyphpreview, StandardOutputThatFails) {
  Write("job.prn", Laserjob(src, 1));
  struct Case {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"--png - job.prn", 1,
       "libpng error: Write Error\n"
       "glyphpreview: warning: offset 20: ESC * b W: ink past the printable width is cut\n"
       "glyphpreview: cannot write -: No space left on device\n"},
      {"--pdf - job.prn", 1,
       "glyphpreview: warning: offset 20: ESC * b W: ink past the printable width is cut\n"
       "glyphpreview: cannot write -: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args + " >/dev/full");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(Glyphpreview, Help) {
  const Result help = Run("--help >out");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  const std::string usage = Slurp(dir / "out");
  EXPECT_EQ(usage.rfind("usage: glyphpreview", 0), 0u) << usage;
  for (const char* option : {"--kind", "--png", "--pdf", "--max-pages"})
    EXPECT_NE(usage.find(std::string("\n  ") + option + " "), std::string::npos) << option;
}

TEST_F(Glyphpreview, UsageErrors) {
  for (const char* args : {"--kind paper x", "--max-pages 0 x", "--pdf", "--frobnicate x", "a b"}) {
    SCOPED_TRACE(args);
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: glyphpreview"), std::string::npos) << r.err;
  }
  // An empty output name (an unset shell variable) once wrote nothing with --pdf '', or the
  // default pages with --png '', and exited 0.
  Write("job.prn", Laserjob(src, 1));
  const struct {
    std::string args, err;
  } empty[] = {{"--pdf '' job.prn", "glyphpreview: --pdf: is a file name, or - for standard output\n"},
               {"--png '' job.prn", "glyphpreview: --png: is a file name prefix, or - for standard output\n"}};
  for (const auto& c : empty) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(Pngs("job"), 0);
  }
}

}  // namespace
