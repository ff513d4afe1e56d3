#include "preview/preview.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int maxvalue = 32767;  // the largest value a PCL command takes
constexpr int maxcolumns = 960;  // an 8-inch line of double-density columns

// Everything the printer knows while it reads the stream.
struct Printer {
  std::span<const uint8_t> in;
  size_t pos = 0;
  Streamkind kind;
  Layout layout;
  int sub;  // cursor units per pixel row: laser 1, dots 3 (1/1080 in)
  Page page;
  int64_t y;  // cursor, units below the sheet's top edge
  int x;      // cursor, pixels right of the sheet's left edge
  bool marked = false;
  int spacing;  // line feed, in cursor units
  int maxpages;
  const Pagesink& sink;
  Preview result;
  int scale = 4;  // laser: pixels per raster dot
  bool raster = false;
  int rasterx = 0;
};

bool Fail(Printer& p, size_t at, const std::string& text) {
  p.result.error = "offset " + std::to_string(at) + ": " + text;
  return false;
}

// A byte as it stands in a command: printable as itself, otherwise in hex.
std::string Show(uint8_t c) {
  if (c > 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", c);
  return hex;
}

void Home(Printer& p) {
  p.x = p.layout.left;
  p.y = static_cast<int64_t>(p.layout.top) * p.sub;
}

// Hands the sheet to the sink and starts a blank one with the cursor at its top-left.
bool Putpage(Printer& p, size_t at) {
  if (p.result.pages == p.maxpages)
    return Fail(p, at, "past the page limit of " + std::to_string(p.maxpages));
  std::string err = p.sink(p.page, p.result.pages + 1);
  if (!err.empty()) {
    p.result.error = std::move(err);
    return false;
  }
  ++p.result.pages;
  std::fill(p.page.bits.begin(), p.page.bits.end(), 0);
  p.marked = false;
  Home(p);
  return true;
}

// Moves the cursor down; far past the bottom edge is as good as at it.
void Feed(Printer& p, int64_t units) {
  p.y = std::min(p.y + units, static_cast<int64_t>(p.page.height) * p.sub);
}

// Makes room for h pixel rows at the cursor: on a new sheet when they would reach past the
// bottom edge. Returns the top row, or -1 on an error.
int Place(Printer& p, size_t at, int h) {
  if (p.y / p.sub + h > p.page.height && !Putpage(p, at)) return -1;
  p.marked = true;
  return static_cast<int>(p.y / p.sub);
}

// Inks the w x h block at (x, y); false when part of it lies past the printable width.
bool Dot(Printer& p, int x, int y, int w, int h) {
  const int right = std::min(x + w, p.layout.right);
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < right; ++c)
      p.page.bits[static_cast<size_t>(r) * p.page.stride + c / 8] |= static_cast<uint8_t>(0x80 >> c % 8);
  return right == x + w;
}

void Cut(Printer& p, size_t at, const std::string& name) {
  if (p.result.warning.empty())
    p.result.warning = "offset " + std::to_string(at) + ": " + name +
                       ": ink past the printable width is cut";
}

bool Stray(Printer& p, size_t at, uint8_t c) {
  char text[48];
  std::snprintf(text, sizeof text, "stray byte 0x%02X outside a command", c);
  return Fail(p, at, text);
}

// ESC * b n W and n bytes: one raster row at the cursor.
bool Row(Printer& p, size_t at, int count) {
  const size_t left = p.in.size() - p.pos;
  if (static_cast<size_t>(count) > left)
    return Fail(p, at, "ESC * b W: " + std::to_string(count) +
                           " data bytes announced, the stream ends after " + std::to_string(left));
  if (!p.raster) p.raster = true, p.rasterx = p.layout.left;
  const int top = Place(p, at, p.scale);
  if (top < 0) return false;
  bool whole = true;
  for (int i = 0; i < count * 8; ++i)
    if (p.in[p.pos + i / 8] & (0x80 >> i % 8))
      whole &= Dot(p, p.rasterx + i * p.scale, top, p.scale, p.scale);
  if (!whole) Cut(p, at, "ESC * b W");
  p.pos += count;
  Feed(p, p.scale * p.sub);
  return true;
}

