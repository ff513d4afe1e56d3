// Sheets written as PNG and read back through libpng; PDFs with a page per sheet.
#include "preview/pageout.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

// A sheet of a fixed pseudo-random pattern, the bits past its width clear.
Page Pattern(int width, int height, int xdpi, int ydpi, uint32_t seed) {
  Page page = Newpage(width, height, xdpi, ydpi);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      if (seed >> 16 & 1) page.bits[y * page.stride + x / 8] |= static_cast<uint8_t>(0x80 >> x % 8);
    }
  return page;
}

struct Png {
  png_uint_32 width = 0, height = 0, xppm = 0, yppm = 0;
  int depth = 0, colour = -1, unit = -1;
  std::vector<uint8_t> grey;  // 8-bit, one byte a pixel
};

// libpng reports errors by longjmp; the rows are sized before it can jump.
bool Readpng(const std::string& path, Png& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.depth = png_get_bit_depth(png, info);
  out.colour = png_get_color_type(png, info);
  png_get_pHYs(png, info, &out.xppm, &out.yppm, &out.unit);
  png_set_expand_gray_1_2_4_to_8(png);
  png_read_update_info(png, info);
  out.grey.resize(static_cast<size_t>(out.width) * out.height);
  for (png_uint_32 y = 0; y < out.height; ++y) png_read_row(png, out.grey.data() + y * out.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

TEST(Pageout, PngHoldsEveryPixelAndTheResolution) {
  Tempdir dir;
  struct Case {
    int width, height, xdpi, ydpi;
    png_uint_32 xppm, yppm;
  } cases[] = {{37, 11, 300, 300, 11811, 11811}, {2550, 3, 300, 300, 11811, 11811},
               {8, 1, 360, 360, 14173, 14173}, {1, 2, 75, 75, 2953, 2953},
               {9, 5, 720, 1080, 28346, 42520}, {3, 4, 360, 2160, 14173, 85039}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Page page = Pattern(c.width, c.height, c.xdpi, c.ydpi, c.width);
    const std::string path = dir / "p.png";
    ASSERT_EQ(Writepagepng(page, path), "");
    Png png;
    ASSERT_TRUE(Readpng(path, png));
    EXPECT_EQ(png.width, static_cast<png_uint_32>(c.width));
    EXPECT_EQ(png.height, static_cast<png_uint_32>(c.height));
    EXPECT_EQ(png.depth, 1);
    EXPECT_EQ(png.colour, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(png.unit, PNG_RESOLUTION_METER);
    EXPECT_EQ(png.xppm, c.xppm);
    EXPECT_EQ(png.yppm, c.yppm);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        wrong += png.grey[y * c.width + x] != (Pagepixel(page, x, y) ? 0 : 255);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Pageout, PngThatCannotBeWritten) {
  const Page page = Newpage(8, 8, 300, 300);
  EXPECT_EQ(Writepagepng(page, "/nonexistent/p.png"),
            "cannot write /nonexistent/p.png: No such file or directory");
}

// The pages of a PDF: "/Type /Page" objects, as against the one "/Type /Pages" tree.
int Pdfpages(const std::string& pdf) {
  int n = 0;
  const std::string key = "/Type /Page";
  for (size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1))
    n += pdf.compare(at, key.size() + 1, key + "s") != 0;
  return n;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Pageout, PdfHasALetterPagePerSheet) {
  Tempdir dir;
  for (int sheets : {1, 3}) {
    SCOPED_TRACE(sheets);
    std::string error;
    Pdf* pdf = Openpdf(dir / "x.pdf", error);
    ASSERT_NE(pdf, nullptr) << error;
    for (int i = 0; i < sheets; ++i) {
      // Laser and dot-kind rasters alike fill the 612 x 792 pt page.
      const int dpi = i % 2 ? 360 : 300;
      Page page = Newpage(dpi * 17 / 2, dpi * 11, dpi, dpi);
      const Page patch = Pattern(64, 64, dpi, dpi, 7 + i);
      for (int y = 0; y < 64; ++y)
        for (int k = 0; k < 8; ++k) page.bits[(200 + y) * page.stride + 20 + k] = patch.bits[y * patch.stride + k];
      EXPECT_EQ(Addpdfpage(pdf, page), "");
    }
    EXPECT_EQ(Closepdf(pdf), "");
    const std::string text = Slurp(dir / "x.pdf");
    EXPECT_EQ(text.substr(0, 5), "%PDF-");
    EXPECT_EQ(Pdfpages(text), sheets);
    EXPECT_EQ(Count(text, "/MediaBox [ 0 0 612 792 ]"), sheets);
  }
}

// Each page is as large as its sheet: legal, A4 and letter sheets in one file, at either
// resolution, and at another down than across.
TEST(Pageout, PdfPagesTakeTheirSheetsSize) {
  Tempdir dir;
  struct Sheet {
    int width, height, xdpi, ydpi;
    std::string box;
  } sheets[] = {
      {2550, 4200, 300, 300, "/MediaBox [ 0 0 612 1008 ]"},
      {2480, 3508, 300, 300, "/MediaBox [ 0 0 595.2 841.92 ]"},
      {6120, 7920, 720, 720, "/MediaBox [ 0 0 612 792 ]"},
      {3060, 15120, 360, 1080, "/MediaBox [ 0 0 612 1008 ]"},
  };
  std::string error;
  Pdf* pdf = Openpdf(dir / "x.pdf", error);
  ASSERT_NE(pdf, nullptr) << error;
  for (const Sheet& s : sheets) EXPECT_EQ(Addpdfpage(pdf, Newpage(s.width, s.height, s.xdpi, s.ydpi)), "");
  EXPECT_EQ(Closepdf(pdf), "");
  const std::string text = Slurp(dir / "x.pdf");
  size_t at = 0;
  for (const Sheet& s : sheets) {
    at = text.find(s.box, at);
    EXPECT_NE(at, std::string::npos) << s.box;
  }
}

TEST(Pageout, PdfThatCannotBeWritten) {
  std::string error;
  EXPECT_EQ(Openpdf("/nonexistent/x.pdf", error), nullptr);
  EXPECT_EQ(error.rfind("cannot write /nonexistent/x.pdf: ", 0), 0u) << error;
}

}  // namespace
