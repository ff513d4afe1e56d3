#include "preview/pageout.h"

#include <cairo-pdf.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/outfile.h"
#include "base/pngfile.h"

namespace {

constexpr double pointsperinch = 72;

std::string Cannot(const std::string& path, const char* why) {
  return "cannot write " + path + ": " + why;
}


// The byte with its bits in the opposite order.
uint8_t Mirror(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

}  // namespace

struct Pdf {
  cairo_surface_t* surface;
  std::string path;
  Outfile out;
  int err = 0;  // the first write error, for the message
};

namespace {

// cairo's output callback: every byte to the file, or an error cairo keeps.
cairo_status_t Put(void* closure, const unsigned char* data, unsigned int length) {
  Pdf* pdf = static_cast<Pdf*>(closure);
  errno = 0;
  if (std::fwrite(data, 1, length, pdf->out.f) == length) return CAIRO_STATUS_SUCCESS;
  if (!pdf->err) pdf->err = errno ? errno : EIO;
  return CAIRO_STATUS_WRITE_ERROR;
}

// The system's reason when a write failed, cairo's otherwise.
std::string Failed(const Pdf* pdf, cairo_status_t status) {
  return Cannot(pdf->path, pdf->err ? std::strerror(pdf->err) : cairo_status_to_string(status));
}

}  // namespace

std::string Writepagepng(const Page& page, const std::string& path) {
  Outfile out;
  if (!Openout(out, path)) return Cannot(path, std::strerror(errno));
  // A set bit is ink, and grey 0 is black.
  errno = 0;
  const bool written = Writepng(out.f, {page.width, page.height, 1, nullptr, 0, true, static_cast<double>(page.xdpi), static_cast<double>(page.ydpi)}, [&](int y) {
    return page.bits.data() + static_cast<size_t>(y) * page.stride;
  });
  const int err = errno;
  if (!written) {
    Dropout(out);
    return Cannot(path, err ? std::strerror(err) : "libpng failed");
  }
  if (!Closeout(out)) return Cannot(path, std::strerror(errno));
  return {};
}

Pdf* Openpdf(const std::string& path, std::string& error) {
  Pdf* pdf = new Pdf{nullptr, path, {}, 0};
  if (!Openout(pdf->out, path)) {
    error = Cannot(path, std::strerror(errno));
    delete pdf;
    return nullptr;
  }
  pdf->surface =
      cairo_pdf_surface_create_for_stream(Put, pdf, 8.5 * pointsperinch, 11 * pointsperinch);
  if (cairo_surface_status(pdf->surface) != CAIRO_STATUS_SUCCESS) {
    error = Cannot(path, cairo_status_to_string(cairo_surface_status(pdf->surface)));
    cairo_surface_destroy(pdf->surface);
    Dropout(pdf->out);
    delete pdf;
    return nullptr;
  }
  return pdf;
}

std::string Addpdfpage(Pdf* pdf, const Page& page) {
  // The sheet goes in as a 1-bit stencil of black ink, scaled to the page.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, page.width, page.height);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return Cannot(pdf->path, "no memory for the page image");
  }
  cairo_surface_flush(mask);
  uint8_t* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  // A1 pixels fill 32-bit words from the low bit on a little-endian machine.
  const bool mirror = std::endian::native == std::endian::little;
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.bits.data() + static_cast<size_t>(y) * page.stride;
    for (int k = 0; k < page.stride; ++k) data[y * stride + k] = mirror ? Mirror(row[k]) : row[k];
  }
  cairo_surface_mark_dirty(mask);

  // Each page is as large as its sheet.
  cairo_pdf_surface_set_size(pdf->surface, page.width * pointsperinch / page.xdpi,
                             page.height * pointsperinch / page.ydpi);
  cairo_t* cr = cairo_create(pdf->surface);
  cairo_scale(cr, pointsperinch / page.xdpi, pointsperinch / page.ydpi);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_mask(cr, pattern);
  cairo_show_page(cr);
  const cairo_status_t status = cairo_status(cr);
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
  cairo_surface_destroy(mask);
  return status == CAIRO_STATUS_SUCCESS ? std::string() : Failed(pdf, status);
}

std::string Closepdf(Pdf* pdf, bool keep) {
  cairo_surface_finish(pdf->surface);
  const cairo_status_t status = cairo_surface_status(pdf->surface);
  cairo_surface_destroy(pdf->surface);
  std::string error;
  if (!keep) {
    Dropout(pdf->out);
  } else if (status != CAIRO_STATUS_SUCCESS) {
    error = Failed(pdf, status);
    Dropout(pdf->out);
  } else if (!Closeout(pdf->out)) {
    error = Cannot(pdf->path, std::strerror(errno));
  }
  delete pdf;
  return error;
}
