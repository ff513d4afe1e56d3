// glyphfont show: a font file's header, tables and glyphs, as text or as a PNG sheet.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "fonts/font.h"
#include "graphics/graphics.h"
#include "tools/glyphfont.h"
#include "preview/pageout.h"

namespace {

constexpr int scale = 3;  // sheet pixels per font pixel

// The width entry that drawing code c uses (Drawglyph's rule for 0xFF), or -1 for a code
// with no glyph of its own.
int Width(const Font& f, int c) {
  const uint8_t w = f.widths[c - f.first];
  return w == 0xFF ? -1 : static_cast<int8_t>(w);
}

// Draws code c with its glyph rectangle's left edge at column x of row band y (the band's top
// row) on dst.
void Draw(Bitmap& dst, const Font& f, int c, int x, int y) {
  // A combining mark draws left of the pen.
  const int mark = static_cast<int>(Markoffset(f, Glyphindex(f, static_cast<unsigned>(c))));
  Point pen{static_cast<int16_t>(x + f.bearing + mark), static_cast<int16_t>(y + f.ascent)};
  Drawglyph(dst, f, pen, static_cast<uint16_t>(c));
}

void Printtext(const Font& f) {
  std::printf(
      "fixed %u\nfirst %u\nlast %u\ncellwidth %u\nrowbytes %u\nbearing %u\n"
      "height %u\nascent %u\ndescent %u\nspare %u\n",
      f.fixed, f.first, f.last, f.cellwidth, f.rowbytes, f.bearing, f.height, f.ascent, f.descent,
      f.spare);
  std::printf("\ncode  width  locn  offset\n");
  for (int c = f.first; c <= f.last; ++c) {
    const int i = c - f.first;
    if (f.widths[i] == 0xFF)
      std::printf("0x%02X  none   %5d  %u\n", c, f.locns[i], f.offsets[i]);
    else
      std::printf("0x%02X  %4d   %5d  %u\n", c, static_cast<int8_t>(f.widths[i]), f.locns[i],
                  f.offsets[i]);
  }
  for (int c = f.first; c <= f.last; ++c) {
    const int w = Width(f, c);
    if (w < 0) continue;
    std::printf("\nglyph 0x%02X width %d locn %d\n", c, w, f.locns[c - f.first]);
    if (w == 0) continue;
    std::vector<uint8_t> bits(static_cast<std::size_t>(Stride(static_cast<int16_t>(w))) * f.height);
    Bitmap cell{static_cast<int16_t>(w), f.height, bits.data()};
    Draw(cell, f, c, 0, 0);
    for (int16_t y = 0; y < f.height; ++y) {
      std::string row;
      for (int16_t x = 0; x < w; ++x) row += Getpixel(cell, Point{x, y}) ? '#' : '.';
      std::printf("%s%s\n", row.c_str(), y == f.ascent ? "  baseline" : "");
    }
  }
}

// A sheet of 16 cells a row, cell number = code, each glyph drawn as the glyph drawer draws it,
// between dotted grid lines, every glyph pixel scale x scale; 1-bit, at the printer's 75 dpi
// scaled.
std::string Writesheet(const Font& f, const std::string& path) {
  int widest = 1;
  for (int c = f.first; c <= f.last; ++c) widest = std::max(widest, Width(f, c));
  const int cellw = widest + 1, cellh = f.height + 1;
  const int width = 16 * cellw + 1, height = (f.last / 16 + 1) * cellh + 1;
  std::vector<uint8_t> bits(static_cast<std::size_t>(Stride(static_cast<int16_t>(width))) * height);
  Bitmap sheet{static_cast<int16_t>(width), static_cast<int16_t>(height), bits.data()};
  for (int c = f.first; c <= f.last; ++c)
    if (Width(f, c) > 0) Draw(sheet, f, c, c % 16 * cellw + 1, c / 16 * cellh + 1);

  Page page = Newpage(width * scale, height * scale, 75 * scale, 75 * scale);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const int16_t sx = static_cast<int16_t>(x / scale), sy = static_cast<int16_t>(y / scale);
      const bool grid = (x % (cellw * scale) == 0 || y % (cellh * scale) == 0) && (x + y) % 2 == 0;
      if (grid || Getpixel(sheet, Point{sx, sy}))
        page.bits[static_cast<std::size_t>(y) * page.stride + x / 8] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return Writepagepng(page, path);
}

}  // namespace

int Showfont(const std::string& path, const std::string& png) {
  // The tool says which file first, in its own words; Openfont would say it again.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) {
    std::perror(("glyphfont: " + path).c_str());
    return 1;
  }
  std::fclose(probe);
  std::FILE* file = Openfont(path.c_str());
  if (!file) return 1;
  bool damaged = false;
  Font* f = Readfont(file, path.c_str(), damaged);
  std::fclose(file);
  if (!f) {
    std::fprintf(stderr, "glyphfont: %s: not a font file\n", path.c_str());
    return 1;
  }
  // A font cut short or unreadable is shown as far as it loaded, and the run fails.
  int status = damaged ? 1 : 0;
  if (png.empty()) {
    Printtext(*f);
  } else if (const std::string error = Writesheet(*f, png); !error.empty()) {
    std::fprintf(stderr, "glyphfont: %s\n", error.c_str());
    status = 1;
  }
  Freefont(f);
  return status;
}
