// Linked into every test program that runs again on each vector level (graphics, dots, the
// print job): says in the test log which level the run took on this machine, and fails when
// GLYPHPRINT_PORTABLE asked for a level the machine has but the run took another, so that a
// variant can never test the default paths while named for another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/cpu.h"

namespace {

TEST(Vectorlevel, TheOneAskedFor) {
  const char* asked = std::getenv("GLYPHPRINT_PORTABLE");
  int want = levelportable;
  if (!asked || !*asked || !std::strcmp(asked, "avx512"))
    want = levelavx512;
  else if (!std::strcmp(asked, "avx2"))
    want = levelavx2;
  const int level = Vectorlevel();
  std::printf("vector level: %s (GLYPHPRINT_PORTABLE %s%s%s); this machine: %s, features: %s; "
              "band columns: %s\n",
              Levelname(level), asked ? "\"" : "unset", asked ? asked : "", asked ? "\"" : "",
              Levelname(Machinelevel()), Machinefeatures(),
              Hasgfni() ? "gfni" : Hasavx2() ? "avx2" : "portable");
  RecordProperty("vectorlevel", Levelname(level));
  if (want > Machinelevel())
    GTEST_SKIP() << "this machine has no " << Levelname(want) << ": the tests ran on "
                 << Levelname(level);
  EXPECT_EQ(level, want);
}

}  // namespace
