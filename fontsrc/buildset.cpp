// Font sets: places the characters of a bitmap font in the 23 fonts of a set.
//
// The pinyin font holds printable ASCII at its own glyph (code 0x8000 + the ASCII value), then
// the tone-marked pinyin vowels, a few marks shared by Chinese and English text and U+FFFD at
// glyph 0xA0 upwards (then 0x80 to 0x9F). The punctuation font (slot 0) holds U+3000 to U+303F,
// U+FF01 to U+FF65 and the rest of GB2312 row 1. Slots 1 to 21 hold the GB2312 characters of
// rows 16 to 87 in GB2312 order, or the characters of a list file. No font uses glyph 0, so
// no character can take the line terminator 0x0000, and the pinyin font leaves glyphs 9, 10
// and 0xFF to the tab, the line end and the reserved code. A character the source font lacks
// takes no place.
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "fonts/font.h"
#include "graphics/graphics.h"
#include "text/charmap.h"
#include "text/fontset.h"
#include "text/utf8.h"
#include "fontsrc/buildset.h"
#include "fontsrc/sourcefont.h"

namespace {

// The line window prints rows 0 to 24 with the baseline at row 17; glyphs stay within rows 1
// to 23, so at most 16 rows above the baseline and 7 from it down.
constexpr int maxabove = 16, maxbelow = 7;
constexpr int maxwidth = 127;       // widths are signed 8-bit
constexpr long maximage = 0xFFFF;   // the largest block
constexpr int maxstrip = 4095 * 8;  // strip pixels, so that locns and the strip's width fit 16 bits
constexpr int numbered = setsize - 2;

constexpr char32_t pinyinvowels[] = {
    U'ā', U'á', U'ǎ', U'à', U'ē', U'é', U'ě', U'è', U'ī', U'í', U'ǐ', U'ì', U'ō', U'ó', U'ǒ', U'ò',
    U'ū', U'ú', U'ǔ', U'ù', U'ǖ', U'ǘ', U'ǚ', U'ǜ', U'ü', U'Ā', U'Á', U'Ǎ', U'À', U'Ē', U'É', U'Ě',
    U'È', U'Ī', U'Í', U'Ǐ', U'Ì', U'Ō', U'Ó', U'Ǒ', U'Ò', U'Ū', U'Ú', U'Ǔ', U'Ù', U'Ǖ', U'Ǘ', U'Ǚ',
    U'Ǜ', U'Ü', U'ê', U'Ê',
    // quotes, dashes, ellipsis and middle dot, which both scripts use, and the replacement mark
    U'‘', U'’', U'“', U'”', U'–', U'—', U'…', U'·', U'\uFFFD'};

struct Fontplan {
  std::vector<std::pair<int, char32_t>> glyphs;  // glyph number, character
  int stripwidth = 0;
};

struct Planner {
  explicit Planner(const Sourcefont& s) : source(s) {}
  const Sourcefont& source;
  std::unordered_set<char32_t> taken;
  Fontplan fonts[setsize];
  int height = 0, ascent = 0;
  int missing = 0;  // wanted characters that the source lacks
  int leftout = 0;  // characters with no room left for them
};

// The wanted characters that the source has and no font holds yet, in order, each once.
std::vector<char32_t> Available(Planner& p, const std::vector<char32_t>& wanted) {
  std::vector<char32_t> out;
  std::unordered_set<char32_t> seen;
  for (char32_t c : wanted) {
    if (p.taken.count(c) || !seen.insert(c).second) continue;
    if (!p.source.glyphs.count(c)) {
      ++p.missing;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// Adds the glyph to the font unless its strip image would pass the largest block or a signed
// 16-bit width.
bool Place(Planner& p, int k, int glyph, char32_t c) {
  Fontplan& f = p.fonts[k];
  const int width = p.source.glyphs.at(c).width;
  const long rowbytes = std::max(1, (f.stripwidth + width + 7) / 8);
  if (f.stripwidth + width > maxstrip || rowbytes * p.height > maximage) return false;
  f.glyphs.emplace_back(glyph, c);
  f.stripwidth += width;
  p.taken.insert(c);
  return true;
}

std::string Where(const Sourcefont& source, char32_t c) {
  return source.path + ":" + std::to_string(source.glyphs.at(c).line) + ": " + Describe(c);
}

// Sets the common height from every glyph that may be placed; false with a message at a glyph
// that is too wide or too tall for the line window.
bool Measure(Planner& p, const std::vector<char32_t>& all, std::string& error) {
  int above = 1, below = 0;
  for (char32_t c : all) {
    const Sourceglyph& g = p.source.glyphs.at(c);
    if (g.width > maxwidth) {
      error = Where(p.source, c) + " is " + std::to_string(g.width) +
              " pixels wide; a glyph may be at most 127";
      return false;
    }
    if (g.above > maxabove || g.below > maxbelow) {
      error = Where(p.source, c) + " has " + std::to_string(g.above) +
              " rows above the baseline and " + std::to_string(g.below) +
              " below; the line has room for 16 above and 7 below";
      return false;
    }
    above = std::max(above, g.above);
    below = std::max(below, g.below);
  }
  p.height = above + below;
  p.ascent = above;
  return true;
}

// Rows first to last of GB2312, cells 1 to 94, in GB2312 order, as the C library converts
// them; cells that hold no character are left out.
bool Gb2312(int first, int last, std::vector<char32_t>& out, std::string& error) {
  iconv_t cd = iconv_open("UTF-32LE", "GB2312");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = "the C library cannot convert from GB2312";
    return false;
  }
  for (int row = first; row <= last; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      char in[2] = {static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
      unsigned char got[8];
      char* ip = in;
      char* op = reinterpret_cast<char*>(got);
      std::size_t inleft = sizeof in, outleft = sizeof got;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &inleft, &op, &outleft) == static_cast<std::size_t>(-1) || outleft != 4)
        continue;
      out.push_back(got[0] | got[1] << 8 | got[2] << 16 | static_cast<char32_t>(got[3]) << 24);
    }
  }
  iconv_close(cd);
  return true;
}

// The characters of a UTF-8 list file, blanks and line ends left out.
bool Readchars(const std::string& path, std::vector<char32_t>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the character list";
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  int line = 1, column = 1;
  for (std::size_t pos = 0; pos < text.size(); ++column) {
    const char32_t c = Decodeutf8(text, pos);
    if (c == badchar) {
      error = path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": not UTF-8";
      return false;
    }
    if (c == U'\n') line++, column = 0;
    if (c != U' ' && c != U'\t' && c != U'\r' && c != U'\n' && c != 0x3000 && c != 0xFEFF)
      out.push_back(c);
  }
  return true;
}

bool Plan(Planner& p, const Buildoptions& options, std::string& error) {
  std::vector<char32_t> ascii, pinyin(std::begin(pinyinvowels), std::end(pinyinvowels)), punct,
      hanzi;
  for (char32_t c = 0x20; c <= 0x7E; ++c) ascii.push_back(c);
  for (char32_t c = 0x3000; c <= 0x303F; ++c) punct.push_back(c);
  for (char32_t c = 0xFF01; c <= 0xFF65; ++c) punct.push_back(c);
  if (!Gb2312(1, 1, punct, error)) return false;
  if (!(options.chars.empty() ? Gb2312(16, 87, hanzi, error)
                              : Readchars(options.chars, hanzi, error)))
    return false;

  // Each group loses what an earlier one holds; taken marks them while the groups are drawn up.
  std::vector<char32_t> groups[4] = {ascii, pinyin, punct, hanzi};
  std::vector<char32_t> all;
  for (auto& g : groups) {
    g = Available(p, g);
    p.taken.insert(g.begin(), g.end());
    all.insert(all.end(), g.begin(), g.end());
  }
  if (all.empty()) {
    error = p.source.path + ": the font has none of the characters a set holds";
    return false;
  }
  if (!Measure(p, all, error)) return false;
  p.taken.clear();

  const auto tight = [&](int k, char32_t c) {
    error = Fontfile(k) + ": the strip image would pass 65535 bytes at " + Describe(c) +
            "; the source glyphs are too wide";
    return false;
  };
  for (char32_t c : groups[0])
    if (!Place(p, 0, static_cast<int>(c), c)) return tight(0, c);
  std::vector<int> free;
  for (int g = 0xA0; g <= 0xFE; ++g) free.push_back(g);
  for (int g = 0x80; g <= 0x9F; ++g) free.push_back(g);
  std::size_t next = 0;
  for (char32_t c : groups[1]) {
    if (next == free.size())
      ++p.leftout;
    else if (!Place(p, 0, free[next++], c))
      return tight(0, c);
  }
  int glyph = 1;
  for (char32_t c : groups[2]) {
    if (glyph > 255)
      ++p.leftout;
    else if (!Place(p, 1, glyph++, c))
      return tight(1, c);
  }

  // A numbered font is full at glyph 255 or when its strip image is; the next one takes over.
  int k = 2;
  glyph = 1;
  for (char32_t c : groups[3]) {
    while (k < setsize && (glyph > 255 || !Place(p, k, glyph, c))) ++k, glyph = 1;
    if (k == setsize)
      ++p.leftout;
    else
      ++glyph;
  }
  return true;
}

// The font file image of one planned font: proportional, every glyph at the common baseline.
bool Writeplanned(const Planner& p, int k, int bearing, int widest, const std::string& path) {
  const Fontplan& plan = p.fonts[k];
  int last = 0, cellwidth = 0;
  for (auto [glyph, c] : plan.glyphs) {
    last = std::max(last, glyph);
    cellwidth = std::max(cellwidth, p.source.glyphs.at(c).width);
  }
  const std::size_t n = last + 1;
  const int rowbytes = std::max(1, (plan.stripwidth + 7) / 8);
  std::vector<uint8_t> offsets(n), widths(n, 0xFF);
  std::vector<int16_t> locns(n);
  std::vector<uint8_t> bits(static_cast<std::size_t>(rowbytes) * p.height);
  Bitmap strip{static_cast<int16_t>(rowbytes * 8), static_cast<int16_t>(p.height), bits.data()};
  int16_t x = 0;
  for (auto [glyph, c] : plan.glyphs) {
    const Sourceglyph& g = p.source.glyphs.at(c);
    const Bitmap cell{static_cast<int16_t>(g.width), static_cast<int16_t>(g.above + g.below),
                      const_cast<uint8_t*>(g.bits.data())};
    const Rect to{x, static_cast<int16_t>(p.ascent - g.above), cell.width, cell.height};
    Copybits(&cell, Point{0, 0}, strip, to, to);
    widths[glyph] = static_cast<uint8_t>(g.width);
    locns[glyph] = x;
    x = static_cast<int16_t>(x + g.width);
  }
  Font font{};
  font.fixed = 0;
  font.first = 0;
  font.last = static_cast<uint16_t>(last);
  font.cellwidth = static_cast<uint8_t>(plan.glyphs.empty() ? widest : cellwidth);
  font.rowbytes = static_cast<uint16_t>(rowbytes);
  font.bearing = static_cast<uint8_t>(bearing);
  font.height = static_cast<uint8_t>(p.height);
  font.ascent = static_cast<uint8_t>(p.ascent);
  font.descent = static_cast<uint8_t>(p.height - p.ascent);
  font.offsets = offsets.data();
  font.widths = widths.data();
  font.bits = bits.data();
  font.locns = locns.data();
  return Writefont(font, path.c_str()) == 1;
}

}  // namespace

