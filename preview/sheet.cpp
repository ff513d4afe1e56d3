#include "preview/sheet.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "preview/textfont.h"

namespace {

// Findpaper returns pointers into this table, which lives as long as the program.
constexpr Paper papers[] = {
    {"letter", 6120, 7920, false},  {"a4", 5953, 8419, false},
    {"legal", 6120, 10080, false},  {"executive", 5220, 7560, false},
    {"fanfold", 6120, 7920, true},
};

int Scale(int decipoints, int dpi) {
  return static_cast<int>((static_cast<int64_t>(decipoints) * dpi + 360) / 720);
}

// The logical rectangle on the sheet, in sheet pixels, for the press's turn.
void Turn(const Press& p, int& x, int& y, int w, int h) {
  const int W = p.page.width, H = p.page.height;
  int X, Y;
  // Only the corner is turned; for odd turns the caller exchanges w and h. With turn 1 and no
  // offsets on a sheet 3300 high, a 10 x 20 block at (0, 0) has its corner at X = 0, Y = 3290.
  switch (p.turn) {
    case 1: X = p.offy + y, Y = H - p.offx - x - w; break;
    case 2: X = W - p.offx - x - w, Y = H - p.offy - y - h; break;
    case 3: X = W - p.offy - y - h, Y = p.offx + x; break;
    default: X = p.offx + x, Y = p.offy + y; break;
  }
  x = X, y = Y;
}

// The sheet's pixels are allocated when first needed: a stream that inks nothing costs none.
void Allocate(Page& page) {
  if (page.bits.empty()) page.bits.assign(static_cast<size_t>(page.stride) * page.height, 0);
}

// Sets the pixels of the rectangle, clipped to the page: whole bytes at once between its
// partial first and last.
void Fill(Page& page, int x, int y, int w, int h) {
  const int x0 = std::max(x, 0), x1 = std::min(x + w, page.width);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, page.height);
  if (x0 >= x1) return;
  const int k0 = x0 / 8, k1 = (x1 - 1) / 8;
  // For x = 3 and w = 7, pixels 3 to 9 are set: head is 0x1F in byte 0 and tail 0xC0 in byte 1.
  const uint8_t head = static_cast<uint8_t>(0xFF >> x0 % 8), tail = static_cast<uint8_t>(0xFF << (7 - (x1 - 1) % 8));
  for (int r = y0; r < y1; ++r) {
    uint8_t* row = page.bits.data() + static_cast<size_t>(r) * page.stride;
    if (k0 == k1) {
      // Both ends lie in one byte, so only the bits in both masks belong to the rectangle.
      row[k0] |= head & tail;
      continue;
    }
    row[k0] |= head;
    std::fill(row + k0 + 1, row + k1, uint8_t{0xFF});
    row[k1] |= tail;
  }
}

}  // namespace

const Paper* Findpaper(std::string_view name) {
  for (const Paper& paper : papers)
    if (name == paper.name) return &paper;
  return nullptr;
}

std::string Papernames() {
  std::string names;
  for (const Paper& paper : papers) names += (names.empty() ? "" : ", ") + std::string(paper.name);
  return names;
}

namespace {

// Far off any sheet is as good as at the limit, and leaves room to add a cell's size.
int Topixels(int64_t units, int dpi, int upi) {
  constexpr int64_t far = int64_t{1} << 30;
  return static_cast<int>(std::clamp<int64_t>(units * dpi / upi, -far, far));
}

}  // namespace

int Pixels(const Press& p, int64_t units) {
  return Topixels(units, p.xdpi, p.upi);
}

int Rows(const Press& p, int64_t units) {
  return Topixels(units, p.ydpi, p.upi);
}

void Loadpaper(Press& p, const Paper& paper) {
  p.paper = paper;
  const int w = Scale(paper.width, p.xdpi), h = Scale(paper.height, p.ydpi);
  p.page = Page{w, h, (w + 7) / 8, p.xdpi, p.ydpi, {}};
  p.marked = false;
}

int Logicalwidth(const Press& p) {
  // An odd turn exchanges the sheet's sides. The offset is taken off twice, as a margin on both
  // sides.
  return (p.turn % 2 ? p.page.height : p.page.width) - 2 * p.offx;
}

