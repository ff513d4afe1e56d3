// What every program does alike, one table of program x case: --version and --help answer on
// standard output and say nothing else, and an answer that cannot be written is a failure
// named in the program's own words.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/toolrun.h"
#include "version.h"

namespace {

const char* const programs[] = {"glyphprint", "glyphfont", "glyphcode", "glyphlp", "glyphpreview"};

TEST(Programs, AnswerHelpAndVersion) {
  Tempdir dir;
  for (const std::string program : programs) {
    SCOPED_TRACE(program);
    const Ran version = Runtool(dir, program, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program + " " + glyphprint_version + "\n");
    EXPECT_EQ(version.err, "");
    const Ran help = Runtool(dir, program, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // The usage, its first line naming the program, and the two words every program takes.
    const std::string first = help.out.substr(0, help.out.find('\n'));
    EXPECT_NE(first.find(program), std::string::npos) << first;
    for (const char* word : {"--help", "--version"})
      EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
}

TEST(Programs, AnAnswerThatCannotBeWrittenFails) {
  Tempdir dir;
  for (const std::string program : programs) {
    for (const char* word : {"--help", "--version"}) {
      SCOPED_TRACE(program + " " + word);
      const Ran r = Runtool(dir, program, std::string(word) + " >/dev/full");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, program + ": cannot write standard output: No space left on device\n");
    }
  }
}

}  // namespace
