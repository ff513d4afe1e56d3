// The default sets of the finer printers, as the build makes them: each holds all of GB2312
// level 1 at 10.5 pt, glyphlp finds the one of its printer's resolution with no set named, and
// the line and the page follow the size and the paper (lines a page, columns a line).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontsrc/charlists.h"
#include "tests/support/toolrun.h"
#include "text/charmap.h"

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
    EXPECT_GT(Pages(c.args), 20);
    EXPECT_EQ(Slurp(dir / "out.prn").rfind(c.opening, 0), 0u);
  }
}

// At 10 pt the line is 65 rows at 300 dpi (39 at 180): 46 lines a letter page, 45 on the
// first, and 49 and 48 on A4; 80 columns of ASCII fit a line on either, so 80-column lines
// are not wrapped. One line more than two pages hold starts a third.
TEST_F(Finersets, LinesAPageAndColumnsFollowTheSizeAndPaper) {
  const std::string line = Times(8, "0123456789") + "\n";
  const struct {
    std::string args, preview;
    int lines;
  } cases[] = {
      {"-P laser --resolution 300 --size 10pt", "", 91},
      {"-P laser --resolution 300 --size 10pt --paper a4", "", 97},
      {"-P dots24 --size 10pt", "", 91},
      {"-P dots24 --size 10pt --paper a4", "--paper a4", 97},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Spill(dir / "in.txt", Times(c.lines, line));
    EXPECT_EQ(Pages(c.args, c.preview), 2);
    Spill(dir / "in.txt", Times(c.lines + 1, line));
    EXPECT_EQ(Pages(c.args, c.preview), 3);
  }
}

}  // namespace
