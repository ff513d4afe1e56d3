// The built program with one allocation failing, every one of them in turn: each run either
// goes exactly as it does with all its memory, or says what failed and ends with a failing
// status; it never crashes, hangs or ends with status 0 after losing something, and never
// loses a console line.
#include <gtest/gtest.h>

#include <string>

#include "tests/driver/program.h"

namespace {

const std::string shim = GP_FAILALLOC;

class Memory : public Program {};

// Each line of text ends with its line end.
bool Wholelines(const std::string& text) { return text.empty() || text.back() == '\n'; }

TEST_F(Memory, EveryAllocationFailing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build's program cannot take an LD_PRELOAD allocator; the plain "
                  "build runs this sweep";
#endif
  Spill(dir / "a", Codetext({{0x0141, 0x8009, 0x8141}, {0x0242}}));
  Spill(dir / "b", Codetext({{0x0143}}));
  const std::string preload = "LD_PRELOAD='" + shim + "' GP_ALLOCCOUNT='" + (dir / "count") + "'";
  for (const std::string kind : {"-laser", "-pro"}) {
    SCOPED_TRACE(kind);
    const std::string args = kind + " a b";
    const Ran whole = Exec(args, dir / "printer", preload + " GP_FAILALLOC=0");
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string printed = Slurp(dir / "printer");
    const long calls = std::stol(Slurp(dir / "count"));
    ASSERT_GT(calls, 23);  // a font each at least
    int failures = 0;
    for (long n = 1; n <= calls; ++n) {
      SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << calls);
      std::filesystem::remove(dir / "printer");
      const Ran r = Exec(args, dir / "printer", preload + " GP_FAILALLOC=" + std::to_string(n));
      ASSERT_TRUE(Wholelines(r.out) && Wholelines(r.err)) << r.out << r.err;
      if (r.status == 0) {
        // A failure the C library got round (a stream left unbuffered) changes nothing.
        ASSERT_EQ(r.out, whole.out);
        ASSERT_EQ(r.err, whole.err);
        ASSERT_EQ(Slurp(dir / "printer"), printed);
        continue;
      }
      ++failures;
      ASSERT_TRUE(r.status == 1 || r.status == 255) << r.status << "\n" << r.out << r.err;
      // The message is on standard error, or for a code text file that cannot be opened on
      // standard output ("File a not found", whatever the reason).
      ASSERT_TRUE(r.err != "" || r.out != whole.out) << r.out;
      ASSERT_EQ(r.out.rfind("Loading font files...\n", 0), 0u) << r.out << r.err;
    }
    EXPECT_GT(failures, 23);
  }
}

}  // namespace
