// The screenshot read back through libpng: size, palette indices and colours per mode.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/bios.h"
#include "display/ega.h"
#include "display/modes.h"
#include "display/screenshot.h"

namespace {

// rgb holds three bytes a pixel, rows packed from the top without padding.
struct Png {
  png_image image{};
  std::vector<uint8_t> rgb;
};

// False means either that libpng could not read the file or that the file has no palette.
bool Load(const std::string& path, Png& p) {
  p.image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&p.image, path.c_str())) return false;
  // The palette flag must be read before format is overwritten, since the next assignment asks
  // libpng for plain RGB.
  const bool palette = p.image.format & PNG_FORMAT_FLAG_COLORMAP;
  p.image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(p.image));
  return png_image_finish_read(&p.image, nullptr, p.rgb.data(), 0, nullptr) && palette;
}

// Packs a pixel as 0xRRGGBB. At width 640, pixel (2, 1) starts at byte (640 + 2) * 3 = 1926.
uint32_t Rgb(const Png& p, int x, int y) {
  const uint8_t* q = &p.rgb[(static_cast<std::size_t>(y) * p.image.width + x) * 3];
  return static_cast<uint32_t>(q[0]) << 16 | q[1] << 8 | q[2];
}

// Pixel x of row y gets index x mod 16 on the planes.
void Paintindices(int y) {
  // Bits are only ORed in, so the row must be clear beforehand; the callers run Graphicsmode
  // first. Pixel 9 has index 9, binary 1001, and sets bit 0x40 of byte 1 in planes 0 and 3.
  for (int x = 0; x < 640; ++x)
    for (int k = 0; k < 4; ++k)
      if ((x % 16) >> k & 1) ega.plane[k][y * 80 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

TEST(Screenshot, ColourModesCombineFourPlanes) {
  // Index bits 0, 1 and 2 add blue, green and red at 0xAA, and bit 3 adds 0x55 to each part. Index
  // 6 breaks the pattern: its green is halved to make brown.
  const uint32_t ega16[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  const struct {
    uint8_t switches;
    unsigned height;
  } cases[] = {{9, 350}, {6, 200}};
  for (auto& c : cases) {
    videocard.monochrome = false;
    videocard.switches = c.switches;
    Graphicsmode();
    // Painting the last row shows that the picture reaches the full height of the mode, while row
    // 0 must stay black.
    Paintindices(c.height - 1);
    const std::string path = testing::TempDir() + "colour.png";
    ASSERT_EQ(Screenshot(path.c_str()), 0);
    Png p;
    ASSERT_TRUE(Load(path, p)) << "a palette PNG";
    EXPECT_EQ(p.image.width, 640u);
    EXPECT_EQ(p.image.height, c.height);
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(Rgb(p, x, c.height - 1), ega16[x % 16]) << x;
      ASSERT_EQ(Rgb(p, x, 0), 0u);
    }
    std::remove(path.c_str());
  }
}

// Mode 0x0F: planes 1 and 3 do not show; plane 0 is video, plane 2 intensity.
TEST(Screenshot, MonochromeShowsPlanesZeroAndTwo) {
  // Index 5 sets planes 0 and 2 and gives white; index 10 sets only planes 1 and 3 and gives
  // black.
  const uint32_t want[16] = {0x000000, 0xAAAAAA, 0x000000, 0xAAAAAA, 0x555555, 0xFFFFFF, 0x555555, 0xFFFFFF,
                             0x000000, 0xAAAAAA, 0x000000, 0xAAAAAA, 0x555555, 0xFFFFFF, 0x555555, 0xFFFFFF};
  videocard.monochrome = true;
  Graphicsmode();
  Paintindices(10);
  const std::string path = testing::TempDir() + "mono.png";
  ASSERT_EQ(Screenshot(path.c_str()), 0);
  Png p;
  ASSERT_TRUE(Load(path, p));
  EXPECT_EQ(p.image.height, 350u);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(Rgb(p, x, 10), want[x % 16]) << x;
  std::remove(path.c_str());
  // videocard is shared by the tests in this program, so the colour setting is put back.
  videocard.monochrome = false;
}

TEST(Screenshot, RefusesTextModeAndUnwritablePaths) {
  Textmode();
  const std::string path = testing::TempDir() + "text.png";
  EXPECT_EQ(Screenshot(path.c_str()), -1);
  EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr) << "no file in a text mode";
  // Back in a graphics mode, the -1 can only come from the path.
  Graphicsmode();
  EXPECT_EQ(Screenshot((testing::TempDir() + "no/such/dir/x.png").c_str()), -1);
}

}  // namespace