// One parameterized laser command: parameter and group character, value, terminator.
bool Pclcommand(Printer& p, size_t at, uint8_t param, uint8_t group, int value, uint8_t term) {
  const std::string name = "ESC " + Show(param) + " " + Show(group) + " " + Show(term);
  if (param == '*' && group == 't' && term == 'R') {
    const int scales[][2] = {{75, 4}, {100, 3}, {150, 2}, {300, 1}};
    for (const auto& s : scales)
      if (value == s[0]) return p.scale = s[1], true;
    return Fail(p, at, name + ": " + std::to_string(value) +
                           " dpi is none of the raster resolutions 75, 100, 150, 300");
  }
  if (param == '&' && group == 'a' && term == 'C') {
    p.x = p.layout.left + value * p.layout.dpi / 10;
    return true;
  }
  if (param == '*' && group == 'r' && term == 'A') {
    if (value > 1) return Fail(p, at, name + ": start mode " + std::to_string(value) + " unknown");
    p.raster = true;
    p.rasterx = value == 1 ? p.x : p.layout.left;
    return true;
  }
  if (param == '*' && group == 'r' && term == 'B') {
    p.raster = false;
    return true;
  }
  if (param == '*' && group == 'b' && term == 'W') return Row(p, at, value);
  return Fail(p, at, "ESC " + Show(param) + " " + Show(group) + " " + std::to_string(value) + " " +
                         Show(term) + ": unknown command");
}

// A laser escape sequence after its ESC at offset at: ESC E, or ESC, a parameter and a group
// character, then values each ended by a terminator; a lower-case terminator chains the next.
bool Pcl(Printer& p, size_t at) {
  if (p.pos == p.in.size()) return Fail(p, at, "ESC: the stream ends inside the command");
  const uint8_t param = p.in[p.pos++];
  if (param == 'E') {
    if (p.marked && !Putpage(p, at)) return false;
    p.scale = 4, p.raster = false;
    Home(p);
    return true;
  }
  if (param < 0x21 || param > 0x2F) return Fail(p, at, "ESC " + Show(param) + ": unknown command");
  const std::string name = "ESC " + Show(param);
  if (p.pos == p.in.size()) return Fail(p, at, name + ": the stream ends inside the command");
  const uint8_t group = p.in[p.pos++];
  if (group < 0x60 || group > 0x7E)
    return Fail(p, at, name + " " + Show(group) + ": unknown command");
  for (;;) {
    const size_t digits = p.pos;
    int value = 0;
    while (p.pos < p.in.size() && p.in[p.pos] >= '0' && p.in[p.pos] <= '9')
      value = std::min(value * 10 + (p.in[p.pos++] - '0'), maxvalue + 1);
    if (value > maxvalue) {
      const size_t n = p.pos - digits;
      const std::string shown(p.in.begin() + digits, p.in.begin() + digits + std::min<size_t>(n, 12));
      return Fail(p, at, name + " " + Show(group) + ": value " + shown + (n > 12 ? "..." : "") +
                             " exceeds " + std::to_string(maxvalue));
    }
    if (p.pos == p.in.size())
      return Fail(p, at, name + " " + Show(group) + ": the stream ends inside the command");
    const uint8_t term = p.in[p.pos++];
    const bool chained = term >= 0x60 && term <= 0x7E;
    if (!chained && (term < 0x40 || term > 0x5E))
      return Fail(p, at, name + " " + Show(group) + ": byte " + Show(term) +
                             " is neither a digit nor a terminator");
    if (!Pclcommand(p, at, param, group, value, chained ? term - 0x20 : term)) return false;
    if (!chained) return true;
  }
}

// ESC L n1 n2 and n column bytes: one band of eight dot rows at the cursor, bit 7 the top pin.
bool Band(Printer& p, size_t at) {
  if (p.in.size() - p.pos < 2) return Fail(p, at, "ESC L: the stream ends inside the command");
  const int count = p.in[p.pos] + 256 * p.in[p.pos + 1];
  p.pos += 2;
  if (count > maxcolumns)
    return Fail(p, at, "ESC L: " + std::to_string(count) + " columns exceed the printer's line of " +
                           std::to_string(maxcolumns));
  const size_t left = p.in.size() - p.pos;
  if (static_cast<size_t>(count) > left)
    return Fail(p, at, "ESC L: " + std::to_string(count) +
                           " column bytes announced, the stream ends after " + std::to_string(left));
  const int dotw = p.layout.dpi / 120, doth = p.layout.dpi / 72;
  const int top = Place(p, at, 8 * doth);
  if (top < 0) return false;
  bool whole = true;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < 8; ++j)
      if (p.in[p.pos + i] & (0x80 >> j)) whole &= Dot(p, p.x + i * dotw, top + j * doth, dotw, doth);
  if (!whole) Cut(p, at, "ESC L");
  p.pos += count;
  p.x = std::min(p.x + count * dotw, p.layout.right);
  return true;
}