int Logicalheight(const Press& p) {
  return p.turn % 2 ? p.page.width - 2 * p.offy : p.page.height - 2 * p.offy;
}

bool Fail(Press& p, size_t at, const std::string& text) {
  // A later error replaces an earlier one, whereas Warn keeps the first.
  p.result.error = "offset " + std::to_string(at) + ": " + text;
  p.damaged = true;
  p.failat = at;
  return false;
}

void Warn(Press& p, size_t at, const std::string& text) {
  if (p.result.warning.empty()) p.result.warning = "offset " + std::to_string(at) + ": " + text;
}

void Cut(Press& p, size_t at, const std::string& command) {
  Warn(p, at, command + ": ink past the printable width is cut");
}

bool Stray(Press& p, size_t at, uint8_t c) {
  char text[48];
  std::snprintf(text, sizeof text, "stray byte 0x%02X outside a command", c);
  return Fail(p, at, text);
}

std::string Show(uint8_t c) {
  // A space counts as unprintable here, so that it shows in a message as 0x20.
  if (c > 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", c);
  return hex;
}

void Needpitch(Press& p, int across, int down) {
  if (across) p.xlcm = std::lcm(p.xlcm, across);
  if (down) p.ylcm = std::lcm(p.ylcm, down);
}

namespace {

// The dots an inch that make units of the cursor whole: 1/upi in reduced.
int Perinch(const Press& p, int64_t units) {
  units = units < 0 ? -units : units;
  return units ? static_cast<int>(p.upi / std::gcd<int64_t>(units, p.upi)) : 1;
}

}  // namespace

void Needacross(Press& p, int64_t units) {
  Needpitch(p, Perinch(p, units), 0);
}

void Needdown(Press& p, int64_t units) {
  Needpitch(p, 0, Perinch(p, units));
}

bool Putsheet(Press& p, size_t at) {
  // Returns before the sink is used, which a dry press need not have. Clearing marked lets the
  // interpreter see a fresh sheet as in a real run.
  if (p.dry) {
    p.marked = false;
    return true;
  }
  if (p.result.pages == p.maxpages) {
    // damaged stays false here and on a sink error, since the stream itself is not at fault.
    p.result.error = "offset " + std::to_string(at) + ": past the page limit of " + std::to_string(p.maxpages);
    return false;
  }
  Allocate(p.page);
  std::string err = (*p.sink)(p.page, p.result.pages + 1);
  if (!err.empty()) {
    p.result.error = std::move(err);
    return false;
  }
  ++p.result.pages;
  // The same pixels serve the next sheet, so a sink that keeps the page must copy it before
  // returning.
  std::fill(p.page.bits.begin(), p.page.bits.end(), 0);
  p.marked = false;
  return true;
}

bool Ink(Press& p, int x, int y, int w, int h) {
  // Set before clipping, so a block that is cut entirely still counts as ink.
  p.marked = true;
  const int x0 = std::max(x, p.clipx), x1 = std::min(x + w, p.clipx + p.clipw);
  const int y0 = std::max(y, p.clipy), y1 = std::min(y + h, p.clipy + p.cliph);
  if (x0 < x1 && y0 < y1 && !p.dry) {
    int X = x0, Y = y0;
    Turn(p, X, Y, x1 - x0, y1 - y0);
    Allocate(p.page);
    const bool sideways = p.turn % 2;
    Fill(p.page, X, Y, sideways ? y1 - y0 : x1 - x0, sideways ? x1 - x0 : y1 - y0);
  }
  // Only a cut at the left or right is reported; one at the top or bottom is not.
  return x0 == x && x1 == x + w;
}

namespace {

bool Bit(const uint8_t* bits, int64_t i) {
  // Dot 10 is mask 0x20 of byte 1.
  return bits[i / 8] & (0x80 >> i % 8);
}

// A row of single pixels on an unturned page: its bytes shifted into place.
bool Plainrow(Press& p, int x, int y, const uint8_t* bits, int64_t n) {
  const int64_t first = std::max<int64_t>(p.clipx - x, 0);
  const int64_t last = std::clamp<int64_t>(int64_t{p.clipx} + p.clipw - x, first, n);
  bool whole = true;
  for (int64_t i = 0; i < first && whole; ++i) whole = !Bit(bits, i);
  // Only a set bit past the edge is a cut, so a row padded with blank dots gives no warning.
  for (int64_t i = last; i < n && whole; ++i) whole = !Bit(bits, i);
  if (y < p.clipy || y >= p.clipy + p.cliph || first >= last) return whole;
  const int64_t X = p.offx + x, Y = p.offy + y;
  // The offset can push the logical page past the sheet's edge, so the dots are clipped again to
  // the sheet. What is lost here does not change whole.
  const int64_t from = std::max(first, -X), to = std::min<int64_t>(last, p.page.width - X);
  if (Y < 0 || Y >= p.page.height || from >= to) return whole;
  Allocate(p.page);
  uint8_t* row = p.page.bits.data() + Y * p.page.stride;
  // Source byte k lands at sheet pixel X + 8k, split over two bytes unless aligned.
  const int shift = static_cast<int>((X % 8 + 8) % 8);
  for (int64_t k = from / 8; k <= (to - 1) / 8; ++k) {
    uint8_t v = bits[k];
    if (k == from / 8) v &= static_cast<uint8_t>(0xFF >> from % 8);
    if (k == (to - 1) / 8) v &= static_cast<uint8_t>(0xFF << (7 - (to - 1) % 8));
    if (!v) continue;
    // With X = 13 the shift is 5: source byte 0 puts its top 3 bits at the end of sheet byte 1 and
    // its low 5 at the start of byte 2.
    const int64_t d = (X + 8 * k - shift) / 8;
    row[d] |= static_cast<uint8_t>(v >> shift);
    if (shift && d + 1 < p.page.stride) row[d + 1] |= static_cast<uint8_t>(v << (8 - shift));
  }
  return whole;
}

}  // namespace

bool Inkrow(Press& p, int x, int y, const uint8_t* bits, int64_t n, int pitch, int w, int h) {
  p.marked = true;
  if (p.dry) return true;  // a dry run learns nothing from the dots
  if (p.turn == 0 && pitch == 1 && w == 1 && h == 1) return Plainrow(p, x, y, bits, n);
  bool whole = true;
  for (int64_t i = 0; i < n;) {
    if (!Bit(bits, i)) {
      ++i;
      continue;
    }
    // Dots that touch are one block; dots narrower than their pitch each their own.
    int64_t j = i + 1;
    while (j < n && pitch == w && Bit(bits, j)) ++j;
    whole &= Ink(p, x + static_cast<int>(i) * pitch, y, static_cast<int>(j - i - 1) * pitch + w, h);
    i = j;
  }
  return whole;
}

bool Inkchar(Press& p, uint8_t c, int x, int y, int w, int h) {
  bool whole = true;
  // marked is set only through Ink, so a glyph without inked cells leaves it alone.
  Drawglyph(c, w, h, [&](int dx, int dy, int dw, int dh) { whole &= Ink(p, x + dx, y + dy, dw, dh); });
  return whole;
}

void Markdamage(Press& p, int y) {
  if (p.dry) return;
  Allocate(p.page);
  // Drawn straight on the sheet, unturned and unclipped, so that it shows wherever it falls.
  const int band = std::max(p.ydpi / 8, 8);
  y = std::clamp(y, 0, std::max(p.page.height - 3 * band, 0));
  for (int r = 0; r < band; ++r)
    for (int x = (r * 2) % band - band; x < p.page.width; x += band) Fill(p.page, x, y + r, band / 2, 1);
  char text[64];
  std::snprintf(text, sizeof text, "DAMAGED STREAM, OFFSET %zu", p.failat);
  const int cellw = p.xdpi / 10, cellh = p.ydpi / 6;
  int x = p.xdpi / 4;
  for (const char* s = text; *s; ++s, x += cellw)
    Drawglyph(static_cast<uint8_t>(*s), cellw, cellh,
              [&](int dx, int dy, int dw, int dh) { Fill(p.page, x + dx, y + band + dy, dw, dh); });
  // The damage is the error to report, whatever putting the sheet out says.
  const std::string error = p.result.error;
  Putsheet(p, p.failat);
  p.result.error = error;
}
