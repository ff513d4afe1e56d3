#include "base/pngfile.h"

#include <png.h>

#include <cmath>
#include <csetjmp>

// libpng reports errors by longjmp; nothing with a destructor is made between the setjmp and
// the end.
bool Writepng(std::FILE* f, const Pngformat& format, const std::function<const uint8_t*(int)>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, format.width, format.height, format.depth,
               format.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (format.palette) {
    png_color colours[256];
    for (int i = 0; i < format.colours && i < 256; ++i) {
      const uint32_t c = format.palette[i];
      colours[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
    }
    png_set_PLTE(png, info, colours, format.colours);
  }
  if (format.xdpi > 0 && format.ydpi > 0) {
    const auto permetre = [](double dpi) { return static_cast<png_uint_32>(std::lround(dpi / 0.0254)); };
    png_set_pHYs(png, info, permetre(format.xdpi), permetre(format.ydpi), PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  if (format.inverted) png_set_invert_mono(png);
  for (int y = 0; y < format.height; ++y) png_write_row(png, row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}
