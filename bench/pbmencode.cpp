// Sends a raw PBM image (P4, 656 pixels wide or less) through one back-end as the print job
// would, 25 rows at a time, onto standard output: the back-ends measured on the same input
// as a netpbm encoder.
//
//   pbmencode -laser|-pro FILE.pbm > stream
//
// Each line is built and sent as the job does it (Buildlaser or Builddots into one record kept
// from line to line, then Sendbytes), onto a stream with the printer stream's 64 KiB buffer.
// The image is read through a buffer as large, a line's rows in one read when they are as
// wide as the line's: the job's lines come from memory, and small reads would measure stdio.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "printers/linebytes.h"
#include "printers/printer.h"

namespace {

constexpr int linestride = 82, linerows = 25;

// Reads the P4 header: width and height. False when it is not one.
bool Header(std::FILE* f, int& width, int& height) {
  char magic[3] = {};
  if (std::fscanf(f, "%2s %d %d", magic, &width, &height) != 3 || std::strcmp(magic, "P4") != 0)
    return false;
  std::fgetc(f);  // the single whitespace before the bits
  return width > 0 && width <= 656 && height > 0;
}

// The next rows of the image into the line; what the file lacks stays blank.
void Readline(std::FILE* in, int inbytes, int rows, std::vector<uint8_t>& bits) {
  std::fill(bits.begin(), bits.end(), 0);
  if (inbytes == linestride) {
    std::fread(bits.data(), linestride, rows, in);
    return;
  }
  for (int r = 0; r < rows; ++r)
    if (std::fread(bits.data() + linestride * r, 1, inbytes, in) != static_cast<size_t>(inbytes))
      return;
}

alignas(64) char inbuffer[1 << 16], outbuffer[1 << 16];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "-laser") != 0 && std::strcmp(argv[1], "-pro") != 0)) {
    std::fprintf(stderr, "usage: pbmencode -laser|-pro FILE.pbm > stream\n");
    return 2;
  }
  const bool laser = std::strcmp(argv[1], "-laser") == 0;
  std::FILE* in = std::fopen(argv[2], "rb");
  int width, height;
  if (in) std::setvbuf(in, inbuffer, _IOFBF, sizeof inbuffer);
  if (!in || !Header(in, width, height)) {
    std::fprintf(stderr, "pbmencode: %s is not a raw PBM at most 656 wide\n", argv[2]);
    return 1;
  }
  std::vector<uint8_t> bits(linestride * (linerows + 1));
  const Bitmap line{656, linerows, bits.data()};
  const Rect area{0, 0, static_cast<int16_t>(width < 650 ? width : 650), linerows};
  std::setvbuf(stdout, outbuffer, _IOFBF, sizeof outbuffer);
  Linebytes bytes;
  for (int y = 0; y < height; y += linerows) {
    Readline(in, (width + 7) / 8, std::min(linerows, height - y), bits);
    if (laser)
      Buildlaser(bytes, line, area);
    else
      Builddots(bytes, line, area);
    Sendbytes(stdout, bytes);
  }
  std::fclose(in);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
