#include "app/picture.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

bool Fits(long width, long height, std::string& error) {
  if (width > 0 && height > 0 && width <= maxside && height <= maxside &&
      width * height <= maxdots)
    return true;
  error = "picture of " + std::to_string(width) + " x " + std::to_string(height) +
          " dots out of range";
  return false;
}

struct Jpegerror {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Jpegfailed(j_common_ptr info) {
  auto* e = reinterpret_cast<Jpegerror*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->back, 1);
}

// libjpeg reports errors by longjmp: no object with a destructor lives in this frame, the
// rows go straight into the picture's buffer sized before the first one is read.
bool Readjpeg(jpeg_decompress_struct& info, Jpegerror& e, const uint8_t* bytes, size_t size,
              Picture& p, std::string& error) {
  if (setjmp(e.back)) {
    error = std::string("JPEG: ") + e.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_GRAYSCALE;
  if (!Fits(info.image_width, info.image_height, error)) return false;
  jpeg_start_decompress(&info);
  p.width = static_cast<int>(info.output_width);
  p.height = static_cast<int>(info.output_height);
  p.grey.resize(static_cast<size_t>(p.width) * p.height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = p.grey.data() + static_cast<size_t>(info.output_scanline) * p.width;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

bool Decodejpeg(const uint8_t* bytes, size_t size, Picture& p, std::string& error) {
  jpeg_decompress_struct info{};
  Jpegerror e{};
  info.err = jpeg_std_error(&e.manager);
  e.manager.error_exit = Jpegfailed;
  const bool ok = Readjpeg(info, e, bytes, size, p, error);
  jpeg_destroy_decompress(&info);
  return ok;
}

bool Decodepng(const uint8_t* bytes, size_t size, Picture& p, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) {
    error = std::string("PNG: ") + image.message;
    return false;
  }
  if (!Fits(image.width, image.height, error)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_GRAY;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.grey.resize(PNG_IMAGE_SIZE(image));
  // A transparent picture lies on white paper.
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, p.grey.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    return false;
  }
  return true;
}

}  // namespace

bool Decodepicture(const uint8_t* bytes, size_t size, Picture& picture, std::string& error) {
  picture = Picture{};
  if (size > maxbytes) {
    error = "picture file over " + std::to_string(maxbytes) + " bytes";
    return false;
  }
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return Decodejpeg(bytes, size, picture, error);
  if (size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1A\n", 8) == 0)
    return Decodepng(bytes, size, picture, error);
  error = "neither JPEG nor PNG";
  return false;
}
