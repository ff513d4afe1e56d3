// The tree's floors and the build's links, read from the code itself: every include points
// down a floor (or into its own folder), every header a target includes is its own or one of a
// library it links, and every header of a floor belongs to a library's file set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path root = GP_SOURCE_DIR;

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, by);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// Folder -> floor, from the build's own list (the folders of one floor share it).
std::map<std::string, int> Floors() {
  std::map<std::string, int> floors;
  const std::vector<std::string> list = Split(GP_FLOORS, '|');
  for (size_t k = 0; k < list.size(); ++k)
    for (const std::string& folder : Split(list[k], ' ')) floors[folder] = static_cast<int>(k);
  return floors;
}

// The quoted includes of a file, with their line numbers.
std::vector<std::pair<int, std::string>> Includes(const fs::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::pair<int, std::string>> found;
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    std::smatch m;
    if (std::regex_search(line, m, include)) found.emplace_back(n, m[1]);
  }
  return found;
}

std::string Folder(const std::string& relative) {
  const size_t slash = relative.find('/');
  return slash == std::string::npos ? "" : relative.substr(0, slash);
}

std::string Relative(const fs::path& p) { return fs::relative(p, root).generic_string(); }

bool Source(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

struct Target {
  std::string name;
  std::vector<std::string> files;  // relative to the source root where they lie in it
  std::set<std::string> reach;     // the headers of the libraries it links
};

std::vector<Target> Targets() {
  std::vector<Target> targets;
  std::ifstream in(GP_LAYOUT);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream cut(line);
    for (std::string field; std::getline(cut, field, '\t');) fields.push_back(field);
    fields.resize(3);
    Target t{fields[0], {}, {}};
    for (const std::string& f : Split(fields[1], '|'))
      if (f.rfind(root.string() + "/", 0) == 0) t.files.push_back(Relative(f));
    for (const std::string& h : Split(fields[2], '|')) t.reach.insert(Relative(h));
    targets.push_back(t);
  }
  return targets;
}

TEST(Layout, EveryIncludePointsDownAFloor) {
  const std::map<std::string, int> floors = Floors();
  ASSERT_GT(floors.size(), 10u);
  int files = 0;
  for (const auto& [folder, floor] : floors) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
      if (!e.is_regular_file() || !Source(e.path())) continue;
      ++files;
      for (const auto& [line, path] : Includes(e.path())) {
        const auto to = floors.find(Folder(path));
        if (to == floors.end() || to->first == folder) continue;
        EXPECT_LT(to->second, floor) << Relative(e.path()) << ":" << line << " includes " << path
                                     << ", on the floor of " << to->first << " or above";
      }
    }
  }
  EXPECT_GT(files, 100);
}

TEST(Layout, ATargetLinksTheLibraryOfEveryHeaderItIncludes) {
  const std::vector<Target> targets = Targets();
  ASSERT_GT(targets.size(), 20u);
  for (const Target& t : targets) {
    const std::set<std::string> own(t.files.begin(), t.files.end());
    for (const std::string& file : t.files) {
      // A test, a fuzz target or a benchmark may use the fixtures of any test folder.
      const std::string from = Folder(file);
      const bool testing = from == "tests" || from == "fuzz" || from == "bench";
      for (const auto& [line, path] : Includes(root / file)) {
        if (!fs::exists(root / path) || own.count(path) || t.reach.count(path)) continue;
        if (testing && (Folder(path) == "tests" || Folder(path) == "fuzz")) continue;
        ADD_FAILURE() << t.name << ": " << file << ":" << line << " includes " << path
                      << ", a header of no library it links";
      }
    }
  }
}

// The file sets are the list of headers (the installed ones among them): none is left out.
TEST(Layout, EveryHeaderOfAFloorIsInALibrarysFileSet) {
  std::set<std::string> declared;
  for (const Target& t : Targets())
    for (const std::string& f : t.files) declared.insert(f);
  for (const auto& [folder, floor] : Floors())
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder))
      if (e.is_regular_file() && e.path().extension() == ".h")
        EXPECT_TRUE(declared.count(Relative(e.path()))) << Relative(e.path()) << " is in no file set";
}

}  // namespace
