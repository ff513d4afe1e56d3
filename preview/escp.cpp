#include "preview/escp.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <vector>

namespace {

// Cursor units an inch: the steps of both families (1/60 to 1/360 in) and of the raster
// printers (n/3600 in, and 1/720, 1/1440 and 1/2880 in moves) are whole.
constexpr int upi = 43200;
constexpr int64_t left = upi / 4, top = upi / 2, linewidth = 8 * upi;

// Where a band of dots lies, in cursor units: its columns [x0, x1) and pin rows [y0, y1).
struct Band {
  int64_t x0, x1, y0, y1;
};

struct Dots {
  Press& p;
  int pins;
  int64_t x = left, y = top;  // cursor, units from the sheet's left and top edges
  int64_t spacing = upi / 6;
  int64_t formlength = 0;     // fanfold: units between perforations
  int modes[4] = {0, 1, 2, 3};  // the ESC * modes of ESC K, L, Y, Z
  bool lq = false;
  int64_t pitch = upi / 10;  // a character's width: 10, 12 or 15 an inch
  bool condensed = false;    // SI to DC2
  bool wide = false;         // SO to DC4 or the line's end
  int64_t margin = left;     // where the carriage returns to (ESC l)
  bool lineink = false;      // the line holds ink since its last return or feed
  std::vector<int> tabs{};   // ESC D stops in columns; none set, every 8 columns
  // The line's end: 8 in right of the left margin on the dot-matrix printers; the raster
  // printers (ESC/P2) print across the sheet to its right edge.
  int64_t right = left + linewidth;
  bool raster = false;
  int64_t unit = 0;          // ESC ( U: the unit of ESC ( V v c C, ESC $ and ESC \; 0 unset
  int64_t topmargin = top;   // where a sheet's first line is (ESC ( c)
  std::vector<uint8_t> pinrow{};  // one pin's dots of a band
  std::vector<Band> bands{};      // dry run: the inked bands that later ones may overlap
};

// The width of a character: the pitch chosen, condensed (10 an inch to 7/120 in, 12 to 1/20)
// and doubled as SI and SO say.
int64_t Cell(const Dots& s) {
  int64_t w = s.pitch;
  if (s.condensed && s.pitch == upi / 10) w = 7 * upi / 120;
  if (s.condensed && s.pitch == upi / 12) w = upi / 20;
  return s.wide ? 2 * w : w;
}

// A bit-image mode: dots an inch across, dots a column, bytes a column.
struct Mode {
  int density, dots, bytes;
};

bool Findmode(int m, int pins, Mode& mode) {
  constexpr int eight[] = {60, 120, 120, 240, 80, 72, 90, 144};
  if (m >= 0 && m < 8) return mode = {eight[m], 8, 1}, true;
  if (pins == 9) return false;
  // The 24-pin modes, and the 48-dot ones of the printers with 48 nozzles or pins.
  constexpr struct {
    int m;
    Mode mode;
  } tall[] = {{32, {60, 24, 3}},  {33, {120, 24, 3}}, {38, {90, 24, 3}},  {39, {180, 24, 3}},
              {40, {360, 24, 3}}, {71, {180, 48, 6}}, {72, {360, 48, 6}}, {73, {360, 48, 6}}};
  for (const auto& t : tall)
    if (t.m == m) return mode = t.mode, true;
  return false;
}

int64_t Pinpitch(const Dots& s, const Mode& mode) {
  if (mode.dots == 48) return upi / 360;
  if (mode.dots == 24) return upi / 180;
  return s.pins == 24 && mode.dots == 8 ? upi / 60 : upi / 72;
}

// A new sheet: no band on it overlaps the old one's.
bool Newsheet(Dots& s, size_t at) {
  s.bands.clear();
  return Putsheet(s.p, at);
}

// On fanfold, a cursor past the perforation goes on at the top of the next sheet.
bool Pastperforation(Dots& s, size_t at) {
  Press& p = s.p;
  if (!p.paper.continuous) return true;
  // A sheet's height in units is exact (the sheet's resolution divides upi): a dry press,
  // which puts nothing out, passes a long feed's sheets at once.
  const int64_t sheet = int64_t{p.page.height} * upi / p.ydpi;
  if (p.dry && s.y > 2 * sheet) s.y -= (s.y / sheet - 1) * sheet, s.bands.clear();
  while (Rows(p, s.y) >= p.page.height) {
    if (!Newsheet(s, at)) return false;
    s.y -= sheet;
  }
  return true;
}

// Makes room for h pixel rows at the cursor: a new cut sheet when they would reach past its
// bottom edge.
bool Place(Dots& s, size_t at, int h) {
  Press& p = s.p;
  if (!p.paper.continuous && Rows(p, s.y) + h > p.page.height) {
    if (!Newsheet(s, at)) return false;
    s.y = s.topmargin;
  }
  p.marked = true;
  s.lineink = true;
  return true;
}

// Dry run: a band that overlaps earlier ones at an offset finer than its dots is an
// interleaved pass; the offsets' greatest common divisor is the finest step of the picture,
// and its dots are drawn that wide and high.
void Weave(Dots& s, const Band& b) {
  Press& p = s.p;
  std::erase_if(s.bands, [&](const Band& o) { return o.y1 <= b.y0; });  // feeds go down
  for (const Band& o : s.bands)
    if (o.x0 < b.x1 && b.x0 < o.x1 && o.y0 < b.y1 && b.y0 < o.y1) {
      p.weavex = std::gcd(p.weavex, b.x0 > o.x0 ? b.x0 - o.x0 : o.x0 - b.x0);
      p.weavey = std::gcd(p.weavey, b.y0 > o.y0 ? b.y0 - o.y0 : o.y0 - b.y0);
    }
  if (s.bands.size() == 256) s.bands.erase(s.bands.begin());
  s.bands.push_back(b);
}

// A band of dots: rows of count dots, step apart across; rows pitch apart down.
struct Shape {
  int64_t step, pitch;
  int rows;
  int64_t count;
};

// Draws a band at the cursor, which moves right past it. rowbits(j, bits) gives row j's dots
// (bit 7 of its first byte the first dot), in order, or false after recording damaged data.
template <class Rowbits>
bool Dotband(Dots& s, size_t at, const std::string& name, const Shape& b, Rowbits rowbits) {
  Press& p = s.p;
  // Interleaved passes: a dot as wide and high as the finest step between them.
  const int64_t dotw = std::gcd(b.step, p.weavex), doth = std::gcd(b.pitch, p.weavey);
  if (!Place(s, at, Rows(p, b.rows * b.pitch))) return false;
  if (p.dry) Needacross(p, s.x), Needacross(p, b.step), Needdown(p, s.y), Needdown(p, b.pitch);
  int64_t y0 = s.y;
  bool whole = true, inked = false;
  for (int j = 0; j < b.rows; ++j) {
    s.y = y0 + j * b.pitch;
    if (!Pastperforation(s, at)) return false;
    y0 = s.y - j * b.pitch;  // on the next sheet past a perforation
    s.pinrow.assign((b.count + 7) / 8, 0);
    if (!rowbits(j, s.pinrow.data())) return false;
    if (p.dry) {
      inked |= std::any_of(s.pinrow.begin(), s.pinrow.end(), [](uint8_t v) { return v != 0; });
      continue;
    }
    whole &= Inkrow(p, Pixels(p, s.x), Rows(p, s.y), s.pinrow.data(), b.count, Pixels(p, b.step), Pixels(p, dotw),
                    Rows(p, doth));
  }
  s.y = y0;
  if (inked) Weave(s, {s.x, s.x + b.count * b.step, y0, y0 + b.rows * b.pitch});
  if (!whole) Cut(p, at, name);
  s.x = std::min(s.x + b.count * b.step, s.right);
  return true;
}

// One bit image of count columns at the cursor. Dot j of a column is bit 7 - j % 8 of its
// byte j / 8.
bool Image(Dots& s, size_t at, const std::string& name, const Mode& mode, int count) {
  Press& p = s.p;
  const int most = 8 * mode.density;
  if (count > most)
    return Fail(p, at, name + ": " + std::to_string(count) + " columns exceed the printer's line of " +
                           std::to_string(most));
  const size_t bytes = static_cast<size_t>(count) * mode.bytes, rest = p.in.size() - p.pos;
  if (bytes > rest)
    return Fail(p, at, name + ": " + std::to_string(bytes) +
                           " column bytes announced, the stream ends after " + std::to_string(rest));
  const uint8_t* data = p.in.data() + p.pos;
  // The pin's dots across the band as one row.
  auto pin = [&](int j, uint8_t* row) {
    const uint8_t* col = data + j / 8;
    for (int i = 0; i < count; ++i, col += mode.bytes)
      if (*col & (0x80 >> j % 8)) row[i / 8] |= static_cast<uint8_t>(0x80 >> i % 8);
    return true;
  };
  if (!Dotband(s, at, name, {upi / mode.density, Pinpitch(s, mode), mode.dots, count}, pin)) return false;
  p.pos += bytes;
  return true;
}

// The n parameter bytes of the command named name, or an error.
bool Params(Dots& s, size_t at, const std::string& name, int n, uint8_t* out) {
  Press& p = s.p;
  if (p.in.size() - p.pos < static_cast<size_t>(n))
    return Fail(p, at, name + ": the stream ends inside the command");
  for (int i = 0; i < n; ++i) out[i] = p.in[p.pos++];
  return true;
}

// A feed of units, down or (negative) back up: not above the sheet's top edge, nor below a cut
// sheet's bottom. The line ends with it.
bool Feed(Dots& s, size_t at, int64_t units) {
  s.y = std::max<int64_t>(s.y + units, 0);
  if (!s.p.paper.continuous) s.y = std::min(s.y, int64_t{s.p.page.height} * upi / s.p.ydpi);
  s.lineink = s.wide = false;
  return Pastperforation(s, at);
}

// ESC C n (lines) or ESC C 0 n (inches): the fanfold's length between perforations.
bool Pagelength(Dots& s, size_t at) {
  uint8_t b[2];
  if (!Params(s, at, "ESC C", 1, b)) return false;
  if (b[0] == 0 && !Params(s, at, "ESC C", 1, b + 1)) return false;
  const int64_t length = b[0] ? b[0] * s.spacing : b[1] * int64_t{upi};
  if (length > 0 && length <= 22 * int64_t{upi}) s.formlength = length;
  return true;
}

bool Bitimage(Dots& s, size_t at, const std::string& name, int m) {
  uint8_t n[2];
  if (!Params(s, at, name, 2, n)) return false;
  Mode mode;
  if (!Findmode(m, s.pins, mode))
    return Fail(s.p, at, name + ": bit-image mode " + std::to_string(m) + " unknown on a " +
                             std::to_string(s.pins) + "-pin printer");
  return Image(s, at, name, mode, n[0] + 256 * n[1]);
}

bool Graphics(Dots& s, size_t at, uint8_t c) {
  uint8_t b[3];
  switch (c) {
    case 'K': return Bitimage(s, at, "ESC K", s.modes[0]);
    case 'L': return Bitimage(s, at, "ESC L", s.modes[1]);
    case 'Y': return Bitimage(s, at, "ESC Y", s.modes[2]);
    case 'Z': return Bitimage(s, at, "ESC Z", s.modes[3]);
    case '*':
      if (!Params(s, at, "ESC *", 1, b)) return false;
      if (Mode m; b[0] >= 32 && Findmode(b[0], 24, m)) s.p.tall = true;
      return Bitimage(s, at, "ESC * " + std::to_string(b[0]), b[0]);
    case '^':
      if (!Params(s, at, "ESC ^", 3, b)) return false;
      if (s.pins == 24) return Fail(s.p, at, "ESC ^: 9-dot graphics on a 24-pin printer");
      if (b[0] > 1) return Fail(s.p, at, "ESC ^: density " + std::to_string(b[0]) + " unknown");
      return Image(s, at, "ESC ^", Mode{b[0] ? 120 : 60, 9, 2}, b[1] + 256 * b[2]);
    case '?': {
      if (!Params(s, at, "ESC ?", 2, b)) return false;
      const char* letters = "KLYZ";
      for (int i = 0; i < 4; ++i)
        if (b[0] == letters[i]) return s.modes[i] = b[1], true;
      return Fail(s.p, at, "ESC ?: " + Show(b[0]) + " is none of K, L, Y, Z");
    }
  }
  return Fail(s.p, at, "ESC " + Show(c) + ": unknown command");
}

// Line spacing, feeds and horizontal position.
bool Motion(Dots& s, size_t at, uint8_t c) {
  const std::string name = "ESC " + Show(c);
  uint8_t b[2];
  const bool tall = s.pins == 24;
  const int64_t fine = tall ? upi / 180 : upi / 216;  // the unit of ESC 3, J and j
  switch (c) {
    case '0': return s.spacing = upi / 8, true;
    case '1': return s.spacing = 7 * upi / 72, true;
    case '2': return s.spacing = upi / 6, true;
    case '3': return Params(s, at, name, 1, b) && (s.spacing = b[0] * fine, true);
    case 'A': return Params(s, at, name, 1, b) && (s.spacing = b[0] * (tall ? upi / 60 : upi / 72), true);
    case '+':
      s.p.tall = true;
      return Params(s, at, name, 1, b) && (s.spacing = b[0] * (upi / 360), true);
    case 'J': return Params(s, at, name, 1, b) && Feed(s, at, b[0] * fine);
    case 'j': return Params(s, at, name, 1, b) && Feed(s, at, -b[0] * fine);
    case '$': {
      if (!Params(s, at, name, 2, b)) return false;
      const int64_t unit = s.unit ? s.unit : upi / 60;
      return s.x = std::min(s.margin + (b[0] + 256 * b[1]) * unit, s.right), true;
    }
    case '\\': {
      if (!Params(s, at, name, 2, b)) return false;
      const int64_t unit = s.unit ? s.unit : tall && s.lq ? upi / 180 : upi / 120;
      return s.x = std::clamp(s.x + static_cast<int16_t>(b[0] | b[1] << 8) * unit, s.margin, s.right), true;
    }
    case 'C': return Pagelength(s, at);
  }
  return Graphics(s, at, c);
}

void Initialise(Dots& s) {
  s.spacing = upi / 6;
  s.x = s.margin = left;
  for (int i = 0; i < 4; ++i) s.modes[i] = i;
  s.lq = false;
  s.pitch = upi / 10;
  s.condensed = s.wide = false;
  s.tabs.clear();
  s.unit = 0;
  s.topmargin = top;
}

// ESC D n1 n2 ... 0: tab stops at those columns, rising, at most 32.
bool Tabstops(Dots& s, size_t at) {
  Press& p = s.p;
  s.tabs.clear();
  for (;;) {
    if (p.pos == p.in.size()) return Fail(p, at, "ESC D: the stream ends inside the command");
    const uint8_t c = p.in[p.pos++];
    if (c == 0) return true;
    if (s.tabs.size() == 32 || (!s.tabs.empty() && c <= s.tabs.back()))
      return Fail(p, at, "ESC D: tab stops must rise, at most 32 of them");
    s.tabs.push_back(c);
  }
}

// The next tab stop right of the cursor; the cursor stays past the last.
int64_t Nexttab(const Dots& s) {
  const int64_t cell = Cell(s);
  if (s.tabs.empty()) return s.margin + ((s.x - s.margin) / (8 * cell) + 1) * 8 * cell;
  for (int c : s.tabs)
    if (s.margin + c * cell > s.x) return s.margin + c * cell;
  return s.x;
}

// Pitch, margins and tab stops: they place text, and ESC l the carriage's return.
bool Layout(Dots& s, size_t at, uint8_t c) {
  uint8_t b[1];
  switch (c) {
    case 'P': return s.pitch = upi / 10, true;
    case 'M': return s.pitch = upi / 12, true;
    case 'g': return s.pitch = upi / 15, true;
    case 'l':
      if (!Params(s, at, "ESC l", 1, b)) return false;
      return s.margin = std::min(left + b[0] * Cell(s), s.right), true;
    case 'Q': return Params(s, at, "ESC Q", 1, b);  // the line stays 8 in; ink past it is cut
    case 'D': return Tabstops(s, at);
  }
  return Motion(s, at, c);
}

// The raster printers' commands (ESC/P2).

// The stream is for a raster printer: its line reaches the sheet's right edge.
void Rasterprinter(Dots& s) {
  Press& p = s.p;
  if (s.raster) return;
  s.raster = p.tall = true;
  s.right = std::max<int64_t>(int64_t{p.paper.width} * upi / 720, left);
  p.clipw = Pixels(p, s.right) - p.clipx;
}

// The little-endian value of n bytes (2 or 4), signed when asked.
int64_t Value(const uint8_t* b, size_t n, bool sign) {
  uint32_t v = 0;
  for (size_t i = n; i-- > 0;) v = v << 8 | b[i];
  if (!sign) return v;
  return n == 2 ? int64_t{static_cast<int16_t>(v)} : int64_t{static_cast<int32_t>(v)};
}

// Remote mode, after ESC ( R's REMOTE1: commands of two letters, a count and that many bytes
// (paper, job and maintenance settings), up to ESC 0 0 0.
bool Remote(Dots& s) {
  Press& p = s.p;
  for (;;) {
    const size_t at = p.pos, rest = p.in.size() - p.pos;
    const uint8_t* c = p.in.data() + at;
    if (rest < 4) return Fail(p, at, "remote mode: the stream ends before its ESC 0x00 0x00 0x00");
    if (c[0] == 0x1B && c[1] == 0 && c[2] == 0 && c[3] == 0) return p.pos += 4, true;
    if (c[0] < 0x21 || c[0] > 0x7E || c[1] < 0x21 || c[1] > 0x7E)
      return Fail(p, at, "remote mode: " + Show(c[0]) + " " + Show(c[1]) + " is no command of two letters");
    const std::string name = "remote command " + Show(c[0]) + Show(c[1]);
    const size_t n = c[2] + 256 * c[3];
    if (n > rest - 4)
      return Fail(p, at, name + ": " + std::to_string(n) + " bytes announced, the stream ends after " +
                             std::to_string(rest - 4));
    p.pos += 4 + n;
  }
}

// ESC ( c n1 n2 and n parameter bytes.
bool Paren(Dots& s, size_t at) {
  Press& p = s.p;
  uint8_t h[3];
  if (!Params(s, at, "ESC (", 3, h)) return false;
  const std::string name = "ESC ( " + Show(h[0]);
  const size_t n = h[1] + 256 * h[2], rest = p.in.size() - p.pos;
  if (n > rest)
    return Fail(p, at, name + ": " + std::to_string(n) + " parameter bytes announced, the stream ends after " +
                           std::to_string(rest));
  const uint8_t* d = p.in.data() + p.pos;
  p.pos += n;
  Rasterprinter(s);
  // The forms taken: a value of two bytes, or of four on later printers.
  auto sized = [&](size_t a, size_t b) {
    return n == a || n == b || Fail(p, at, name + ": " + std::to_string(n) + " parameter bytes, not " +
                                               std::to_string(a) + " or " + std::to_string(b));
  };
  const int64_t unit = s.unit ? s.unit : upi / 360;
  switch (h[0]) {
    case 'U':  // the unit, d[0]/3600 in
      if (n != 1) return Fail(p, at, name + ": " + std::to_string(n) + " parameter bytes, not 1");
      if (d[0] == 0) return Fail(p, at, name + ": a unit of 0");
      return s.unit = d[0] * int64_t{upi / 3600}, true;
    case 'C': {  // the page length: on fanfold, the length between perforations
      if (!sized(2, 4)) return false;
      const int64_t length = Value(d, n, false) * unit;
      if (length > 0 && length <= 22 * int64_t{upi}) s.formlength = length;
      return true;
    }
    case 'c':  // top and bottom margins from the sheet's top edge; the bottom one is not kept
      if (!sized(4, 8)) return false;
      s.topmargin = std::min(Value(d, n / 2, false) * unit, 22 * int64_t{upi});
      // On a sheet that holds nothing yet, printing starts at the top margin.
      if (!p.marked) s.y = s.topmargin;
      return true;
    case 'V':  // the line, from the top margin
      if (!sized(2, 4)) return false;
      return Feed(s, at, s.topmargin + Value(d, n, false) * unit - s.y);
    case 'v':  // a feed: two bytes forward, four signed
      if (!sized(2, 4)) return false;
      return Feed(s, at, Value(d, n, n == 4) * unit);
    case '\\': {  // a move across by a signed count of a unit of its own, 1/u in
      if (n != 4) return Fail(p, at, name + ": " + std::to_string(n) + " parameter bytes, not 4");
      const int64_t u = Value(d, 2, false);
      if (u == 0 || upi % u) return Fail(p, at, name + ": a unit of 1/" + std::to_string(u) + " in is not taken");
      return s.x = std::clamp(s.x + Value(d + 2, 2, true) * (upi / u), s.margin, s.right), true;
    }
    case 'R':
      if (n != 8 || std::memcmp(d, "\0REMOTE1", 8) != 0) return Fail(p, at, name + ": no REMOTE1 after it");
      return Remote(s);
    // Graphics mode, microweave, dot size, colour or monochrome mode, print speed, colour and
    // density: the sheet is one bit and every colour is ink.
    case 'G': case 'i': case 'e': case 'K': case 's': case 'r': return true;
  }
  return Fail(p, at, name + ": unknown command");
}

// ESC . c v h m n1 n2: m rows of n dots, v/3600 in apart down and h/3600 in across, each row
// (n + 7) / 8 bytes, raw (c 0) or in runs (c 1): a count byte k below 128 takes the k + 1 bytes
// after it as they stand; from 128 up it repeats the next byte 257 - k times. A run may go on
// into the next row, not past the band.
bool Raster(Dots& s, size_t at) {
  Press& p = s.p;
  uint8_t b[6];
  if (!Params(s, at, "ESC .", 6, b)) return false;
  Rasterprinter(s);
  const std::string name = "ESC . " + std::to_string(b[0]);
  if (b[0] > 1) return Fail(p, at, name + ": compression mode " + std::to_string(b[0]) + " is not taken");
  if (b[1] == 0 || b[2] == 0) return Fail(p, at, name + ": a dot pitch of 0");
  const int64_t step = b[2] * int64_t{upi / 3600}, pitch = b[1] * int64_t{upi / 3600};
  const int rows = b[3], count = b[4] + 256 * b[5];
  if (count > 32767) return Fail(p, at, name + ": " + std::to_string(count) + " columns exceed 32767");
  const size_t rowbytes = (count + 7) / 8, rest = p.in.size() - p.pos;
  if (b[0] == 0 && rows * rowbytes > rest)
    return Fail(p, at, name + ": " + std::to_string(rows * rowbytes) +
                           " raster bytes announced, the stream ends after " + std::to_string(rest));
  int repeat = 0, literal = 0;  // what is left of the run in hand
  uint8_t value = 0;
  auto row = [&](int, uint8_t* out) {
    if (b[0] == 0) {
      std::copy_n(p.in.data() + p.pos, rowbytes, out);
      p.pos += rowbytes;
      return true;
    }
    for (size_t k = 0; k < rowbytes;) {
      if (repeat > 0) {
        const size_t take = std::min<size_t>(repeat, rowbytes - k);
        std::fill_n(out + k, take, value);
        k += take, repeat -= static_cast<int>(take);
      } else if (literal > 0) {
        const size_t take = std::min({static_cast<size_t>(literal), rowbytes - k, p.in.size() - p.pos});
        if (take == 0) return Fail(p, at, name + ": the stream ends inside its data");
        std::copy_n(p.in.data() + p.pos, take, out + k);
        p.pos += take, k += take, literal -= static_cast<int>(take);
      } else {
        if (p.in.size() - p.pos < 2) return Fail(p, at, name + ": the stream ends inside its data");
        const uint8_t c = p.in[p.pos++];
        if (c < 128) literal = c + 1;
        else repeat = 257 - c, value = p.in[p.pos++];
      }
    }
    return true;
  };
  if (!Dotband(s, at, name, {step, pitch, rows, count}, row)) return false;
  if (repeat || literal) return Fail(p, at, name + ": a run of its data reaches past the band");
  return true;
}

// ESC SOH: the Epson job language's lines (@EJL ... LF) before the printer's own.
bool Joblanguage(Dots& s, size_t at) {
  Press& p = s.p;
  constexpr std::string_view ejl = "@EJL";
  const auto line = [&] { return std::string_view(reinterpret_cast<const char*>(p.in.data() + p.pos), p.in.size() - p.pos); };
  if (!line().starts_with(ejl)) return Fail(p, at, "ESC 0x01: no @EJL line after it");
  while (line().starts_with(ejl)) {
    const size_t end = line().find('\n');
    if (end == std::string_view::npos || end > 255) return Fail(p, p.pos, "@EJL: the line has no end");
    p.pos += end + 1;
  }
  return true;
}

// ESC | c n1 n2 and n bytes: a setup block the Stylus Color 300's drivers send after ESC @.
bool Setupblock(Dots& s, size_t at) {
  Press& p = s.p;
  uint8_t b[3];
  if (!Params(s, at, "ESC |", 3, b)) return false;
  const size_t n = b[1] + 256 * b[2], rest = p.in.size() - p.pos;
  if (n > rest)
    return Fail(p, at, "ESC |: " + std::to_string(n) + " bytes announced, the stream ends after " + std::to_string(rest));
  p.pos += n;
  return true;
}

bool Escape(Dots& s, size_t at) {
  Press& p = s.p;
  if (p.pos == p.in.size()) return Fail(p, at, "ESC: the stream ends inside the command");
  const uint8_t c = p.in[p.pos++];
  uint8_t b[1];
  switch (c) {
    case '@': return Initialise(s), true;
    case 'x': return Params(s, at, "ESC x", 1, b) && (s.lq = b[0] & 1, true);
    case 'U': return Params(s, at, "ESC U", 1, b);
    // Colour (the sheet is one bit: every colour is ink), character tables and sets, and the
    // typeface: the built-in font draws every printable byte.
    case 'r': case 't': case 'R': case 'k': return Params(s, at, "ESC " + Show(c), 1, b);
    // Print direction, paper-out sensing, super- and subscript off, upper control codes.
    case '<': case '8': case '9': case 'T': case '6': case '7': return true;
    case 0x0E: return s.wide = true, true;        // ESC SO
    case 0x0F: return s.condensed = true, true;   // ESC SI
    case '(': return Paren(s, at);
    case '.': return Raster(s, at);
    case 0x01: return Joblanguage(s, at);
    case '|': return Setupblock(s, at);
  }
  return Layout(s, at, c);
}

// The 24-pin printers' FS commands: of the NEC P6 family FS 3 n line spacing n/360 in, FS F
// forward feeding (the only direction taken), FS $ n1 n2 the carriage to n/360 in from the
// left margin; of Star's, FS Z n1 n2, 24-dot columns at 360 dpi.
bool Fs(Dots& s, size_t at) {
  Press& p = s.p;
  if (p.pos == p.in.size()) return Fail(p, at, "FS: the stream ends inside the command");
  const uint8_t c = p.in[p.pos++];
  uint8_t b[2];
  p.tall = true;
  switch (c) {
    case '3': return Params(s, at, "FS 3", 1, b) && (s.spacing = b[0] * (upi / 360), true);
    case 'F': return true;
    case 'Z':
      if (!Params(s, at, "FS Z", 2, b)) return false;
      return Image(s, at, "FS Z", Mode{360, 24, 3}, b[0] + 256 * b[1]);
    case '$':
      if (!Params(s, at, "FS $", 2, b)) return false;
      return s.x = std::min(s.margin + (b[0] + 256 * b[1]) * int64_t{upi / 360}, s.right), true;
  }
  return Fail(p, at, "FS " + Show(c) + ": unknown command");
}

// A form feed: the sheet out; on fanfold the length told by ESC C takes effect.
bool Formfeed(Dots& s, size_t at) {
  Press& p = s.p;
  if (!Newsheet(s, at)) return false;
  if (p.paper.continuous && s.formlength > 0) {
    Paper paper = p.paper;
    paper.height = static_cast<int>(s.formlength * 720 / upi);
    if (paper.height != p.paper.height) Loadpaper(p, paper);
  }
  s.x = s.margin, s.y = s.topmargin;
  s.lineink = s.wide = false;
  return true;
}

// CAN empties the printer's line buffer. Ink is drawn as it comes, so ink already on the line
// stays, with a warning; at the start of a line (where drivers send it) it changes nothing.
bool Cancel(Dots& s, size_t at) {
  if (s.lineink) Warn(s.p, at, "CAN: the line's ink is already drawn and stays");
  s.x = s.margin;
  return true;
}

bool Control(Dots& s, size_t at, uint8_t c) {
  switch (c) {
    case '\r': return s.x = s.margin, s.lineink = s.wide = false, true;
    case '\n': return s.x = s.margin, Feed(s, at, s.spacing);
    case '\f': return Formfeed(s, at);
    case '\b': return s.x = std::max(s.x - Cell(s), s.margin), true;
    case '\t': return s.x = std::min(Nexttab(s), s.right), true;
    case 0x00: case 0x07: case 0x11: return true;  // padding; the bell; DC1 selects the printer
    case 0x0E: return s.wide = true, true;        // SO: double width for the line
    case 0x14: return s.wide = false, true;       // DC4
    case 0x0F: return s.condensed = true, true;   // SI
    case 0x12: return s.condensed = false, true;  // DC2
    case 0x18: return Cancel(s, at);
    case 0x1B: return Escape(s, at);
    case 0x1C: return Fs(s, at);
  }
  return Stray(s.p, at, c);
}

bool Text(Dots& s, size_t at, uint8_t c) {
  Press& p = s.p;
  const int h = p.ydpi / 6;
  const int64_t cell = Cell(s);
  if (c != ' ') {
    if (!Place(s, at, h)) return false;
    if (p.dry) Needacross(p, s.x), Needacross(p, cell), Needdown(p, s.y);
    if (!Inkchar(p, c, Pixels(p, s.x), Rows(p, s.y), Pixels(p, cell), h)) Cut(p, at, "text");
  }
  s.x = std::min(s.x + cell, s.right);
  return true;
}

bool Step(Dots& s) {
  Press& p = s.p;
  const size_t at = p.pos;
  const uint8_t c = p.in[p.pos++];
  if (c >= 0x20 && c != 0x7F) return Text(s, at, c);
  return Control(s, at, c);
}

}  // namespace

bool Runescp(Press& p, int pins) {
  p.upi = upi;
  p.turn = 0, p.offx = p.offy = 0;
  p.clipx = Pixels(p, left), p.clipy = 0;
  p.clipw = Pixels(p, left + linewidth) - p.clipx;
  p.cliph = 1 << 28;  // the sheet's own edge, whatever the form length
  Dots s{.p = p, .pins = pins};
  while (p.pos < p.in.size())
    if (!Step(s)) {
      if (p.damaged) Markdamage(p, Rows(p, s.y));
      return false;
    }
  return !p.marked || Putsheet(p, p.pos);
}
