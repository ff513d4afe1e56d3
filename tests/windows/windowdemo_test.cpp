// The window demo's command line: --help, --version and usage errors write no file at all;
// a run writes exactly the screenshot it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/toolrun.h"
#include "version.h"

namespace {

std::set<std::string> Files(const Tempdir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.insert(e.path().filename().string());
  return names;
}

struct Case {
  std::string args;
  int status;
  std::string out, err;  // the start of each
  std::set<std::string> files;
};

TEST(Windowdemo, CommandLine) {
  const std::string usage = "usage: windowdemo [-c] file.png\n";
  const Case cases[] = {
      {"--help", 0, usage, "", {}},
      {"-c --help", 0, usage, "", {}},
      {"--version", 0, std::string("windowdemo ") + glyphprint_version + "\n", "", {}},
      {"-c", 2, "", usage, {}},
      {"", 2, "", usage, {}},
      {"a.png b.png", 2, "", usage, {}},
      {"-x a.png", 2, "", "windowdemo: unknown option -x\n" + usage, {}},
      {"a.png", 0, "", "", {"a.png"}},
      {"-c -- -c", 0, "", "", {"-c"}},
  };
  for (const Case& c : cases) {
    Tempdir dir;
    const Ran r = Runtool(dir, "examples/windowdemo", c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.args;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_EQ(Files(dir), c.files) << c.args;
    for (const std::string& f : c.files) EXPECT_EQ(Slurp(dir / f).substr(1, 3), "PNG") << c.args;
  }
}

}  // namespace
