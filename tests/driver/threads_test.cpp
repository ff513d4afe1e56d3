// The print job on drawing threads against the same job in turn: the same bytes, messages,
// status and counts, for whole jobs, printers that stop at any point, sources that end on an
// error and jobs stopped part-way.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "driver/printjob.h"
#include "tests/driver/fixture.h"

namespace {

struct Ran {
  int16_t status;
  bool failed;
  int16_t count;
  Bytes printed;
  std::string out, err;
};

bool operator==(const Ran& a, const Ran& b) {
  return a.status == b.status && a.failed == b.failed && a.count == b.count &&
         a.printed == b.printed && a.out == b.out && a.err == b.err;
}

// Lines of random codes: glyphs of every slot (22 and 23 have no font), pinyin, tabs; some
// ask for a new page.
std::vector<Codes> Randomlines(int n, std::mt19937& rng) {
  std::vector<Codes> lines(n);
  for (Codes& l : lines) {
    const int len = static_cast<int>(rng() % 50);
    for (int i = 0; i < len; ++i) {
      const unsigned r = rng();
      if (r % 11 == 0)
        l.push_back(tabcode);
      else if (r % 5 == 0)
        l.push_back(static_cast<uint16_t>(0x8100 | (r >> 8 & 0xFF) | 1));
      else
        l.push_back(static_cast<uint16_t>((r >> 8) % 24 << 8 | ((r >> 16) % 255 + 1)));
    }
  }
  return lines;
}

class Threads : public Loadedfonts {
 protected:
  // The job of lines on kind with threads drawing; the source ends with ending (and, for an
  // error, its report) after the lines. The printer takes limit bytes and refuses the rest;
  // once it has stopafter, the job is stopped.
  Ran Job(int kind, int threads, const std::vector<Codes>& lines, int16_t ending, size_t limit,
          size_t stopafter) {
    std::atomic<int> stop{0};
    Capture printer(limit, false, [&](size_t taken) {
      if (taken >= stopafter) stop = 15;
    });
    Printjob job{&Kindof(static_cast<PrinterKind>(kind)), &fontset, printer.file(), &stop};
    job.threads = threads;
    size_t next = 0;
    Codes buffer;
    auto source = [&](Jobline& line) -> int16_t {
      if (next == lines.size()) {
        if (ending != statuseof) line.report = "File has funny line at EOF";
        return ending;
      }
      buffer = lines[next];
      buffer.push_back(0);
      line.codes = buffer.data();
      line.newpage = next % 17 == 16;
      ++next;
      return statusok;
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Ran r;
    r.status = Printsource(job, source);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    r.failed = job.failed, r.count = job.count, r.printed = printer.received();
    return r;
  }
};

// Each case on kinds 0 and 1, in turn and on each of the thread counts, must print, say and
// end the same.
struct Case {
  int lines;
  int16_t ending;
  size_t limit, stopafter;
};

TEST_F(Threads, SameJobAsInTurn) {
  const uint32_t seed = 20261224;
  std::mt19937 rng(seed);
  const std::vector<Codes> lines = Randomlines(400, rng);
  const Case cases[] = {
      {70, statuseof, SIZE_MAX, SIZE_MAX},   // the whole job
      {0, statuseof, SIZE_MAX, SIZE_MAX},    // no lines
      {70, statuserror, SIZE_MAX, SIZE_MAX}, // the source's report after every line
      {5, statuserror, SIZE_MAX, SIZE_MAX},  // ... before the first slots are full
      {70, statuseof, 0, SIZE_MAX},          // a printer that takes nothing
      {70, statuserror, 3 * 2300 + 777, SIZE_MAX},  // one that stops inside a line
      {70, statuseof, 40 * 2300, SIZE_MAX},
      {70, statuseof, SIZE_MAX, 1},           // stopped at the job's first bytes
      {70, statuserror, SIZE_MAX, 9 * 2300},  // stopped part-way: the line in hand ends
      {70, statuseof, SIZE_MAX, 66 * 2700},   // stopped after the last line
      {70, statuserror, SIZE_MAX, 150000},    // stopped near the end, the source's end read
      // Long enough for full slots and many rounds of the ring.
      {400, statuseof, SIZE_MAX, SIZE_MAX},
      {400, statuserror, 333 * 2300 + 5, SIZE_MAX},
      {400, statuseof, SIZE_MAX, 250 * 2300},
  };
  for (int kind : {0, 1}) {
    for (const Case& c : cases) {
      const std::vector<Codes> some(lines.begin(), lines.begin() + c.lines);
      // linethreadsauto: the job starts in turn and takes threads as it finds they pay.
      for (int threads : {1, 2, 3, 5, 6, linethreadsauto}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", kind " << kind << ", " << c.lines
                                        << " lines, ending " << c.ending << ", printer takes "
                                        << c.limit << ", stop after " << c.stopafter << ", "
                                        << threads << " threads");
        const Ran one = Job(kind, 0, some, c.ending, c.limit, c.stopafter);
        const Ran many = Job(kind, threads, some, c.ending, c.limit, c.stopafter);
        EXPECT_TRUE(one == many) << "in turn: " << one.printed.size() << " bytes, status "
                                 << one.status << ", out\n" << one.out << "err\n" << one.err
                                 << "threaded: " << many.printed.size() << " bytes, status "
                                 << many.status << ", out\n" << many.out << "err\n" << many.err;
      }
    }
  }
}

// On one processor the drawing threads are put aside while they are at work, so the calling
// thread catches up with them: it draws the lines no thread has taken and, after waiting a
// little, the ones a thread took and has not finished, and the job still goes as in turn.
TEST_F(Threads, SameJobWhenTheThreadsFallBehind) {
#ifdef __linux__
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // the job's threads start with it
  std::mt19937 rng(20261225);
  const std::vector<Codes> lines = Randomlines(2000, rng);
  const Case cases[] = {
      {2000, statuseof, SIZE_MAX, SIZE_MAX},
      {2000, statuserror, 1500 * 2300 + 11, SIZE_MAX},
      {2000, statuserror, SIZE_MAX, 1200 * 2300},
  };
  for (int kind : {0, 1})
    for (const Case& c : cases)
      for (int threads : {1, 6, linethreadsauto}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << ", printer takes " << c.limit
                                        << ", stop after " << c.stopafter << ", " << threads
                                        << " threads");
        const Ran one = Job(kind, 0, lines, c.ending, c.limit, c.stopafter);
        const Ran many = Job(kind, threads, lines, c.ending, c.limit, c.stopafter);
        EXPECT_TRUE(one == many) << "in turn: " << one.printed.size() << " bytes, status "
                                 << one.status << "; threaded: " << many.printed.size()
                                 << " bytes, status " << many.status;
      }
  sched_setaffinity(0, sizeof all, &all);
#else
  GTEST_SKIP() << "no processor affinity here";
#endif
}

}  // namespace
