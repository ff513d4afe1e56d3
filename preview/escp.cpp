#include "preview/escp.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int upi = 2160;  // cursor units an inch: 1/60 to 1/360 in steps are whole
constexpr int64_t left = upi / 4, top = upi / 2, linewidth = 8 * upi;

struct Dots {
  Press& p;
  int pins;
  int64_t x = left, y = top;  // cursor, units from the sheet's left and top edges
  int64_t spacing = upi / 6;
  int64_t formlength = 0;     // fanfold: units between perforations
  int modes[4] = {0, 1, 2, 3};  // the ESC * modes of ESC K, L, Y, Z
  bool lq = false;
  int64_t pitch = upi / 10;  // a character's width: 10, 12 or 15 an inch
  int64_t margin = left;     // where the carriage returns to (ESC l)
  std::vector<int> tabs{};   // ESC D stops in columns; none set, every 8 columns
  std::vector<uint8_t> pinrow{};  // one pin's dots of a band
};

// A bit-image mode: dots an inch across, dots a column, bytes a column.
struct Mode {
  int density, dots, bytes;
};

bool Findmode(int m, int pins, Mode& mode) {
  constexpr int eight[] = {60, 120, 120, 240, 80, 72, 90, 144};
  if (m >= 0 && m < 8) return mode = {eight[m], 8, 1}, true;
  if (pins == 9) return false;
  for (const Mode& t : {Mode{60, 32, 3}, Mode{120, 33, 3}, Mode{90, 38, 3}, Mode{180, 39, 3},
                        Mode{360, 40, 3}})
    if (t.dots == m) return mode = {t.density, 24, 3}, true;
  return false;
}

int64_t Pinpitch(const Dots& s, const Mode& mode) {
  if (mode.dots == 24) return upi / 180;
  return s.pins == 24 && mode.dots == 8 ? upi / 60 : upi / 72;
}

// On fanfold, a cursor past the perforation goes on at the top of the next sheet.
bool Pastperforation(Dots& s, size_t at) {
  Press& p = s.p;
  while (p.paper.continuous && Pixels(p, s.y) >= p.page.height) {
    if (!Putsheet(p, at)) return false;
    s.y -= int64_t{p.page.height} * upi / p.dpi;
  }
  return true;
}

// Makes room for h pixel rows at the cursor: a new cut sheet when they would reach past its
// bottom edge.
bool Place(Dots& s, size_t at, int h) {
  Press& p = s.p;
  if (!p.paper.continuous && Pixels(p, s.y) + h > p.page.height) {
    if (!Putsheet(p, at)) return false;
    s.y = top;
  }
  p.marked = true;
  return true;
}

// One bit image of count columns at the cursor, which moves right past it. Dot j of a column
// is bit 7 - j % 8 of its byte j / 8.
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
  Needpitch(p, mode.density);
  const int64_t step = upi / mode.density, pitch = Pinpitch(s, mode);
  const int doth = Pixels(p, pitch);
  if (!Place(s, at, mode.dots * doth)) return false;
  int64_t y0 = s.y;
  bool whole = true;
  for (int j = 0; j < mode.dots; ++j) {
    s.y = y0 + j * pitch;
    if (!Pastperforation(s, at)) return false;
    y0 = s.y - j * pitch;  // on the next sheet past a perforation
    // The pin's dots across the band as one row; columns are whole pixels apart.
    s.pinrow.assign((count + 7) / 8, 0);
    const uint8_t* col = p.in.data() + p.pos + j / 8;
    for (int i = 0; i < count; ++i, col += mode.bytes)
      if (*col & (0x80 >> j % 8)) s.pinrow[i / 8] |= static_cast<uint8_t>(0x80 >> i % 8);
    whole &= Inkrow(p, Pixels(p, s.x), Pixels(p, s.y), s.pinrow.data(), count, Pixels(p, step), doth);
  }
  s.y = y0;
  if (!whole) Cut(p, at, name);
  p.pos += bytes;
  s.x = std::min(s.x + count * step, left + linewidth);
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

