#include "display/screenshot.h"

#include <cstdio>
#include <vector>

#include "base/pngfile.h"
#include "display/bios.h"
#include "display/ega.h"

namespace {

constexpr uint32_t colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr uint32_t mono[16] = {0x000000, 0xAAAAAA, 0, 0, 0x555555, 0xFFFFFF};

// The pixel indices of one row, two to a byte, the left pixel in the high nibble.
void Packrow(uint8_t mode, int width, std::size_t row, uint8_t* out) {
  const uint8_t planes = mode == 0x0F ? 0x05 : 0x0F;
  for (int x = 0; x < width; ++x) {
    const std::size_t o = row + x / 8;
    const int bit = 7 - x % 8;
    unsigned index = 0;
    for (int k = 0; k < 4; ++k)
      if (planes & (1 << k)) index |= ((ega.plane[k][o] >> bit) & 1u) << k;
    if (x % 2 == 0)
      out[x / 2] = static_cast<uint8_t>(index << 4);
    else
      out[x / 2] = static_cast<uint8_t>(out[x / 2] | index);
  }
}

}  // namespace

uint32_t Screencolour(uint8_t mode, unsigned index) {
  return mode == 0x0F ? mono[index & 15] : colours[index & 15];
}

int Screenshot(const char* path) {
  const uint8_t mode = videocard.mode;
  int16_t width, height;
  if (!Modesize(mode, width, height)) return -1;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return -1;
  std::vector<uint8_t> row((width + 1) / 2);
  uint32_t palette[16];
  for (unsigned i = 0; i < 16; ++i) palette[i] = Screencolour(mode, i);
  const std::size_t stride = (width + 7) / 8;
  const bool written = Writepng(f, {width, height, 4, palette, 16, false, 0, 0}, [&](int y) {
    Packrow(mode, width, y * stride, row.data());
    return row.data();
  });
  return std::fclose(f) == 0 && written ? 0 : -1;
}
