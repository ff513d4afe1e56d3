// The emulated EGA in write mode 0: reads load the latches and return the read plane, writes
// go to the map-mask planes with the bits outside the bit mask taken from the latches.
#include <gtest/gtest.h>

#include "display/ega.h"
#include "display/memory.h"
#include "display/ports.h"
#include "graphics/graphics.h"

namespace {

class Ega : public testing::Test {
 protected:
  void SetUp() override {
    Resetega();
    for (int k = 0; k < 4; ++k) ega.plane[k][100] = static_cast<uint8_t>(0x11 * (k + 1));
  }
};

TEST_F(Ega, ReadReturnsTheReadPlaneAndLoadsEveryLatch) {
  for (uint8_t n = 0; n < 4; ++n) {
    ega.latch[0] = ega.latch[1] = ega.latch[2] = ega.latch[3] = 0;
    Selectreadplane(n);
    EXPECT_EQ(Egaread(100), 0x11 * (n + 1));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ega.latch[k], 0x11 * (k + 1)) << "latch " << k;
  }
}

TEST_F(Ega, WriteGoesToMapMaskPlanesThroughTheBitMask) {
  struct {
    uint8_t mapmask, bitmask, value;
  } cases[] = {
      {0x01, 0xFF, 0xA5}, {0x0F, 0xFF, 0x3C}, {0x05, 0xFF, 0xFF}, {0x04, 0x0F, 0x00},
      {0x0F, 0xF0, 0xFF}, {0x0A, 0x81, 0x7E}, {0x00, 0xFF, 0xFF}, {0x05, 0x00, 0xFF},
  };
  for (auto& c : cases) {
    SetUp();
    Egaread(100);  // latches: 0x11, 0x22, 0x33, 0x44
    Selectwriteplanes(c.mapmask);
    Setbitmask(c.bitmask);
    Egawrite(100, c.value);
    for (int k = 0; k < 4; ++k) {
      const uint8_t old = static_cast<uint8_t>(0x11 * (k + 1));
      const uint8_t want =
          (c.mapmask >> k) & 1 ? static_cast<uint8_t>((c.value & c.bitmask) | (old & ~c.bitmask)) : old;
      EXPECT_EQ(ega.plane[k][100], want) << "mask " << int{c.mapmask} << " bits " << int{c.bitmask} << " plane " << k;
    }
  }
}

// The latches come from the last read, not from the byte written to.
TEST_F(Ega, LatchesComeFromTheLastRead) {
  Egaread(100);
  Setbitmask(0x0F);
  Egawrite(200, 0xFF);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(ega.plane[k][200], static_cast<uint8_t>((0x11 * (k + 1) & 0xF0) | 0x0F));
}

TEST_F(Ega, RegistersAnswerOnlyTheirIndex) {
  Outport(0x3C4, 3);
  Outport(0x3C5, 0x02);
  EXPECT_EQ(ega.mapmask, 0x0F) << "sequencer index 3 is not the map mask";
  Outport(0x3C4, 2);
  Outport(0x3C5, 0xF6);
  EXPECT_EQ(ega.mapmask, 0x06) << "four planes";
  Outport(0x3CE, 5);
  Outport(0x3CF, 0x03);
  EXPECT_EQ(ega.readmap, 0);
  EXPECT_EQ(ega.bitmask, 0xFF);
  Outport(0x3CE, 4);
  Outport(0x3CF, 0x07);
  EXPECT_EQ(ega.readmap, 3);
  Outport(0x3CE, 8);
  Outport(0x3CF, 0x5A);
  EXPECT_EQ(ega.bitmask, 0x5A);
  EXPECT_EQ(ega.readmap, 3);
}

TEST_F(Ega, MemoryKindFollowsTheAddress) {
  uint8_t plain[4] = {};
  EXPECT_TRUE(Isdisplay(egawindow));
  EXPECT_TRUE(Isdisplay(egawindow + egaplanesize - 1));
  EXPECT_FALSE(Isdisplay(egawindow + egaplanesize));
  EXPECT_FALSE(Isdisplay(plain));
  EXPECT_FALSE(Withmemory(plain, [](auto m) { return decltype(m)::plain ? false : true; }));
  EXPECT_TRUE(Withmemory(egawindow + 5, [](auto m) { return decltype(m)::plain ? false : true; }));
  Selectreadplane(3);
  EXPECT_EQ(Displaymem::get(egawindow + 100), 0x44);
  Selectwriteplanes(2);
  Displaymem::put(egawindow + 100, 0x99);
  EXPECT_EQ(ega.plane[1][100], 0x99);
  EXPECT_EQ(ega.plane[0][100], 0x11);
  EXPECT_EQ(egawindow[100], 0) << "the processor's window itself holds nothing";
}

// A fill on display memory changes only the rectangle's pixels in every enabled plane, and
// leaves the bit mask at 0xFF.
TEST_F(Ega, FillKeepsTheOtherPixelsOfEveryEnabledPlane) {
  Bitmap screen{640, 350, egawindow};
  for (int k = 0; k < 4; ++k) ega.plane[k][0] = static_cast<uint8_t>(0x5A ^ (k * 0x33));
  Selectwriteplanes(5);
  Selectreadplane(0);
  EXPECT_EQ(Fillrect(screen, {3, 0, 2, 1}, 0xFFFF), 0);
  for (int k = 0; k < 4; ++k) {
    const uint8_t old = static_cast<uint8_t>(0x5A ^ (k * 0x33));
    EXPECT_EQ(ega.plane[k][0], k == 0 || k == 2 ? (old | 0x18) : old) << "plane " << k;
  }
  EXPECT_EQ(ega.bitmask, 0xFF);
}

}  // namespace
