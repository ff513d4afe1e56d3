// Failing printers and failing input files under a whole print job.
//
// The printer streams here are unbuffered cookie streams: every fwrite of the job and the
// back-ends reaches the cookie as one write, so the write that the printer cuts short is the one
// whose result the program sees. (On a fully buffered stream fwrite only copies into the buffer;
// a refusal shows in whichever later write fills it, or at the final flush.)
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "driver/codetext.h"
#include "driver/driver.h"
#include "tests/driver/fixture.h"
#include "tests/driver/program.h"

namespace {

// One write of a job, in the order the job makes them.
struct Write {
  size_t at, n;        // its bytes in the whole job's stream
  int line;            // 0 for the job's framing, else the line it belongs to
  enum { framing, always, checked, laserrow, dotband } kind;
  std::string message;  // for checked writes: the back-end's report when it is cut short
};

// The writes of a job of lines on kind, laid out from the printer command formats; the
// stream's length must come out equal to the job's whole stream.
std::vector<Write> Layout(int kind, int lines) {
  std::vector<Write> w;
  size_t at = 0;
  auto add = [&](size_t n, int line, decltype(Write::kind) k, std::string msg = "") {
    w.push_back({at, n, line, k, std::move(msg)});
    at += n;
  };
  if (kind == 0) add(2, 0, Write::framing);
  add(2, 0, Write::framing);
  for (int line = 1; line <= lines; ++line) {
    if (kind == 0) {
      add(6, line, Write::checked, "printer error 1\n");
      add(5, line, Write::checked, "printer error 2\n");
      add(5, line, Write::checked, "printer error 3\n");
      for (int row = 0; row < 25; ++row) {
        add(6, line, Write::checked, "printer error 4\n");
        add(82, line, Write::laserrow);
      }
      add(4, line, Write::checked, "printer error\n");
    } else {
      add(3, line, Write::always);
      for (int band = 0; band < 4; ++band) {
        add(4, line, Write::checked, "cannot write cntrl to printer\n");
        add(656, line, Write::dotband);
        add(2, line, Write::checked, "cannot write lf to printer\n");
      }
      add(2, line, Write::always);
    }
  }
  if (kind == 0) add(2, 0, Write::framing);
  return w;
}

std::string Refusal(const std::string& text) { return text + ": " + std::strerror(ENOSPC) + "\n"; }

struct Expected {
  Bytes printed;
  std::string out, err;
};

// What the job sends and says when the printer takes take(n) bytes of each n-byte write: a
// back-end whose checked write is cut reports it and drops the rest of its line, except the
// dot back-end's closing string; a write of the back-end that it does not check leaves the
// line to go on. The refused write sets the stream's error flag, so the job ends with that
// line: no later line and no closing bytes are sent, and a cut in the job's own framing ends
// it at once.
Expected Simulate(const std::vector<Write>& writes, const Bytes& full,
                  const std::function<size_t(size_t)>& take) {
  Expected e;
  int dropped = -1, refused = -1;
  for (const Write& w : writes) {
    if (refused >= 0 && w.line != refused) break;
    if (w.line == dropped && w.kind != Write::always) continue;
    const size_t n = take(w.n);
    e.printed.insert(e.printed.end(), full.begin() + w.at, full.begin() + w.at + n);
    if (n == w.n) continue;
    if (w.kind == Write::framing) break;
    refused = w.line;
    if (w.kind == Write::always) continue;
    dropped = w.line;
    if (w.kind == Write::checked) {
      // The laser back-end reports through the system error report, the dot back-end plainly.
      e.err += w.message.rfind("printer error", 0) == 0 ? Refusal(w.message) : w.message;
    } else if (w.kind == Write::dotband) {
      e.err += "can't write to printerbytes sent : " + std::to_string(n) + "\n";
    } else {
      // The row buffer: the row's 82 bytes, then zeros to 128; outside it 0.
      auto at = [&](long i) { return i >= 0 && i < 82 ? unsigned{full[w.at + i]} : 0u; };
      const long len = static_cast<long>(n);
      e.out += "len written = " + std::to_string(n) + "\nbuf[len-1] = " +
               std::to_string(at(len - 1)) + "\nbuf[len] = " + std::to_string(at(len)) +
               "\nbuf[len+1] = " + std::to_string(at(len + 1)) + "\n";
      e.err += Refusal("printer error 5\n");
    }
  }
  return e;
}

// A printer that refuses once: the write that would take it past limit bytes is cut there
// (errno ENOSPC), and every later write is taken whole. damage, if given, runs once the
// printer has taken more than after bytes, in the middle of the job.
class Hiccup {
 public:
  explicit Hiccup(size_t limit, std::function<void()> damage = {}, size_t after = 0)
      : limit_(limit), after_(after), damage_(std::move(damage)) {
    cookie_io_functions_t io{};
    io.write = [](void* c, const char* buf, size_t size) -> ssize_t {
      auto* self = static_cast<Hiccup*>(c);
      if (self->damage_ && self->taken_ > self->after_) std::exchange(self->damage_, nullptr)();
      size_t n = size;
      if (!self->refused_ && self->taken_ + size > self->limit_) {
        n = self->limit_ - self->taken_;
        self->refused_ = true;
        errno = ENOSPC;
      }
      self->taken_ += n;
      self->bytes_.insert(self->bytes_.end(), buf, buf + n);
      return static_cast<ssize_t>(n);
    };
    file_ = fopencookie(this, "wb", io);
    std::setvbuf(file_, nullptr, _IONBF, 0);
  }
  ~Hiccup() { std::fclose(file_); }
  Hiccup(const Hiccup&) = delete;
  Hiccup& operator=(const Hiccup&) = delete;
  FILE* file() const { return file_; }
  const Bytes& bytes() const { return bytes_; }

