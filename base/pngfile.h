#pragma once
// PNG files through libpng: grey (1 bit a pixel) or palette images.
#include <cstdint>
#include <cstdio>
#include <functional>

struct Pngformat {
  int width, height;
  int depth;                // bits a pixel: 1, 2, 4 or 8
  const uint32_t* palette;  // 0xRRGGBB colours of a palette image; null for grey
  int colours;
  bool inverted;            // grey: a set bit is black
  double xdpi, ydpi;        // recorded in the file when above 0: across and down
};

// Writes the image to f. row(y) gives row y packed as the file stores it, the leftmost pixel
// in the top bits of the first byte. False when libpng fails.
bool Writepng(std::FILE* f, const Pngformat& format, const std::function<const uint8_t*(int)>& row);
