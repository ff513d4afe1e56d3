// Loading a set's 23 font files, made here with Writefont: a file that is missing, no regular
// file (a FIFO would block the open for ever), no font or damaged is named and nothing loads.
#include "text/fontset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "fonts/exits.h"
#include "fonts/font.h"
#include "tests/support/tempdir.h"

namespace {

TEST(Fontset, LoadsOnlyWholeRegularFontFiles) {
  Tempdir dir;
  for (int k = 0; k < setsize; ++k) {
    Font* f = Newfont(8, 16, 255);
    ASSERT_EQ(Writefont(*f, (dir / Fontfile(k)).c_str()), 1);
    Freefont(f);
  }
  FontSet set{};
  std::string error;
  ASSERT_TRUE(Loadset(dir.path(), set, error)) << error;
  EXPECT_TRUE(set.pinyin && set.table[0] && set.table[21]);
  Freeset(set);

  const std::string path = dir / "qlm5.fnt", whole = Slurp(path);
  const struct {
    const char* what;
    std::function<void()> make;
    std::string error;
  } cases[] = {
      {"missing", [] {}, ": cannot open the font: No such file or directory"},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       ": cannot open the font: not a regular file"},
      {"a directory", [&] { std::filesystem::create_directory(path); },
       ": cannot open the font: not a regular file"},
      {"cut short", [&] { Spill(path, whole.substr(0, whole.size() / 2)); },
       ": a damaged font file"},
      {"no font", [&] { Spill(path, std::string(64, '\xFF')); }, ": not a font file"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(path);
    c.make();
    FontSet none{};
    EXPECT_FALSE(Loadset(dir.path(), none, error)) << c.what;
    EXPECT_EQ(error, path + c.error) << c.what;
    EXPECT_TRUE(!none.pinyin && !none.table[0]) << c.what;
  }
}

}  // namespace