 private:
  size_t limit_, after_, taken_ = 0;
  bool refused_ = false;
  std::function<void()> damage_;
  Bytes bytes_;
  FILE* file_;
};

// Jobs run with Printfile.
class Faults : public Loadedfonts {
 protected:
  struct Run {
    std::string out, err;
  };
  Run Job(FILE* printer, int kind, const char* name) {
    printerkind = static_cast<PrinterKind>(kind);
    const Printerswap swap(printer);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Printfile(name);
    return Run{testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  }
};

// Two lines with ink, cut at every byte of the job on both kinds: once for good (the printer
// takes nothing more) and once for a single write (the printer takes everything after it).
// Every byte of the sweep below, or with GP_SWEEPSTRIDE=N (the variants of the tests that fix
// the job's threads, tests/driver/CMakeLists.txt) every N-th byte and each byte beside the edge
// of a write, where what is sent and said changes: the whole sweep takes most of a minute, and
// runs whole once.
bool Swept(size_t k, const std::vector<Write>& writes) {
  static const long stride = [] {
    const char* v = std::getenv("GP_SWEEPSTRIDE");
    return v && std::atol(v) > 1 ? std::atol(v) : 1L;
  }();
  if (stride == 1 || k % stride == 0) return true;
  for (const Write& w : writes)
    for (size_t edge : {w.at, w.at + w.n})
      if (k + 1 >= edge && k <= edge + 1) return true;
  return false;
}

TEST_F(Faults, PrinterThatStopsAtEveryByte) {
  Spill("a", Codetext({{0x0141, 0x0242}, {0x8143}}));
  const std::vector<Line> lines = {Line({{1, 0x41, 5}, {2, 0x42, 13}}),
                                   Line({{pinyin, 0x43, 5}})};
  const std::string now = "Now printing a...\n";
  for (int kind : {0, 1}) {
    const Bytes full = Jobstream(kind, lines);
    const std::vector<Write> writes = Layout(kind, 2);
    ASSERT_EQ(writes.back().at + writes.back().n, full.size());
    for (size_t k = 0; k <= full.size(); ++k) {
      if (!Swept(k, writes)) continue;
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", printer takes " << k);
      {
        size_t taken = 0;
        const Expected want = Simulate(writes, full, [&](size_t n) {
          const size_t t = std::min(n, k - taken);
          taken += t;
          return t;
        });
        Capture cap(k);
        const Run r = Job(cap.file(), kind, "a");
        ASSERT_EQ(cap.bytes(), want.printed);
        ASSERT_EQ(Bytes(full.begin(), full.begin() + k), want.printed);
        ASSERT_EQ(r.out, now + want.out);
        ASSERT_EQ(r.err, want.err);
      }
      size_t taken = 0;
      bool refused = false;
      const Expected want = Simulate(writes, full, [&](size_t n) {
        if (refused || taken + n <= k) return taken += n, n;
        refused = true;
        const size_t t = k - taken;
        taken += t;
        return t;
      });
      Hiccup hic(k);
      const Run r = Job(hic.file(), kind, "a");
      ASSERT_EQ(hic.bytes(), want.printed);
      ASSERT_EQ(r.out, now + want.out);
      ASSERT_EQ(r.err, want.err);
    }
  }
}

// Code text files that fail while the job reads them. The printer does the damage once it has
// the job's opening bytes and part of the first line, so the file has been read from.
TEST_F(Faults, InputThatFailsDuringTheJob) {
  const Codes wide = [] {
    Codes c(200, 0x1641);  // slot 22: no font, nothing drawn
    c[0] = 0x0141;
    return c;
  }();
  constexpr size_t lines = 200, linebytes = 2 * 200 + 2;
  const Line ink({{1, 0x41, 5}});
  const std::vector<Line> all(lines, ink);
  // The job reads a regular file ahead a block of codeblocksize bytes at a time: the lines
  // wholly inside the first block are already read when the descriptor breaks.
  const size_t inblock = codeblocksize / linebytes;
  ASSERT_LT(inblock, lines);
  const std::vector<Line> first(all.begin(), all.begin() + inblock);
  const int directory = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);

