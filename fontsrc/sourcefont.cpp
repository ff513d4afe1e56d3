#include "fontsrc/sourcefont.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

#include "text/utf8.h"

namespace {

// Decodes pairs of hex digits into bytes; false at a digit that is not hex.
bool Hexbytes(std::string_view digits, uint8_t* out) {
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    const int hi = Hexdigit(digits[i]), lo = Hexdigit(digits[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i / 2] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

struct Reader {
  const std::string& path;
  std::string& error;
  int number = 0;

  bool Fail(const std::string& text) {
    error = path + ":" + std::to_string(number) + ": " + text;
    return false;
  }
};

// Unifont glyphs are 16 rows: 14 above the baseline and 2 below it.
constexpr int hexrows = 16, hexabove = 14;

bool Readhex(std::istream& in, Sourcefont& font, Reader& r) {
  std::string line;
  while (std::getline(in, line)) {
    ++r.number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return r.Fail("expected \"XXXX:hexdigits\"");
    unsigned long c = 0;
    if (colon < 4 || colon > 6) return r.Fail("the character needs 4 to 6 hex digits");
    for (std::size_t i = 0; i < colon; ++i) {
      const int d = Hexdigit(line[i]);
      if (d < 0) return r.Fail("the character is not hex");
      c = c << 4 | d;
    }
    if (c > 0x10FFFF) return r.Fail("not a Unicode character");
    const std::string_view digits = std::string_view(line).substr(colon + 1);
    if (digits.size() != 32 && digits.size() != 64)
      return r.Fail("a glyph has 32 hex digits (8 x 16 pixels) or 64 (16 x 16), not " +
                    std::to_string(digits.size()));
    Sourceglyph g;
    g.width = digits.size() == 32 ? 8 : 16;
    g.above = hexabove;
    g.below = hexrows - hexabove;
    g.line = r.number;
    g.bits.resize(digits.size() / 2);
    if (!Hexbytes(digits, g.bits.data())) return r.Fail("the glyph bits are not hex");
    if (!font.glyphs.emplace(static_cast<char32_t>(c), std::move(g)).second)
      return r.Fail("the character has a glyph already");
  }
  return true;
}

// Integer words of a BDF line after its keyword; false unless there are exactly n.
bool Numbers(std::string_view rest, int n, int* out) {
  std::istringstream words{std::string(rest)};
  std::string w;
  int k = 0;
  while (words >> w) {
    if (k == n) return false;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out[k]);
    if (ec != std::errc() || end != w.data() + w.size()) return false;
    ++k;
  }
  return k == n;
}

struct Bdfglyph {
  int encoding = -1;
  bool hasencoding = false, hasbbx = false, hasdwidth = false;
  int dwidth = 0;
  int bbx[4] = {0, 0, 0, 0};  // width, height, x offset, y offset of the bitmap's lower left
  int line = 0;
};

// Places the glyph's bitmap rows (bbx width x height, stride of the bitmap) in its cell: from
// the pen to the advance, widened to take any ink left of the pen or past the advance, and
// from the top of the ink to the bottom of the ink, baseline included.
Sourceglyph Cell(const Bdfglyph& b, const std::vector<uint8_t>& rows) {
  const int w = b.bbx[0], h = b.bbx[1], xoff = b.bbx[2], yoff = b.bbx[3];
  const int x0 = std::min(0, xoff), x1 = std::max(b.dwidth, xoff + w);
  Sourceglyph g;
  g.width = x1 - x0;
  g.above = std::max(0, yoff + h);
  g.below = std::max(0, -yoff);
  g.line = b.line;
  const int stride = (g.width + 7) / 8, instride = (w + 7) / 8;
  g.bits.assign(static_cast<std::size_t>(stride) * (g.above + g.below), 0);
  for (int j = 0; j < h; ++j) {
    const int row = g.above - 1 - (yoff + h - 1 - j);
    for (int x = 0; x < w; ++x) {
      if (!(rows[j * instride + x / 8] >> (7 - x % 8) & 1)) continue;
      const int col = xoff + x - x0;
      g.bits[row * stride + col / 8] |= static_cast<uint8_t>(0x80 >> (col % 8));
    }
  }
  return g;
}

bool Readbdf(std::istream& in, Sourcefont& font, Reader& r) {
  std::string line;
  int fontdwidth = -1;
  bool inchar = false, started = false;
  Bdfglyph b;
  while (std::getline(in, line)) {
    ++r.number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t blank = line.find_first_of(" \t");
    const std::string_view key = std::string_view(line).substr(0, blank);
    const std::string_view rest =
        blank == std::string::npos ? std::string_view() : std::string_view(line).substr(blank);
    if (!started) {
      if (key != "STARTFONT") return r.Fail("a BDF font begins with STARTFONT");
      started = true;
      continue;
    }
    if (key == "ENDFONT") {
      if (inchar) return r.Fail("ENDFONT inside a glyph");
      return true;
    }
    if (key == "STARTCHAR") {
      if (inchar) return r.Fail("STARTCHAR before the ENDCHAR of the glyph before");
      inchar = true;
      b = Bdfglyph{};
      b.line = r.number;
      continue;
    }
    if (!inchar) {
      int n[2];
      if (key == "DWIDTH") {
        if (!Numbers(rest, 2, n) || n[0] < 0) return r.Fail("DWIDTH needs two numbers");
        fontdwidth = n[0];
      }
      continue;
    }
    if (key == "ENCODING") {
      int n[2];
      if (Numbers(rest, 2, n) && n[0] == -1) {
        b.encoding = n[1];
      } else if (Numbers(rest, 1, n)) {
        b.encoding = n[0];
      } else {
        return r.Fail("ENCODING needs a number");
      }
      b.hasencoding = true;
    } else if (key == "DWIDTH") {
      int n[2];
      if (!Numbers(rest, 2, n) || n[0] < 0)
        return r.Fail("DWIDTH needs two numbers, the first not negative");
      b.dwidth = n[0];
      b.hasdwidth = true;
    } else if (key == "BBX") {
      if (!Numbers(rest, 4, b.bbx) || b.bbx[0] < 0 || b.bbx[1] < 0)
        return r.Fail("BBX needs four numbers: width, height, x and y offset");
      b.hasbbx = true;
    } else if (key == "BITMAP") {
      if (!b.hasencoding) return r.Fail("BITMAP before ENCODING");
      if (!b.hasbbx) return r.Fail("BITMAP before BBX");
      if (!b.hasdwidth) {
        b.dwidth = fontdwidth >= 0 ? fontdwidth : std::max(0, b.bbx[2] + b.bbx[0]);
      }
      const int w = b.bbx[0], h = b.bbx[1], instride = (w + 7) / 8;
      std::vector<uint8_t> rows(static_cast<std::size_t>(instride) * h);
      int j = 0;
      while (std::getline(in, line)) {
        ++r.number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "ENDCHAR") break;
        if (j == h) return r.Fail("more bitmap rows than the BBX height " + std::to_string(h));
        if (line.size() % 2 != 0 || line.size() < 2u * instride)
          return r.Fail("a bitmap row of " + std::to_string(w) + " pixels needs " +
                        std::to_string(2 * instride) + " hex digits");
        // Digits past the BBX width pad the row and carry no pixels.
        if (!Hexbytes(std::string_view(line).substr(0, 2 * instride), &rows[j * instride]) ||
            std::any_of(line.begin() + 2 * instride, line.end(),
                        [](char ch) { return Hexdigit(ch) < 0; }))
          return r.Fail("the bitmap row is not hex");
        ++j;
      }
      if (line != "ENDCHAR") return r.Fail("the file ends inside a bitmap");
      if (j < h)
        return r.Fail("ENDCHAR after " + std::to_string(j) + " bitmap rows, the BBX height is " +
                      std::to_string(h));
      inchar = false;
      if (b.encoding < 0) continue;  // a glyph without a character
      if (b.encoding > 0x10FFFF) {
        r.number = b.line;
        return r.Fail("the glyph's ENCODING is not a Unicode character");
      }
      if (!font.glyphs.emplace(static_cast<char32_t>(b.encoding), Cell(b, rows)).second) {
        r.number = b.line;
        return r.Fail("the glyph's character has a glyph already");
      }
    } else if (key == "ENDCHAR") {
      return r.Fail("ENDCHAR without BITMAP");
    }
  }
  return r.Fail(started ? "the file ends without ENDFONT" : "the file is empty");
}

}  // namespace

bool Readsource(const std::string& path, Sourcefont& font, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the font";
    return false;
  }
  font.path = path;
  Reader r{path, error};
  std::string start(9, '\0');
  in.read(start.data(), 9);
  in.clear();
  in.seekg(0);
  const bool bdf = start == "STARTFONT" || path.ends_with(".bdf");
  return bdf ? Readbdf(in, font, r) : Readhex(in, font, r);
}
