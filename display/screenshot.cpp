#include "display/screenshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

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

// libpng reports errors by longjmp; nothing with a destructor lives across the jump.
bool Writepng(std::FILE* f, uint8_t mode, int width, int height, std::vector<uint8_t>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (unsigned i = 0; i < 16; ++i) {
    const uint32_t c = Screencolour(mode, i);
    palette[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  const std::size_t stride = (width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    Packrow(mode, width, y * stride, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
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
  const bool written = Writepng(f, mode, width, height, row);
  return std::fclose(f) == 0 && written ? 0 : -1;
}