  const struct {
    std::string what;
    std::function<void()> damage;
    std::vector<Line> printed;
    std::string out;
    bool failed;
  } cases[] = {
      // The open file stays readable to its end.
      {"removed", [] { std::filesystem::remove("long"); }, all, "", false},
      {"read error part-way", [&] { dup2(directory, fileno(codefile)); }, first,
       "File read error\n", true},
      // Cut inside the line after the first block's lines and 6 more, once the first block
      // was read.
      {"truncated part-way", [&] { std::filesystem::resize_file("long", linebytes * (inblock + 6) + 100); },
       std::vector<Line>(inblock + 6, ink), "File has funny line at EOF\n", true},
  };
  for (int kind : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", kind " << kind);
      Spill("long", Codetext(std::vector<Codes>(lines, wide)));
      printfailed = false;
      Hiccup printer(SIZE_MAX, c.damage, kind == 0 ? 4 : 2);
      const Run r = Job(printer.file(), kind, "long");
      EXPECT_EQ(r.out, "Now printing long...\n" + c.out);
      // A form feed before every 30th line (laser) or 23rd (dots).
      std::set<size_t> ff;
      for (size_t n = kind == 0 ? 30 : 23; n <= c.printed.size(); n += kind == 0 ? 30 : 23) ff.insert(n);
      EXPECT_EQ(printer.bytes(), Jobstream(kind, c.printed, ff));
      EXPECT_EQ(printfailed, c.failed);
      EXPECT_EQ(codefile, nullptr);
    }
  }
  close(directory);
}

// A directory opens and fails at its first read, leaving only the job's framing; a file
// removed while an earlier file prints is not found when its turn comes.
TEST_F(Faults, InputThatCannotBeRead) {
  std::filesystem::create_directory("folder");
  Spill("first", Codetext({{0x0141}}));
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    Capture printer;
    printfailed = false;
    const Run r = Job(printer.file(), kind, "folder");
    EXPECT_EQ(r.out, "Now printing folder...\nFile read error\n");
    EXPECT_EQ(printer.bytes(), Jobstream(kind, {}));
    EXPECT_TRUE(printfailed);

    Spill("second", Codetext({{0x0141}}));
    Hiccup remover(SIZE_MAX, [] { std::filesystem::remove("second"); });
    EXPECT_EQ(Job(remover.file(), kind, "first").out, "Now printing first...\n");
    printfailed = false;
    const Run gone = Job(remover.file(), kind, "second");
    EXPECT_EQ(gone.out, "File second not found\n");
    EXPECT_TRUE(printfailed);
    EXPECT_EQ(remover.bytes(), Jobstream(kind, {Line({{1, 0x41, 5}})}));
  }
}

