// Sends a raw PBM image (P4, 656 pixels wide or less) through one back-end as the print job
// would, 25 rows at a time, onto standard output: the back-ends measured on the same input
// as a netpbm encoder.
//
//   pbmencode -laser|-pro FILE.pbm > stream
#include <cstdio>
#include <cstring>
#include <vector>

#include "printers/printer.h"

namespace {

// Reads the P4 header: width and height. False when it is not one.
bool Header(std::FILE* f, int& width, int& height) {
  char magic[3] = {};
  if (std::fscanf(f, "%2s %d %d", magic, &width, &height) != 3 || std::strcmp(magic, "P4") != 0)
    return false;
  std::fgetc(f);  // the single whitespace before the bits
  return width > 0 && width <= 656 && height > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "-laser") != 0 && std::strcmp(argv[1], "-pro") != 0)) {
    std::fprintf(stderr, "usage: pbmencode -laser|-pro FILE.pbm > stream\n");
    return 2;
  }
  const bool laser = std::strcmp(argv[1], "-laser") == 0;
  std::FILE* in = std::fopen(argv[2], "rb");
  int width, height;
  if (!in || !Header(in, width, height)) {
    std::fprintf(stderr, "pbmencode: %s is not a raw PBM at most 656 wide\n", argv[2]);
    return 1;
  }
  const int inbytes = (width + 7) / 8;
  std::vector<uint8_t> bits(82 * 26);
  Bitmap line{656, 25, bits.data()};
  const Rect area{0, 0, static_cast<int16_t>(width < 650 ? width : 650), 25};
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  Setprinterstream(stdout);
  prnstream = stdout;
  for (int y = 0; y < height; y += 25) {
    std::fill(bits.begin(), bits.end(), 0);
    for (int r = 0; r < 25 && y + r < height; ++r)
      if (std::fread(bits.data() + 82 * r, 1, inbytes, in) != static_cast<size_t>(inbytes)) break;
    if (laser)
      Printlaser(line, area);
    else
      Printdots(line, area);
  }
  Setprinterstream(nullptr);
  std::fclose(in);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
