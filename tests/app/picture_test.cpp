#include "app/picture.h"

#include "app/image.h"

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

// Places in inches, so that a picture keeps its shape on the dot printer's dots (1/120 in
// across, 1/72 in down): letter paper, 1/4 in and 1/2 in margins.
TEST(Picture, PlacedByScalingAndOrientation) {
  const Pagesize page{1020, 792, 120, 72};
  const Place printable{30, 36, 960, 720};
  struct Case {
    const char* what;
    int width, height;
    pappl_scaling_t scaling;
    ipp_orient_t orientation;
    Place place;
    ipp_orient_t turn;
  };
  const Case cases[] = {
      {"fit: 8 x 6 in", 400, 300, PAPPL_SCALING_FIT, IPP_ORIENT_PORTRAIT, {30, 180, 960, 432},
       IPP_ORIENT_PORTRAIT},
      {"auto fits", 400, 300, PAPPL_SCALING_AUTO, IPP_ORIENT_PORTRAIT, {30, 180, 960, 432},
       IPP_ORIENT_PORTRAIT},
      {"fill: the sheet's 11 in down, cut across", 400, 300, PAPPL_SCALING_FILL,
       IPP_ORIENT_PORTRAIT, {-370, 0, 1760, 792}, IPP_ORIENT_PORTRAIT},
      {"none: 200 pixels an inch", 400, 300, PAPPL_SCALING_NONE, IPP_ORIENT_PORTRAIT,
       {390, 342, 240, 108}, IPP_ORIENT_PORTRAIT},
      {"landscape: turned, 7.5 x 10 in", 400, 300, PAPPL_SCALING_FIT, IPP_ORIENT_LANDSCAPE,
       {60, 36, 900, 720}, IPP_ORIENT_LANDSCAPE},
      {"no orientation: wide on tall paper turns", 400, 300, PAPPL_SCALING_FIT, IPP_ORIENT_NONE,
       {60, 36, 900, 720}, IPP_ORIENT_LANDSCAPE},
      {"one row: one dot high", 3000, 1, PAPPL_SCALING_FIT, IPP_ORIENT_PORTRAIT,
       {30, 395, 960, 1}, IPP_ORIENT_PORTRAIT},
      {"one row filling: the scaler's limit", 16384, 1, PAPPL_SCALING_FILL, IPP_ORIENT_PORTRAIT,
       {-32257, 0, 65535, 792}, IPP_ORIENT_PORTRAIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Fit fit = Placepicture(c.width, c.height, page, printable, c.scaling, c.orientation);
    EXPECT_EQ(fit.turn, c.turn);
    EXPECT_EQ(fit.place.x, c.place.x);
    EXPECT_EQ(fit.place.y, c.place.y);
    EXPECT_EQ(fit.place.width, c.place.width);
    EXPECT_EQ(fit.place.height, c.place.height);
  }
}

}  // namespace