// Root reads any file, so this runs only for other users.
TEST_F(Faults, UnreadableInput) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, who reads a file without permissions";
  Spill("locked", Codetext({{0x0141}}));
  std::filesystem::permissions("locked", std::filesystem::perms::none);
  for (int kind : {0, 1}) {
    Capture printer;
    printfailed = false;
    EXPECT_EQ(Job(printer.file(), kind, "locked").out, "File locked not found\n");
    EXPECT_EQ(printer.bytes(), Bytes());
    EXPECT_TRUE(printfailed);
  }
}

// Each line of text is one of the back-ends' failure reports, or the system's text for errno
// on the line after a laser report; the last is the printer stream's own report at the end.
void Expectreports(const std::string& text, const std::string& printer, int err) {
  const std::string sys = std::string(": ") + std::strerror(err);
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
  }
  ASSERT_GE(lines.size(), 2u) << text;
  const std::string last = lines.back();
  lines.pop_back();
  EXPECT_TRUE(last == "Cannot write to printer " + printer + sys ||
              last == "Cannot write to printer " + printer + ": part of the output was lost")
      << last;
  const std::regex report(
      "printer error [1-5]?|cannot write cntrl to printer|cannot write lf to printer|"
      "can't write to printerbytes sent : [0-9]+");
  for (const std::string& l : lines) EXPECT_TRUE(l == sys || std::regex_match(l, report)) << l;
}

// Lines enough that a job's stream passes the printer stream's 256 KiB buffer, so that its
// writes fail inside the job, not only at the last flush.
constexpr size_t pastbuffer = 300;

// A printer device that takes nothing: every back-end report, the stream's report at the end,
// status 1, and the job still ran to its end.
TEST_F(Program, FullPrinterDevice) {
  Spill(dir / "a", Codetext(std::vector<Codes>(pastbuffer, Codes{0x0141, 0x0242})));
  for (const char* kind : {"-laser", "-pro"}) {
    SCOPED_TRACE(kind);
    const Ran r = Exec(std::string(kind) + " a", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, 40), "Loading font files...\nNow printing a...\n");
    Expectreports(r.err, "/dev/full", ENOSPC);
  }
}

// A printer file past the file size limit (ulimit -f, 512-byte blocks in sh) refuses the
// stream as a full device does: the same reports, with the system's text for EFBIG, and status
// 1; SIGXFSZ does not end the run without a word.
TEST_F(Program, PrinterFilePastTheFileSizeLimit) {
  Spill(dir / "a", Codetext(std::vector<Codes>(pastbuffer, Codes{0x0141, 0x0242})));
  const std::string printer = dir / "job.prn";
  for (const char* kind : {"-laser", "-pro"}) {
    SCOPED_TRACE(kind);
    const std::string cmd = "cd '" + dir.path() + "' && ulimit -f 64 && GLYPHPRINT_PRINTER='" +
                            printer + "' timeout 60 '" + program + "' " + kind + " a 2>err >out";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
    EXPECT_EQ(Slurp(dir / "out").substr(0, 40), "Loading font files...\nNow printing a...\n");
    Expectreports(Slurp(dir / "err"), printer, EFBIG);
    EXPECT_EQ(std::filesystem::file_size(printer), 64u * 512);
  }
}

// A printer command that reads 100 bytes and ends: those 100 bytes arrive as the job sent
// them, the program is not killed by SIGPIPE and does not hang, it reports the broken pipe and
// ends with status 1. The job is larger than a pipe holds, so writes fail whatever the timing.
TEST_F(Program, PrinterCommandThatStopsReading) {
  const std::vector<Codes> codes(pastbuffer, Codes{0x0141, 0x0242});
  Spill(dir / "a", Codetext(codes));
  const std::vector<Line> lines(pastbuffer, Line({{1, 0x41, 5}, {2, 0x42, 13}}));
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    const std::string printer = "|head -c 100 >" + (dir / "spool");
    const Ran r = Exec(kind == 0 ? "-laser a" : "-pro a", printer);
    EXPECT_EQ(r.status, 1);
    const Bytes job = Jobstream(kind, lines);
    EXPECT_EQ(Slurp(dir / "spool"), std::string(job.begin(), job.begin() + 100));
    EXPECT_EQ(r.out.substr(0, 40), "Loading font files...\nNow printing a...\n");
    Expectreports(r.err, printer, EPIPE);
  }
}

