#include "app/picture.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <string>
#include <vector>

namespace {

// A grey ramp: dot (x, y) is (x * 7 + y * 3) mod 256.
std::vector<uint8_t> Ramp(int width, int height) {
  std::vector<uint8_t> grey(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grey[static_cast<size_t>(y) * width + x] = (x * 7 + y * 3) & 0xFF;
  return grey;
}

std::vector<uint8_t> Png(int width, int height, const std::vector<uint8_t>& grey) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, grey.data(), 0, nullptr);
  std::vector<uint8_t> bytes(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, grey.data(), 0, nullptr));
  bytes.resize(size);
  return bytes;
}

std::vector<uint8_t> Jpeg(int width, int height, const std::vector<uint8_t>& grey) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < height; ++y) {
    auto* row = const_cast<JSAMPROW>(grey.data() + static_cast<size_t>(y) * width);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  free(out);
  return bytes;
}

TEST(Picture, DecodesPngExactlyAndJpegClosely) {
  const std::vector<uint8_t> ramp = Ramp(37, 23);
  Picture p;
  std::string error;
  const std::vector<uint8_t> png = Png(37, 23, ramp);
  ASSERT_TRUE(Decodepicture(png.data(), png.size(), p, error)) << error;
  EXPECT_EQ(p.width, 37);
  EXPECT_EQ(p.height, 23);
  EXPECT_EQ(p.grey, ramp);
  const std::vector<uint8_t> jpeg = Jpeg(37, 23, ramp);
  ASSERT_TRUE(Decodepicture(jpeg.data(), jpeg.size(), p, error)) << error;
  ASSERT_EQ(p.grey.size(), ramp.size());
  int worst = 0;
  for (size_t i = 0; i < ramp.size(); ++i) worst = std::max(worst, std::abs(p.grey[i] - ramp[i]));
  EXPECT_LE(worst, 12);  // quality 100: close, not exact
}

TEST(Picture, RefusesWhatItCannotOrMustNotDecode) {
  const std::vector<uint8_t> png = Png(37, 23, Ramp(37, 23));
  const std::vector<uint8_t> jpeg = Jpeg(37, 23, Ramp(37, 23));
  const std::vector<uint8_t> wide = Png(maxside + 1, 1, std::vector<uint8_t>(maxside + 1, 9));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;  // its start
  };
  const Case cases[] = {
      {"empty", {}, "neither JPEG nor PNG"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "neither JPEG nor PNG"},
      {"cut png", std::vector<uint8_t>(png.begin(), png.begin() + 40), "PNG: "},
      {"cut jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 100), "JPEG: "},
      {"too wide", wide, "picture of 16385 x 1 dots out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p;
    std::string error;
    EXPECT_FALSE(Decodepicture(c.bytes.data(), c.bytes.size(), p, error));
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
  }
}

TEST(Picture, SqueezeAveragesTheRowsThatMeet) {
  Picture p{1, 5, {0, 50, 100, 150, 250}};
  struct Case {
    int rows;
    std::vector<uint8_t> grey;
  };
  const Case cases[] = {
      {5, {0, 50, 100, 150, 250}},
      {3, {0, 75, 200}},  // rows [0,1) [1,3) [3,5)
      {1, {110}},
      {10, {0, 0, 50, 50, 100, 100, 150, 150, 250, 250}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const Picture q = Squeeze(p, c.rows);
    EXPECT_EQ(q.width, 1);
    EXPECT_EQ(q.height, c.rows);
    EXPECT_EQ(q.grey, c.grey);
  }
}

}  // namespace
