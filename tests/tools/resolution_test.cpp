// glyphlp at the laser's finer resolutions: a set made for the line of 150 or 300 dpi prints
// there, and the page of a bitmap font drawn 2 or 4 times as large is dot for dot the 75-dpi
// page of the same font, each dot a block (so the scaled line, pen, tab stops, wrapping and
// paging all scale exactly); a set made for another line is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/tutorsets.h"

namespace {

using Resolution = Tutorsets;

TEST_F(Resolution, ABitmapSetDrawnLargerPrintsThe75DpiPageDotForDot) {
  Build(1);
  ASSERT_EQ(Runtool(dir, "glyphlp", "-P laser --fonts set1 -o 75.prn '" + tutor + "'").status, 0);
  ASSERT_EQ(Runtool(dir, "glyphpreview", "--png 75 75.prn").status, 0);
  for (int magnify : {2, 4}) {
    SCOPED_TRACE(magnify);
    Build(magnify);
    const std::string dpi = std::to_string(75 * magnify), m = std::to_string(magnify);
    const Ran printed = Runtool(dir, "glyphlp", "-P laser --resolution " + dpi + " --fonts set" +
                                                    m + " -o " + dpi + ".prn '" + tutor + "'");
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(Slurp(dir / (dpi + ".prn")).find("\x1B*t" + dpi + "R"), std::string::npos);
    // The preview renders both at 300 dpi: a 75-dpi dot is 4 x 4 pixels, a 150-dpi one 2 x 2.
    ASSERT_EQ(Runtool(dir, "glyphpreview", "--png " + dpi + " " + dpi + ".prn").status, 0);
    int pages = 0;
    for (; std::filesystem::exists(dir / ("75-" + std::to_string(pages + 1) + ".png")); ++pages) {
      const std::string n = std::to_string(pages + 1);
      ASSERT_TRUE(Slurp(dir / (dpi + "-" + n + ".png")) == Slurp(dir / ("75-" + n + ".png")))
          << "page " << n;
    }
    EXPECT_GT(pages, 30);
    EXPECT_FALSE(std::filesystem::exists(dir / (dpi + "-" + std::to_string(pages + 1) + ".png")));
  }
}

// The 24-pin printer takes the line of 150 dpi at 180: its stream opens and ends with ESC @,
// each line in ESC * 39 bands, and reads through the preview whole.
TEST_F(Resolution, TwentyFourPinPrintsWithTheSetForItsLine) {
  Build(1);
  Build(2);
  const Ran r = Runtool(dir, "glyphlp", "-P dots24 --fonts set2 -o 24.prn '" + tutor + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string stream = Slurp(dir / "24.prn");
  EXPECT_EQ(stream.rfind("\x1B@\r\n\x1B" "3\x18\x1B*\x27", 0), 0u);
  EXPECT_EQ(stream.substr(stream.size() - 4), "\x1B" "2\x1B@");
  const Ran shown = Runtool(dir, "glyphpreview", "--png 24 24.prn");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "24-1.png"));
  EXPECT_NE(Runtool(dir, "glyphlp", "-P dots24 --fonts set1 -o x.prn '" + tutor + "'").status, 0)
      << "a set for the 75-dpi line";
}

TEST_F(Resolution, ASetForAnotherLineIsRefused) {
  Build(1);
  Spill(dir / "in.txt", "Vim 是一个\n");
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"-P laser --resolution 300 --fonts set1 in.txt", 1,
       "glyphlp: the font set's glyphs are 16 pixels, for the 75-dpi line, not the printer's "
       "300 dpi; name a set made for it (glyphfont build --size 10.5pt --dpi 300 FONT)\n"},
      {"-P epson --resolution 300 --fonts set1 in.txt", 2,
       "glyphlp: --resolution 300: the printer takes 120x72 or 120x144\n"},
      {"-P laser --resolution 600 --fonts set1 in.txt", 2,
       "glyphlp: --resolution 600: the printer takes 75, 150 or 300\n"},
      {"-P dots24 --resolution 300 --fonts set1 in.txt", 2,
       "glyphlp: --resolution 300: the printer takes 180 or 360x180\n"},
      {"-P laser --resolution 3OO --fonts set1 in.txt", 2,
       "glyphlp: --resolution: is a resolution, as 300 or 360x180, not 3OO\n"},
      {"-P laser --size 12pt --fonts set1 in.txt", 2,
       "glyphlp: --size is for the finer printers (--resolution); this one prints glyphprint's line\n"},
      {"-P laser --resolution 300 --size 3pt --fonts set1 in.txt", 2,
       "glyphlp: --size: '3pt': points from 4pt to 72pt, in tenths at the most\n"},
      {"-P laser --resolution 300 --paper legal --fonts set1 in.txt", 2,
       "glyphlp: --paper: is letter or a4, not legal\n"},
  };
  for (const auto& c : cases) {
    const Ran r = Runtool(dir, "glyphlp", c.args + " -o out.prn");
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err) << c.args;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.prn")) << c.args;
  }
}

}  // namespace