// A dot-printer escape sequence after its ESC at offset at.
bool Escp(Printer& p, size_t at) {
  if (p.pos == p.in.size()) return Fail(p, at, "ESC: the stream ends inside the command");
  const uint8_t c = p.in[p.pos++];
  switch (c) {
    case '3':
      if (p.pos == p.in.size()) return Fail(p, at, "ESC 3: the stream ends inside the command");
      p.spacing = p.in[p.pos++] * 5;  // n/216 in in units of 1/1080 in
      return true;
    case '2':
      p.spacing = 180;
      return true;
    case 'L':
      return Band(p, at);
    default:
      return Fail(p, at, "ESC " + Show(c) + ": unknown command");
  }
}

bool Run(Printer& p) {
  while (p.pos < p.in.size()) {
    const size_t at = p.pos;
    const uint8_t c = p.in[p.pos++];
    if (c == '\r') {
      p.x = p.layout.left;
    } else if (c == '\n') {
      // A dot printer's line feed returns the carriage as well; a laser one does not.
      if (p.kind == Streamkind::dots) p.x = p.layout.left;
      Feed(p, p.spacing);
    } else if (c == '\f') {
      if (!Putpage(p, at)) return false;
    } else if (c == 0x1B) {
      if (!(p.kind == Streamkind::laser ? Pcl(p, at) : Escp(p, at))) return false;
    } else {
      return Stray(p, at, c);
    }
  }
  return !p.marked || Putpage(p, p.pos);
}

}  // namespace

Page Newpage(int width, int height, int dpi) {
  Page page{width, height, (width + 7) / 8, dpi, {}};
  page.bits.assign(static_cast<size_t>(page.stride) * height, 0);
  return page;
}

int Pagepixel(const Page& page, int x, int y) {
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) return 0;
  return page.bits[static_cast<size_t>(y) * page.stride + x / 8] >> (7 - x % 8) & 1;
}

Layout Pagelayout(Streamkind kind) {
  const int dpi = kind == Streamkind::laser ? 300 : 360;
  return {dpi, dpi / 4, dpi / 2, dpi / 4 + 8 * dpi};
}

bool Detectkind(std::span<const uint8_t> bytes, Streamkind& kind, std::string& error) {
  if (bytes.empty()) return error = "offset 0: the stream is empty", false;
  const auto esc = std::find(bytes.begin(), bytes.end(), 0x1B);
  const size_t at = static_cast<size_t>(esc - bytes.begin());
  if (esc == bytes.end() || esc + 1 == bytes.end())
    return error = "no printer command in the stream tells its kind", false;
  const uint8_t c = esc[1];
  if (c == 'E' || c == '*' || c == '&') return kind = Streamkind::laser, true;
  if (c == '3' || c == '2' || c == 'L') return kind = Streamkind::dots, true;
  error = "offset " + std::to_string(at) + ": ESC " + Show(c) + " belongs to neither kind";
  return false;
}

Preview Previewstream(std::span<const uint8_t> bytes, Streamkind kind, int maxpages,
                      const Pagesink& sink) {
  const Layout layout = Pagelayout(kind);
  const int sub = kind == Streamkind::laser ? 1 : 3;
  Printer p{.in = bytes,
            .kind = kind,
            .layout = layout,
            .sub = sub,
            .page = Newpage(layout.dpi * 17 / 2, layout.dpi * 11, layout.dpi),
            .y = 0,
            .x = 0,
            .spacing = layout.dpi * sub / 6,
            .maxpages = maxpages,
            .sink = sink,
            .result = {}};
  Home(p);
  if (bytes.empty())
    Fail(p, 0, "the stream is empty");
  else
    Run(p);
  return p.result;
}