int Buildset(const std::string& source, const std::string& outdir, const Buildoptions& options) {
  Sourcefont font;
  std::string error;
  if (!Readsource(source, font, error)) {
    std::fprintf(stderr, "glyphfont: %s\n", error.c_str());
    return 1;
  }
  Planner p(font);
  if (!Plan(p, options, error)) {
    std::fprintf(stderr, "glyphfont: %s\n", error.c_str());
    return 1;
  }
  int widest = 0;
  for (const Fontplan& f : p.fonts)
    for (auto [glyph, c] : f.glyphs) widest = std::max(widest, font.glyphs.at(c).width);

  std::error_code ec;
  std::filesystem::create_directories(outdir, ec);
  std::vector<Mapentry> entries;
  for (int k = 0; k < setsize; ++k) {
    const std::string path = (std::filesystem::path(outdir) / Fontfile(k)).string();
    if (!Writeplanned(p, k, k == 0 ? 0 : options.bearing, widest, path)) {
      std::fprintf(stderr, "glyphfont: %s: cannot write the font\n", path.c_str());
      return 1;
    }
    const int high = k == 0 ? 0x80 : k - 1;
    for (auto [glyph, c] : p.fonts[k].glyphs)
      entries.push_back({c, static_cast<GlyphCode>(high << 8 | glyph)});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Mapentry& a, const Mapentry& b) { return a.code < b.code; });
  const std::string map = (std::filesystem::path(outdir) / mapfile).string();
  if (!Writemap(map, entries)) {
    std::fprintf(stderr, "glyphfont: %s: cannot write the character map\n", map.c_str());
    return 1;
  }

  std::size_t hanzi = 0;
  int used = 0;
  for (int k = 2; k < setsize; ++k) {
    hanzi += p.fonts[k].glyphs.size();
    if (!p.fonts[k].glyphs.empty()) ++used;
  }
  std::printf(
      "glyphfont: %zu glyphs in %s: pinyin font %zu, punctuation font %zu, %zu in %d of %d "
      "numbered fonts; height %d, ascent %d\n",
      entries.size(), outdir.c_str(), p.fonts[0].glyphs.size(), p.fonts[1].glyphs.size(), hanzi,
      used, numbered, p.height, p.ascent);
  if (p.missing)
    std::printf("glyphfont: %d wanted characters are not in %s\n", p.missing, source.c_str());
  if (p.leftout) std::printf("glyphfont: %d characters left out for want of room\n", p.leftout);
  return 0;
}
