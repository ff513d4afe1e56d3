// The default sets of the finer printers, as the build makes them: each holds all of GB2312
// level 1 at 10.5 pt, glyphlp finds the one of its printer's resolution with no set named, and
// the line and the page follow the size and the paper (lines a page, columns a line).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fontsrc/charlists.h"
#include "tests/support/toolrun.h"
#include "text/charmap.h"
#include "text/textprint.h"

namespace {

const std::string sets = GP_BUILD_DIR "/fontset";
const std::string tutor = "/usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8";

class Finersets : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(sets + "/300dpi/qlm.map"))
      GTEST_SKIP() << "this build has no sets for the finer printers (fonts-arphic-uming)";
  }
  // glyphlp on in.txt with the build's sets as the installed ones; the pages the preview
  // makes of it.
  int Pages(const std::string& args, const std::string& preview = "") {
    const Ran r = Runshell(dir, "GLYPHPRINT_FONTS='" + sets + "' " + Built("glyphlp") + " " + args +
                                    " -o out.prn in.txt");
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_EQ(r.err, "") << args;
    for (int n = 1; std::filesystem::exists(dir / ("p-" + std::to_string(n) + ".png")); ++n)
      std::filesystem::remove(dir / ("p-" + std::to_string(n) + ".png"));
    const Ran shown = Runtool(dir, "glyphpreview", preview + " --png p out.prn");
    EXPECT_EQ(shown.status, 0) << args << ": " << shown.err;
    int n = 0;
    while (std::filesystem::exists(dir / ("p-" + std::to_string(n + 1) + ".png"))) ++n;
    return n;
  }
  Tempdir dir;
};

TEST_F(Finersets, EachHoldsAllOfGb2312LevelOne) {
  std::vector<char32_t> level1;
  std::string error;
  ASSERT_TRUE(Gb2312(16, 55, level1, error)) << error;
  ASSERT_EQ(level1.size(), 3755u);
  for (const std::string dpi : {"150", "300", "180", "360x180", "120x144"}) {
    SCOPED_TRACE(dpi);
    Charmap map;
    ASSERT_TRUE(Readmap(sets + "/" + dpi + "dpi/qlm.map", map, error)) << error;
    int x = 0, y = 0;
    ASSERT_TRUE(Dpipair(dpi, x, y));
    EXPECT_EQ(map.identity.xdpi, x);
    EXPECT_EQ(map.identity.ydpi, y);
    EXPECT_EQ(map.identity.points10, 105);
    int lacking = 0;
    for (char32_t c : level1) lacking += map.code.count(c) == 0;
    EXPECT_EQ(lacking, 0);
  }
}

// Every finer printer prints the tutor with the set of its resolution, none named, and the
// stream opens as its back-end's.
TEST_F(Finersets, EachPrinterFindsTheSetOfItsResolution) {
  if (!std::filesystem::exists(tutor)) GTEST_SKIP() << tutor << " missing: install vim-runtime";
  std::filesystem::copy_file(tutor, dir / "in.txt");
  const struct {
    std::string args, opening;
  } cases[] = {
      {"-P laser --resolution 300", "\x1B" "E\x1B&l2A\r\n\x1B*t300R"},
      {"-P laser --resolution 150", "\x1B" "E\x1B&l2A\r\n\x1B*t150R"},
      {"-P dots24", "\x1B@\r\n\x1B" "3\x18\x1B*\x27"},
      {"-P dots24 --resolution 360x180", "\x1B@\r\n\x1B" "3\x18\x1B*\x28"},
      {"-P epson --resolution 120x144", "\r\n\x1BL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_GE(Pages(c.args), 15);
    EXPECT_EQ(Slurp(dir / "out.prn").rfind(c.opening, 0), 0u);
  }
}

// A set sized in points is set solid: its line is its glyphs' rows and one above and below
// them, and a page holds as many lines as the sheet less 1/2 in at the top and the bottom (1/6
// in less on the first page, for the CR LF before the first line); 80 columns of ASCII fit a
// line, so 80-column lines are not wrapped. One line more than two pages hold starts a third,
// and a larger size holds fewer lines.
TEST_F(Finersets, LinesAPageAndColumnsFollowTheSizeAndPaper) {
  const std::string line = Times(8, "0123456789") + "\n";
  const struct {
    std::string args, set, preview;
    int ydpi, length;  // the sheet's length in 1/720 in
  } cases[] = {
      {"-P laser --resolution 300", "300dpi", "", 300, 7920},
      {"-P laser --resolution 300 --paper a4", "300dpi", "", 300, 8419},
      {"-P dots24", "180dpi", "", 180, 7920},
      {"-P dots24 --paper a4", "180dpi", "--paper a4", 180, 8419},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::string error;
    Textset* set = Newtextset(sets + "/" + c.set, error);
    ASSERT_NE(set, nullptr) << error;
    int above = 0, below = 0;
    for (int k = 0; k < setsize; ++k) {
      above = std::max<int>(above, Fontat(set->fonts, k)->ascent);
      below = std::max(below, Fontat(set->fonts, k)->height - Fontat(set->fonts, k)->ascent);
    }
    Freetextset(set);
    const int rows = above + below + 2;
    const int lines = (c.length - 840) * c.ydpi / 720 / rows + (c.length - 720) * c.ydpi / 720 / rows;
    Spill(dir / "in.txt", Times(lines, line));
    EXPECT_EQ(Pages(c.args, c.preview), 2);
    Spill(dir / "in.txt", Times(lines + 1, line));
    EXPECT_EQ(Pages(c.args, c.preview), 3);
    Spill(dir / "in.txt", Times(lines, line));
    EXPECT_GT(Pages(c.args + " --size 14pt", c.preview), 2);
  }
}

}  // namespace