// The same with a named pipe as the printer device, whose reader takes 100 bytes and goes.
TEST_F(Program, NamedPipeWhoseReaderGoesAway) {
  Spill(dir / "a", Codetext(std::vector<Codes>(pastbuffer, Codes{0x0141, 0x0242})));
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string reader = "timeout 60 head -c 100 '" + fifo + "' >'" + (dir / "spool") + "' &";
  ASSERT_EQ(std::system(reader.c_str()), 0);
  const Ran r = Exec("-pro a", fifo);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Loading font files...\nNow printing a...\n");
  Expectreports(r.err, fifo, EPIPE);
}

// A printer that refuses for good ends the run after the first line it refused: one report
// from the back-end, the stream's own at the end, status 1, and the next file is not begun.
// (Writing on used to give two reports for every raster row of every line.)
TEST_F(Program, PrinterThatRefusesEndsTheRun) {
  Spill(dir / "a", Codetext(std::vector<Codes>(pastbuffer, Codes{0x0141, 0x0242})));
  const std::string loading = "Loading font files...\nNow printing a...\n";
  for (const std::string printer : {"|false", "|head -c 100 >/dev/null", "/dev/full"}) {
    for (int kind : {0, 1}) {
      SCOPED_TRACE(printer + (kind == 0 ? " laser" : " dots"));
      Ran r = Exec(kind == 0 ? "-laser a a" : "a a", printer);
      EXPECT_EQ(r.status, 1);
      // A command that failed says so last, in place of the stream's report.
      const std::string failed = "Printer command false ended with status 1\n";
      if (printer == "|false" && r.err.size() > failed.size()) {
        EXPECT_EQ(r.err.substr(r.err.size() - failed.size()), failed);
        r.err.replace(r.err.size() - failed.size(), failed.size(),
                      "Cannot write to printer |false: part of the output was lost\n");
      }
      Expectreports(r.err, printer, printer == "/dev/full" ? ENOSPC : EPIPE);
      // One back-end report: a line, and on the laser kind the system's text after it.
      EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), kind == 0 ? 3 : 2) << r.err;
      // A cut laser row tells its four diagnostic lines once.
      if (kind == 0 && r.out.size() > loading.size()) {
        EXPECT_EQ(r.out.substr(0, loading.size() + 12), loading + "len written ");
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6) << r.out;
      } else {
        EXPECT_EQ(r.out, loading);
      }
    }
  }
}

// SIGINT, SIGTERM or SIGHUP while a job is sent: the line being sent is finished, the laser
// kind gets its closing ESC E, and the run ends with 128 + the signal. The printer command
// sends the signal once it has read part of the job, then takes the rest.
TEST_F(Program, SignalsEndTheJobAtALineEnd) {
  const int count = 400;
  Spill(dir / "a", Codetext(std::vector<Codes>(count, Codes{0x0141, 0x0242})));
  const std::vector<Line> all(count, Line({{1, 0x41, 5}, {2, 0x42, 13}}));
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (int kind : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "signal " << signal << ", kind " << kind);
      const std::string printer = "|(head -c 5000; kill -" + std::to_string(signal) +
                                  " $PPID; cat) > " + (dir / "spool");
      const Ran r = Exec(kind == 0 ? "-laser a a" : "a a", printer);
      EXPECT_EQ(r.status, 128 + signal);
      EXPECT_EQ(r.out, "Loading font files...\nNow printing a...\n");
      EXPECT_EQ(r.err, "");
      // Some lines, not all, each whole; the form feeds where the pages end.
      const std::string spool = Slurp(dir / "spool");
      size_t lines = 0;
      std::string want;
      for (; lines < all.size(); ++lines) {
        std::set<size_t> ff;
        for (size_t n = kind == 0 ? 30 : 23; n <= lines; n += kind == 0 ? 30 : 23) ff.insert(n);
        const Bytes job = Jobstream(kind, std::vector<Line>(all.begin(), all.begin() + lines), ff);
        want.assign(job.begin(), job.end());
        if (want.size() >= spool.size()) break;
      }
      EXPECT_GT(lines, 0u);
      EXPECT_LT(lines, all.size());
      EXPECT_EQ(spool, want);
    }
  }
}

}  // namespace