bool Feed(Dots& s, size_t at, int64_t units) {
  s.y += units;
  if (!s.p.paper.continuous) s.y = std::min(s.y, int64_t{s.p.page.height} * upi / s.p.dpi);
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
  switch (c) {
    case '0': return s.spacing = upi / 8, true;
    case '1': return s.spacing = 7 * upi / 72, true;
    case '2': return s.spacing = upi / 6, true;
    case '3': return Params(s, at, name, 1, b) && (s.spacing = b[0] * (tall ? upi / 180 : upi / 216), true);
    case 'A': return Params(s, at, name, 1, b) && (s.spacing = b[0] * (tall ? upi / 60 : upi / 72), true);
    case '+':
      s.p.tall = true;
      return Params(s, at, name, 1, b) && (s.spacing = b[0] * (upi / 360), true);
    case 'J': return Params(s, at, name, 1, b) && Feed(s, at, b[0] * (tall ? upi / 180 : upi / 216));
    case '$':
      if (!Params(s, at, name, 2, b)) return false;
      return s.x = std::min(s.margin + (b[0] + 256 * b[1]) * int64_t{upi / 60}, left + linewidth), true;
    case '\\': {
      if (!Params(s, at, name, 2, b)) return false;
      const int64_t d = static_cast<int16_t>(b[0] | b[1] << 8) * (tall && s.lq ? upi / 180 : upi / 120);
      return s.x = std::clamp(s.x + d, s.margin, left + linewidth), true;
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
  s.tabs.clear();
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
  if (s.tabs.empty()) return s.margin + ((s.x - s.margin) / (8 * s.pitch) + 1) * 8 * s.pitch;
  for (int c : s.tabs)
    if (s.margin + c * s.pitch > s.x) return s.margin + c * s.pitch;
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
      return s.margin = std::min(left + b[0] * s.pitch, left + linewidth), true;
    case 'Q': return Params(s, at, "ESC Q", 1, b);  // the line stays 8 in; ink past it is cut
    case 'D': return Tabstops(s, at);
  }
  return Motion(s, at, c);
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
    case '<': case '8': case '9': return true;  // print direction, paper-out sensing
  }
  return Layout(s, at, c);
}

// A form feed: the sheet out; on fanfold the length told by ESC C takes effect.
bool Formfeed(Dots& s, size_t at) {
  Press& p = s.p;
  if (!Putsheet(p, at)) return false;
  if (p.paper.continuous && s.formlength > 0) {
    Paper paper = p.paper;
    paper.height = static_cast<int>(s.formlength * 720 / upi);
    if (paper.height != p.paper.height) Loadpaper(p, paper);
  }
  s.x = s.margin, s.y = top;
  return true;
}

bool Control(Dots& s, size_t at, uint8_t c) {
  switch (c) {
    case '\r': return s.x = s.margin, true;
    case '\n': return s.x = s.margin, Feed(s, at, s.spacing);
    case '\f': return Formfeed(s, at);
    case '\b': return s.x = std::max(s.x - s.pitch, s.margin), true;
    case '\t': return s.x = std::min(Nexttab(s), left + linewidth), true;
    case 0x07: case 0x11: return true;  // the bell; DC1 selects the printer
    case 0x1B: return Escape(s, at);
  }
  return Stray(s.p, at, c);
}

bool Text(Dots& s, size_t at, uint8_t c) {
  Press& p = s.p;
  const int h = p.dpi / 6;
  if (c != ' ') {
    if (!Place(s, at, h)) return false;
    if (!Inkchar(p, c, Pixels(p, s.x), Pixels(p, s.y), Pixels(p, s.pitch), h)) Cut(p, at, "text");
  }
  s.x = std::min(s.x + s.pitch, left + linewidth);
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
      if (p.damaged) Markdamage(p, Pixels(p, s.y));
      return false;
    }
  return !p.marked || Putsheet(p, p.pos);
}
