// Each program's manual page names exactly the options its --help names, and --help and
// --version besides. The options are the words that begin with '-' and a letter in --help
// (after a blank, '[', '(', '|' or ','), and on the page the first word of each line that
// begins with a bold '-', as the page's option list names them ("*--width* _N_" names
// --width, "*-*_PRINTER_" -PRINTER).
//
// Every installed program has a page, man/NAME.1.scd, and its owner keeps the page in step
// when the program's options change; a setting read from the environment is listed on a page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/toolrun.h"

namespace {

std::set<std::string> Matches(const std::string& text, const std::regex& pattern, int group) {
  std::set<std::string> found;
  for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m)
    found.insert((*m)[group].str());
  return found;
}

std::set<std::string> Helpoptions(const std::string& program, int& status) {
  Tempdir dir;
  const Ran r = Runtool(dir, program, "--help");
  status = r.status;
  static const std::regex option(R"((^|[\s\[(|,])(--?[A-Za-z][A-Za-z0-9-]*))");
  std::set<std::string> names = Matches(r.out, option, 2);
  names.insert({"--help", "--version"});
  return names;
}

std::set<std::string> Pageoptions(const std::string& page) {
  std::ifstream in(GP_SOURCE_DIR "/man/" + page + ".scd");
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("*-", 0) != 0) continue;
    std::erase_if(line, [](char c) { return c == '*' || c == '_'; });
    names.insert(line.substr(0, line.find(' ')));
  }
  return names;
}

TEST(Manpages, NameEveryOptionOfTheirProgram) {
  std::istringstream programs(GP_PROGRAMS);
  for (std::string program; programs >> program;) {
    if (!std::ifstream(GP_SOURCE_DIR "/man/" + program + ".1.scd")) {
      ADD_FAILURE() << program << " has no manual page: write man/" << program << ".1.scd";
      continue;
    }
    int status;
    const std::set<std::string> help = Helpoptions(program, status);
    EXPECT_EQ(status, 0) << program << " --help";
    EXPECT_EQ(Pageoptions(program + ".1"), help)
        << "man/" << program << ".1.scd against " << program << " --help";
  }
}

std::string Slurpall(const std::filesystem::path& dir, const std::set<std::string>& extensions) {
  std::string text;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (extensions.count(e.path().extension().string())) text += Slurp(e.path().string());
  return text;
}

// Every setting the programs read from the environment, getenv("GLYPHPRINT_..."), is on the
// ENVIRONMENT list of a manual page.
TEST(Manpages, NameEverySettingOfTheEnvironment) {
  std::string code;
  for (const char* folder : {"display", "fonts", "graphics", "windows", "printers", "driver",
                             "text", "fontsrc", "preview", "tools", "app"})
    if (std::filesystem::exists(GP_SOURCE_DIR "/" + std::string(folder)))
      code += Slurpall(GP_SOURCE_DIR "/" + std::string(folder), {".cpp", ".h"});
  static const std::regex read(R"re(getenv\("(GLYPHPRINT_[A-Z0-9_]+)"\))re");
  const std::set<std::string> settings = Matches(code, read, 1);
  ASSERT_FALSE(settings.empty());
  const std::string pages = Slurpall(GP_SOURCE_DIR "/man", {".scd"});
  for (const std::string& setting : settings)
    EXPECT_NE(pages.find("\n*" + setting + "*\n"), std::string::npos)
        << setting << " is read but on no manual page's ENVIRONMENT list";
}

}  // namespace
