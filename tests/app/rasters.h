#pragma once
// Raster documents for the application's tests, made with libcups' raster writer, and what a
// printer stream puts on paper, read back with the preview.
#include <cups/raster.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "preview/preview.h"

using Rasterbytes = std::vector<uint8_t>;

// One page: its header and its rows (cupsBytesPerLine each, top to bottom).
struct Rasterpage {
  cups_page_header2_t header;
  std::vector<uint8_t> rows;
};

// A letter page header of type ("black_1", "sgray_8", "srgb_8", "black_8") at a resolution.
inline cups_page_header2_t Letterheader(const char* type, int xdpi, int ydpi) {
  cups_page_header2_t h;
  cupsRasterInitPWGHeader(&h, pwgMediaForPWG("na_letter_8.5x11in"), type, xdpi, ydpi,
                          "one-sided", nullptr);
  return h;
}

// A page of header's size with a black frame whose outer edge lies inset inches from every
// edge of the page, its lines about 1/20 in thick; white inside and out.
inline Rasterpage Framepage(cups_page_header2_t h, double inset = 1.0) {
  Rasterpage p{h, std::vector<uint8_t>(static_cast<size_t>(h.cupsBytesPerLine) * h.cupsHeight)};
  const int w = static_cast<int>(h.cupsWidth), ht = static_cast<int>(h.cupsHeight);
  const int xdpi = static_cast<int>(h.HWResolution[0]), ydpi = static_cast<int>(h.HWResolution[1]);
  const int left = static_cast<int>(inset * xdpi), top = static_cast<int>(inset * ydpi);
  const int right = w - left, bottom = ht - top;  // past the frame
  const int tx = std::max(2, xdpi / 20), ty = std::max(2, ydpi / 20);
  const bool bits = h.cupsBitsPerPixel == 1;
  const int colours = static_cast<int>(h.cupsBitsPerPixel / 8);
  const bool inkhigh = h.cupsColorSpace == CUPS_CSPACE_K;
  for (int y = 0; y < ht; ++y) {
    uint8_t* row = p.rows.data() + static_cast<size_t>(y) * h.cupsBytesPerLine;
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= left && x < right && y >= top && y < bottom;
      const bool ink = inside && (x < left + tx || x >= right - tx || y < top + ty || y >= bottom - ty);
      if (bits) {
        if (ink) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else {
        const uint8_t v = (ink == inkhigh) ? 255 : 0;
        std::fill_n(row + x * colours, colours, v);
      }
    }
  }
  return p;
}

inline ssize_t Appendbytes(void* ctx, unsigned char* bytes, size_t n) {
  auto* out = static_cast<Rasterbytes*>(ctx);
  out->insert(out->end(), bytes, bytes + n);
  return static_cast<ssize_t>(n);
}

// The pages as a PWG raster (or, apple, an Apple raster), the first header announcing
// announce pages (0: none).
inline Rasterbytes Writeraster(const std::vector<Rasterpage>& pages, bool apple = false,
                               unsigned announce = 0) {
  Rasterbytes out;
  cups_raster_t* ras =
      cupsRasterOpenIO(Appendbytes, &out, apple ? CUPS_RASTER_WRITE_APPLE : CUPS_RASTER_WRITE_PWG);
  bool first = true;
  for (const Rasterpage& p : pages) {
    cups_page_header2_t h = p.header;
    if (first) h.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = announce;
    first = false;
    cupsRasterWriteHeader2(ras, &h);
    cupsRasterWritePixels(ras, const_cast<uint8_t*>(p.rows.data()), static_cast<unsigned>(p.rows.size()));
  }
  cupsRasterClose(ras);
  return out;
}

// A grey picture as a PNG file, made with libpng.
inline bool Writepng(const std::string& path, int width, int height, uint8_t grey) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_GRAY;
  const std::vector<uint8_t> dots(static_cast<size_t>(width) * height, grey);
  return png_image_write_to_file(&image, path.c_str(), 0, dots.data(), 0, nullptr);
}

inline bool Writefile(const std::string& path, const Rasterbytes& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const bool ok = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

// The ink's extent on one sheet, in the preview's pixels; and the sheet's resolution.
struct Extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int xdpi = 0, ydpi = 0;
  bool inked() const { return right >= left; }
  // The edges in inches from the sheet's top-left corner, across (left, and the far edge of
  // the rightmost pixel) and down (top, and the far edge of the lowest).
  double across(int pixel) const { return static_cast<double>(pixel) / xdpi; }
  double down(int pixel) const { return static_cast<double>(pixel) / ydpi; }
};

// The ink's extent on each sheet of a stream.
inline std::vector<Extent> Inked(const std::vector<uint8_t>& stream, Streamkind kind) {
  std::vector<Extent> sheets;
  Previewstream(stream, kind, 1000, [&sheets](const Page& page, int) {
    Extent e;
    e.xdpi = page.xdpi, e.ydpi = page.ydpi;
    for (int y = 0; y < page.height; ++y)
      for (int k = 0; k < page.stride; ++k)
        if (page.bits[static_cast<size_t>(y) * page.stride + k])
          for (int m = 0; m < 8; ++m)
            if (Pagepixel(page, 8 * k + m, y)) {
              e.left = std::min(e.left, 8 * k + m), e.right = std::max(e.right, 8 * k + m);
              e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
            }
    sheets.push_back(e);
    return std::string();
  });
  return sheets;
}
