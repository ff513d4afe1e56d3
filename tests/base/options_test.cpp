#include "base/options.h"

#include <gtest/gtest.h>

namespace {

struct Got {
  long width = -1;
  bool quiet = false;
  std::string out;
};

std::vector<Option> Table(Got& g) {
  return {
      {"--width", "N", "columns", [&](const char* v) { return Takenumber(v, 1, 650, g.width); }},
      {"--quiet", nullptr, "say less", [&](const char*) { g.quiet = true; return std::string(); }},
      {"-o", "FILE", "output", [&](const char* v) { g.out = v; return std::string(); }},
  };
}

struct Case {
  std::vector<std::string> words;
  Parsed parsed;
  std::string error;
  std::vector<std::string> operands;
};

TEST(Options, Table) {
  const Case cases[] = {
      {{"a", "--width", "600", "b"}, Parsed::run, "", {"a", "b"}},
      {{"--width=600", "-"}, Parsed::run, "", {"-"}},
      {{"-o", "-", "x"}, Parsed::run, "", {"x"}},
      {{"--", "--width", "-o"}, Parsed::run, "", {"--width", "-o"}},
      {{"--quiet", "--help", "--bogus"}, Parsed::help, "", {}},
      {{"--version"}, Parsed::version, "", {}},
      {{"--bogus"}, Parsed::error, "unknown option --bogus", {}},
      {{"--width"}, Parsed::error, "--width needs a value (N)", {}},
      {{"--width", "5x"}, Parsed::error, "--width: '5x' is not a whole number", {}},
      {{"--width", ""}, Parsed::error, "--width: '' is not a whole number", {}},
      {{"--width", "0"}, Parsed::error, "--width: must be from 1 to 650, not 0", {}},
      {{"--width", "99999999999999999999"}, Parsed::error,
       "--width: '99999999999999999999' is not a whole number", {}},
      {{"--quiet=yes"}, Parsed::error, "--quiet takes no value", {}},
  };
  for (const Case& c : cases) {
    Got g;
    const auto table = Table(g);
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (const std::string& w : c.words) argv.push_back(const_cast<char*>(w.c_str()));
    std::vector<std::string> operands;
    std::string error;
    const Parsed p = Parseoptions(table, static_cast<int>(argv.size()), argv.data(), 1, operands,
                                  error);
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(p, c.parsed);
    EXPECT_EQ(error, c.error);
    if (p == Parsed::run) {
      EXPECT_EQ(operands, c.operands);
    }
  }
}

TEST(Options, ValuesReachTheRecord) {
  Got g;
  const auto table = Table(g);
  const char* words[] = {"prog", "--width", "600", "--quiet", "-o", "out.prn"};
  std::vector<std::string> operands;
  std::string error;
  ASSERT_EQ(Parseoptions(table, 6, const_cast<char**>(words), 1, operands, error), Parsed::run);
  EXPECT_EQ(g.width, 600);
  EXPECT_TRUE(g.quiet);
  EXPECT_EQ(g.out, "out.prn");
}

TEST(Options, HelpLinesAreAligned) {
  Got g;
  EXPECT_EQ(Optionhelp(Table(g)),
            "  --width N  columns\n"
            "  --quiet    say less\n"
            "  -o FILE    output\n"
            "  --help     this text\n"
            "  --version  the program's version\n");
}

}  // namespace
