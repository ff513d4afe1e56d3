// bitmapdemo: the bitmap libraries as a program outside this tree uses them, through the
// installed package only (find_package(glyphprint) or pkg-config glyphprint-windows
// glyphprint-printers). Draws a framed window with a patterned desktop, a line, a filled box
// and an inverting raster operation, then writes it to standard output.
//
// Usage: bitmapdemo pbm | laser   (a PBM picture, or the laser printer's raster graphics)
#include <cstdio>
#include <cstring>

#include "graphics/graphics.h"
#include "printers/printer.h"
#include "windows/window.h"

namespace {

void Draw(Window& w) {
  Clearwindow(w, 0x8421);  // a diagonal hatch across the view
  Wframe(w);
  const Point corner{static_cast<int16_t>(w.width - 5), static_cast<int16_t>(w.height - 5)};
  Drawline(w, {4, 4}, corner);
  Fillrect(w, {24, 8, 40, 16}, 0xFFFF);
  // Invert a band across the box and the hatch: NOT D, with no pattern.
  Ropbits(nullptr, {0, 0}, w, {16, 12, 96, 8}, w.view, ropinvert, 0, patnone);
}

int Writepbm(const Bitmap& b) {
  std::printf("P4\n%d %d\n", b.width, b.height);
  const size_t bytes = static_cast<size_t>(Stride(b.width)) * b.height;
  return std::fwrite(b.bits, 1, bytes, stdout) == bytes && std::fflush(stdout) == 0 ? 0 : 1;
}

int Writelaser(const Bitmap& b) {
  const int sent = Printlaser(stdout, b, {0, 0, b.width, b.height});
  return sent == 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pbm = argc == 2 && std::strcmp(argv[1], "pbm") == 0;
  if (argc != 2 || (!pbm && std::strcmp(argv[1], "laser") != 0)) {
    std::fprintf(stderr, "usage: bitmapdemo pbm | laser\n");
    return 2;
  }
  const Point size{128, 32};
  Window* w = Newwindow(&size);
  if (w == nowindow) {
    std::fprintf(stderr, "bitmapdemo: out of memory\n");
    return 1;
  }
  Draw(*w);
  const int status = pbm ? Writepbm(*w) : Writelaser(*w);
  Freewindow(w);
  return status;
}
