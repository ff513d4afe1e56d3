#include "display/modes.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "display/bios.h"
#include "display/ega.h"

namespace {

struct Modecase {
  bool monochrome;
  uint8_t switches;
  uint8_t graphics;  // the mode Graphicsmode sets
  int16_t kind;
  int16_t width, height;
  uint8_t text;  // the mode Textmode returns to
};

const Modecase modecases[] = {
    {true, 9, 0x0F, 0, 640, 350, 7},   {true, 3, 0x0F, 0, 640, 350, 7},
    {true, 0, 0x0F, 0, 640, 350, 7},   {false, 1, 0x10, 2, 640, 350, 3},
    {false, 4, 0x10, 2, 640, 350, 3},  {false, 9, 0x10, 2, 640, 350, 3},
    {false, 12, 0x10, 2, 640, 350, 3}, {false, 0, 0x0E, 1, 640, 200, 3},
    {false, 2, 0x0E, 1, 640, 200, 3},  {false, 3, 0x0E, 1, 640, 200, 3},
    {false, 6, 0x0E, 1, 640, 200, 3},  {false, 8, 0x0E, 1, 640, 200, 3},
    {false, 10, 0x0E, 1, 640, 200, 3}, {false, 11, 0x0E, 1, 640, 200, 3},
    {false, 13, 0x0E, 1, 640, 200, 3},
};

TEST(ModesTest, GraphicsmodeFollowsTheDisplayAndTextmodeReturns) {
  for (const Modecase& c : modecases) {
    SCOPED_TRACE(testing::Message()
                 << (c.monochrome ? "monochrome" : "colour") << ", switches " << int{c.switches});
    Resetega();
    ega.readmap = 2;
    ega.plane[0][100] = 0x55;
    videocard.monochrome = c.monochrome;
    videocard.switches = c.switches;

    Graphicsmode();
    EXPECT_EQ(videocard.mode, c.graphics);
    EXPECT_EQ(displaykind, c.kind);
    EXPECT_EQ(ega.mapmask, 1);  // writes reach plane 0 only
    EXPECT_EQ(ega.readmap, 2);  // the read plane is left as it was
    EXPECT_EQ(ega.plane[0][100], 0);
    EXPECT_EQ(screen.width, c.width);
    EXPECT_EQ(screen.height, c.height);
    EXPECT_EQ(screen.bits, egawindow);

    Textmode();
    EXPECT_EQ(videocard.mode, c.text);
    EXPECT_EQ(screen.width, 0);
    EXPECT_EQ(screen.height, 0);
    EXPECT_EQ(screen.bits, nullptr);

    // Monomode leaves the display kind alone: the next Textmode is the display's again.
    Monomode();
    EXPECT_EQ(videocard.mode, 7);
    EXPECT_EQ(screen.bits, nullptr);
    Textmode();
    EXPECT_EQ(videocard.mode, c.text);
  }
}

TEST(ModesDeathTest, TextmodeBeforeAnyGraphicsmodeIsMonochrome) {
  // A fresh run of this binary, so that no Graphicsmode has happened yet; the exit status is
  // the mode that Textmode set. The card is a colour one: mode 7 comes from the display kind.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        videocard.monochrome = false;
        videocard.switches = 9;
        Textmode();
        std::exit(videocard.mode);
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
