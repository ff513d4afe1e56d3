#include "preview/pcl.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "preview/pclrows.h"

namespace {

constexpr int upi = 7200;          // cursor units an inch: every PCL unit is a whole number
constexpr int64_t maxvalue = 32767;  // the largest value a command takes
constexpr int maxrow = 32767;      // bytes of an unpacked raster row kept; more is off any sheet
constexpr int column = upi / 10, line = upi / 6;
// The farthest a raster move takes the cursor below the top: some 27,000 letter pages, beyond
// any page limit, and small enough that no sum of positions can overflow.
constexpr int64_t farthest = int64_t{1} << 31;

// A command's value: as sent, and in ten-thousandths.
struct Value {
  std::string text;
  int64_t tenk = 0;
  bool sign = false;  // given with + or -: relative for cursor moves
  int64_t Whole() const { return tenk / 10000; }
};

// Where a paper's logical page starts, in 1/300 in from the sheet's edge, portrait and
// landscape.
struct Offsets {
  int portrait, landscape;
};
Offsets Offsetsof(const Paper& paper) {
  return std::strcmp(paper.name, "a4") == 0 ? Offsets{71, 59} : Offsets{75, 60};
}

struct Laser {
  Press& p;
  Paper loaded;          // the paper ESC E comes back to
  int64_t x = 0, y = 0;  // cursor, units right of the logical page's left edge and below its top
  int64_t hmi = column, vmi = line;
  int64_t top = 3 * line, textlength = 0;  // text length in units
  bool perfskip = true;
  int orientation = 0;
  int termination = 0;  // ESC & k G: 1 CR adds LF, 2 LF and FF add CR, 3 both
  int unit = 300;       // ESC * p units an inch
  bool pjl = false;     // just after UEL: PJL lines are skipped
  int64_t regx = 0, regy = 0;  // ESC & l U and Z: the logical page moved on the sheet, in units
  // Raster graphics.
  int resolution = 75, method = 0;
  bool raster = false;
  int64_t rasterx = 0;
  int64_t width = 0, height = 0, rows = 0;  // ESC * r S and T (0: no limit), rows sent since start
  std::vector<uint8_t> row{};
  int rowlen = 0;
};

// A blank seed row; past its length the buffer is blank already.
void Clearrow(Laser& s) {
  std::fill(s.row.begin(), s.row.begin() + s.rowlen, 0);
  s.rowlen = 0;
}

int64_t Logicallength(const Laser& s) {
  return (s.orientation % 2 ? s.p.paper.width : s.p.paper.height) * int64_t{10};
}

// The logical page on the sheet, for the paper, orientation and registration.
void Placepage(Laser& s) {
  Press& p = s.p;
  const Offsets o = Offsetsof(p.paper);
  p.turn = s.orientation;
  p.offx = (s.orientation % 2 ? o.landscape : o.portrait) * p.xdpi / 300;
  p.offy = 0;
  p.clipx = p.clipy = 0;
  p.clipw = Logicalwidth(p);
  p.cliph = Logicalheight(p);
  // Registration moves the logical page whole, its size kept.
  p.offx += Pixels(p, s.regx);
  p.offy += Pixels(p, s.regy);
}

// The logical page, and margins and the cursor as a new page has them.
void Layoutpage(Laser& s) {
  Placepage(s);
  s.top = 3 * line;
  const int64_t vmi = std::max<int64_t>(s.vmi, 1);
  s.textlength = std::max<int64_t>(Logicallength(s) / vmi - 6, 0) * vmi;
  s.x = 0, s.y = s.top;
}

void Reset(Laser& s) {
  s.hmi = column, s.vmi = line;
  s.perfskip = true;
  s.orientation = 0, s.termination = 0, s.unit = 300;
  s.regx = s.regy = 0;
  s.resolution = 75, s.method = 0;
  s.raster = false, s.width = s.height = 0;
  if (!s.row.empty()) Clearrow(s);
  // The sheet in hand is blank here; a new one only for other paper.
  if (std::strcmp(s.p.paper.name, s.loaded.name) != 0) Loadpaper(s.p, s.loaded);
  Layoutpage(s);
}

// Puts out the sheet if it holds ink; a new page's cursor at the top margin.
bool Endpage(Laser& s, size_t at) {
  if (s.p.marked && !Putsheet(s.p, at)) return false;
  s.x = 0, s.y = s.top;
  return true;
}

bool Formfeed(Laser& s, size_t at) {
  if (!Putsheet(s.p, at)) return false;
  s.x = 0, s.y = s.top;
  return true;
}

bool Linefeed(Laser& s, size_t at) {
  s.y += s.vmi;
  const int64_t bottom = s.perfskip ? s.top + s.textlength : Logicallength(s);
  return s.y <= bottom || Endpage(s, at);
}

int64_t Clampy(const Laser& s, int64_t y) {
  return std::clamp<int64_t>(y, 0, Logicallength(s));
}

// Far right of the page is as good as at its edge, and keeps the arithmetic small.
int64_t Clampx(int64_t x) {
  return std::clamp<int64_t>(x, 0, int64_t{100} * upi);
}

// A new cursor coordinate: the value in units of size, from origin, or moved by it.
int64_t Move(int64_t now, int64_t origin, const Value& v, int64_t size) {
  const int64_t d = v.tenk * size / 10000;
  return v.sign ? now + d : origin + d;
}

// Makes room for h pixel rows at the cursor: a new sheet when they would reach past the
// bottom edge of a cut sheet; on fanfold, every page the cursor has passed goes out (blank or
// not, up to the page limit). Returns the top row, or -1 on an error.
int Place(Laser& s, size_t at, int h) {
  Press& p = s.p;
  if (Pixels(p, s.y) + h > p.cliph) {
    if (!p.paper.continuous) {
      if (!Putsheet(p, at)) return -1;
      s.y = s.top;
    }
    while (p.paper.continuous && Pixels(p, s.y) >= p.cliph) {
      if (!Putsheet(p, at)) return -1;
      s.y -= Logicallength(s);
    }
  }
  return Pixels(p, s.y);
}

void Startraster(Laser& s, int64_t x) {
  s.raster = true;
  s.rasterx = x;
  s.rows = 0;
  if (s.row.empty()) s.row.assign(maxrow, 0);
  Clearrow(s);
}

// Drops the dots past the raster width (ESC * r S) from the row, and ends its extent at its
// last ink. A seed row of 32,767 bytes followed by rows of a few delta bytes would otherwise
// cost its whole length on every row: the extent keeps each row's work to what it changes
// and what lands on the sheet.
void Fitrow(Laser& s) {
  if (s.width > 0 && int64_t{s.rowlen} * 8 > s.width) {
    const int keep = static_cast<int>((s.width + 7) / 8);
    std::fill(s.row.begin() + keep, s.row.begin() + s.rowlen, 0);
    if (s.width % 8) s.row[keep - 1] &= static_cast<uint8_t>(0xFF << (8 - s.width % 8));
    s.rowlen = keep;
  }
  while (s.rowlen > 0 && s.row[s.rowlen - 1] == 0) --s.rowlen;
}

// Inks the unpacked row's dots at the cursor and moves it down a row. Only the dots that reach
// the printable area are drawn; ink past them is cut.
bool Drawrow(Laser& s, size_t at) {
  Press& p = s.p;
  const int64_t dot = upi / s.resolution;
  if (s.height > 0 && s.rows >= s.height) return true;
  ++s.rows;
  const int scale = p.xdpi / s.resolution;
  const int top = Place(s, at, scale);
  if (top < 0) return false;
  Fitrow(s);
  const int x = Pixels(p, s.rasterx);
  const int64_t dots = int64_t{s.rowlen} * 8;
  // A dry press may be too coarse for the raster (scale 0); it draws nothing anyway.
  const int64_t reach =
      scale > 0 ? std::clamp<int64_t>((int64_t{p.clipx} + p.clipw - x + scale - 1) / scale, 0, dots) : 0;
  // The row's last byte holds ink: it lies past the reach whole, or in part.
  const int64_t lastbyte = s.rowlen - int64_t{1};
  const bool past = dots > reach && (reach <= lastbyte * 8 || (s.row[lastbyte] & 0xFF >> (reach - lastbyte * 8)));
  if (!Inkrow(p, x, top, s.row.data(), reach, scale, scale, scale) || past) Cut(p, at, "ESC * b W");
  s.y += dot;
  return true;
}

// ESC * b n W and n bytes: one raster row.
bool Row(Laser& s, size_t at, int64_t count) {
  Press& p = s.p;
  const size_t left = p.in.size() - p.pos;
  if (static_cast<size_t>(count) > left)
    return Fail(p, at, "ESC * b W: " + std::to_string(count) +
                           " data bytes announced, the stream ends after " + std::to_string(left));
  if (!s.raster) Startraster(s, 0);
  Unpackrow(s.method, p.in.subspan(p.pos, static_cast<size_t>(count)), s.row, s.rowlen);
  p.pos += static_cast<size_t>(count);
  return Drawrow(s, at);
}

std::string Name(uint8_t param, uint8_t group, uint8_t term) {
  return "ESC " + Show(param) + (group ? " " + Show(group) : "") + " " + Show(term);
}

bool Unknown(Laser& s, size_t at, uint8_t param, uint8_t group, const Value& v, uint8_t term) {
  return Fail(s.p, at, "ESC " + Show(param) + (group ? " " + Show(group) : "") + " " + v.text +
                           " " + Show(term) + ": unknown command");
}

// ESC * t R, ESC * r, ESC * b: raster graphics.
bool Rastercommand(Laser& s, size_t at, uint8_t group, const Value& v, uint8_t term) {
  const int64_t n = v.Whole();
  const std::string name = Name('*', group, term);
  switch (group << 8 | term) {
    case 't' << 8 | 'R':
      for (int r : {75, 100, 150, 200, 300, 600})
        if (n == r) return s.resolution = r, Needpitch(s.p, r, r), true;
      return Fail(s.p, at, name + ": " + v.text +
                               " dpi is none of the raster resolutions 75, 100, 150, 200, 300, 600");
    case 'r' << 8 | 'A':
      if (n < 0 || n > 3) return Fail(s.p, at, name + ": start mode " + v.text + " unknown");
      return Startraster(s, n % 2 ? s.x : 0), true;
    case 'r' << 8 | 'B':
    case 'r' << 8 | 'C':
      return s.raster = false, true;
    case 'r' << 8 | 'S': return s.width = std::max<int64_t>(n, 0), true;
    case 'r' << 8 | 'T': return s.height = std::max<int64_t>(n, 0), true;
    case 'r' << 8 | 'F':
      if (n != 0 && n != 3) return Fail(s.p, at, name + ": presentation " + v.text + " unknown");
      if (n == 3 && s.orientation % 2)
        Warn(s.p, at, name + ": rasters are drawn in the page's orientation, not along the sheet");
      return true;
    case 'b' << 8 | 'M':
      if (!Knownmethod(static_cast<int>(n)))
        return Fail(s.p, at, name + ": compression method " + v.text + " is not taken");
      return s.method = static_cast<int>(n), true;
    case 'b' << 8 | 'W': return Row(s, at, std::max<int64_t>(n, 0));
    case 'b' << 8 | 'Y':
      if (!s.raster) Startraster(s, 0);
      Clearrow(s);
      s.y = std::min(s.y + std::max<int64_t>(n, 0) * (upi / s.resolution), farthest);
      return true;
    case 'p' << 8 | 'X': return s.x = Clampx(Move(s.x, 0, v, upi / s.unit)), true;
    case 'p' << 8 | 'Y': return s.y = Clampy(s, Move(s.y, s.top, v, upi / s.unit)), true;
  }
  return Unknown(s, at, '*', group, v, term);
}

// ESC & l: the page.
bool Pagecommand(Laser& s, size_t at, const Value& v, uint8_t term) {
  const int64_t n = v.Whole();
  switch (term) {
    case 'A': {
      const char* names[] = {nullptr, "executive", "letter", "legal"};
      const Paper* paper = n >= 1 && n <= 3 ? Findpaper(names[n]) : n == 26 ? Findpaper("a4") : nullptr;
      if (!paper) return true;  // a size this preview does not know: the paper stays
      if (s.p.marked && !Putsheet(s.p, at)) return false;
      // Fanfold stays fanfold; a cut sheet of other size is fed.
      if (!s.p.paper.continuous && std::strcmp(s.p.paper.name, paper->name) != 0) Loadpaper(s.p, *paper);
      return Layoutpage(s), true;
    }
    case 'O':
      if (n < 0 || n > 3) return true;
      if (s.p.marked && !Putsheet(s.p, at)) return false;
      s.orientation = static_cast<int>(n);
      return Layoutpage(s), true;
    case 'E':
      if (n < 0 || n * s.vmi >= Logicallength(s)) return true;
      s.top = n * s.vmi;
      s.textlength = std::max<int64_t>(Logicallength(s) - s.top - upi / 2, 0);
      if (!s.p.marked) s.y = s.top;
      return true;
    case 'F':
      if (n >= 0 && s.top + n * s.vmi <= Logicallength(s)) s.textlength = n * s.vmi;
      return true;
    case 'L': return s.perfskip = n != 0, true;
    case 'D':
      for (int lpi : {1, 2, 3, 4, 6, 8, 12, 16, 24, 48})
        if (n == lpi) s.vmi = upi / lpi;
      return true;
    case 'C': return s.vmi = std::max<int64_t>(v.tenk * 150 / 10000, 0), true;
    case 'U': return s.regx = v.tenk * 10 / 10000, Placepage(s), true;
    case 'Z': return s.regy = v.tenk * 10 / 10000, Placepage(s), true;
    case 'X': case 'H': case 'G': case 'S': case 'M': return true;  // no mark on the sheet
  }
  return Unknown(s, at, '&', 'l', v, term);
}

// ESC & a, ESC & k, ESC & u: cursor, columns, units.
bool Cursorcommand(Laser& s, size_t at, uint8_t group, const Value& v, uint8_t term) {
  switch (group << 8 | term) {
    case 'a' << 8 | 'C': return s.x = Clampx(Move(s.x, 0, v, s.hmi)), true;
    case 'a' << 8 | 'H': return s.x = Clampx(Move(s.x, 0, v, upi / 720)), true;
    case 'a' << 8 | 'R': return s.y = Clampy(s, Move(s.y, s.top, v, s.vmi)), true;
    case 'a' << 8 | 'V': return s.y = Clampy(s, Move(s.y, s.top, v, upi / 720)), true;
    case 'k' << 8 | 'H': return s.hmi = std::max<int64_t>(v.tenk * 60 / 10000, 0), true;
    case 'k' << 8 | 'G':
      if (v.Whole() >= 0 && v.Whole() <= 3) s.termination = static_cast<int>(v.Whole());
      return true;
    case 'u' << 8 | 'D':
      if (v.Whole() > 0 && upi % v.Whole() == 0) s.unit = static_cast<int>(v.Whole());
      return true;
  }
  return Unknown(s, at, '&', group, v, term);
}

// Font selection has no effect on the sheet; a download's data (fonts, characters, symbol
// sets: every W of ESC ( and ESC )) is skipped.
bool Fontcommand(Laser& s, size_t at, uint8_t param, uint8_t group, const Value& v, uint8_t term) {
  if (term == 'W') {
    const size_t n = static_cast<size_t>(std::max<int64_t>(v.Whole(), 0));
    if (n > s.p.in.size() - s.p.pos)
      return Fail(s.p, at, Name(param, group, term) + ": " + v.text +
                               " data bytes announced, the stream ends after " +
                               std::to_string(s.p.in.size() - s.p.pos));
    s.p.pos += n;
  }
  return true;
}

bool Command(Laser& s, size_t at, uint8_t param, uint8_t group, const Value& v, uint8_t term) {
  if (param == '*') return Rastercommand(s, at, group, v, term);
  if (param == '&' && group == 'l') return Pagecommand(s, at, v, term);
  if (param == '&') return Cursorcommand(s, at, group, v, term);
  if (param == '(' || param == ')') return Fontcommand(s, at, param, group, v, term);
  if (param == '%' && term == 'X' && v.tenk == -123450000) {
    s.pjl = true;
    return Endpage(s, at);
  }
  if (param == '%' && term == 'A') return true;
  if (param == '%' && term == 'B')
    return Fail(s.p, at, "ESC % B: HP-GL/2 vector graphics are not previewed");
  return Unknown(s, at, param, group, v, term);
}

// Reads a value: an optional sign, digits, an optional fraction. False past the limit.
bool Readvalue(Press& p, size_t at, const std::string& name, Value& v) {
  const size_t start = p.pos;
  if (p.pos < p.in.size() && (p.in[p.pos] == '+' || p.in[p.pos] == '-')) v.sign = true, ++p.pos;
  int64_t whole = 0, frac = 0, scale = 1000;
  while (p.pos < p.in.size() && p.in[p.pos] >= '0' && p.in[p.pos] <= '9')
    whole = std::min(whole * 10 + (p.in[p.pos++] - '0'), maxvalue + 1);
  if (p.pos < p.in.size() && p.in[p.pos] == '.')
    for (++p.pos; p.pos < p.in.size() && p.in[p.pos] >= '0' && p.in[p.pos] <= '9'; ++p.pos, scale /= 10)
      frac += (p.in[p.pos] - '0') * scale;
  const size_t n = p.pos - start;
  v.text.assign(p.in.begin() + start, p.in.begin() + start + std::min<size_t>(n, 12));
  if (v.text.empty()) v.text = "0";
  if (whole > maxvalue)
    return Fail(p, at, name + ": value " + v.text + (n > 12 ? "..." : "") + " exceeds 32767");
  v.tenk = whole * 10000 + frac;
  if (v.sign && p.in[start] == '-') v.tenk = -v.tenk;
  return true;
}

// The values and terminators of a parameterised command; a lower-case terminator chains the
// next.
bool Values(Laser& s, size_t at, uint8_t param, uint8_t group) {
  Press& p = s.p;
  const std::string name = "ESC " + Show(param) + (group ? " " + Show(group) : "");
  for (;;) {
    Value v;
    if (!Readvalue(p, at, name, v)) return false;
    if (p.pos == p.in.size()) return Fail(p, at, name + ": the stream ends inside the command");
    const uint8_t term = p.in[p.pos++];
    const bool chained = term >= 0x60 && term <= 0x7E;
    if (!chained && (term < 0x40 || term > 0x5E))
      return Fail(p, at, name + ": byte " + Show(term) + " is neither a digit nor a terminator");
    if (!Command(s, at, param, group, v, chained ? term - 0x20 : term)) return false;
    if (!chained) return true;
  }
}

// An escape sequence after its ESC at offset at.
bool Escape(Laser& s, size_t at) {
  Press& p = s.p;
  if (p.pos == p.in.size()) return Fail(p, at, "ESC: the stream ends inside the command");
  const uint8_t param = p.in[p.pos++];
  if (param == 'E') {
    if (!Endpage(s, at)) return false;
    return Reset(s), true;
  }
  if (param < 0x21 || param > 0x2F) return Fail(p, at, "ESC " + Show(param) + ": unknown command");
  const std::string name = "ESC " + Show(param);
  if (p.pos == p.in.size()) return Fail(p, at, name + ": the stream ends inside the command");
  // UEL, the symbol sets and the language switches carry no group character.
  const uint8_t next = p.in[p.pos];
  const bool bare = (param == '%' || param == '(' || param == ')') &&
                    ((next >= '0' && next <= '9') || next == '-' || next == '+');
  if (bare) return Values(s, at, param, 0);
  const uint8_t group = p.in[p.pos++];
  if (group < 0x60 || group > 0x7E) return Fail(p, at, name + " " + Show(group) + ": unknown command");
  return Values(s, at, param, group);
}

bool Text(Laser& s, size_t at, uint8_t c) {
  Press& p = s.p;
  if (c != ' ' && !Inkchar(p, c, Pixels(p, s.x), Pixels(p, s.y), p.xdpi / 10, p.ydpi / 6))
    Cut(p, at, "text");
  s.x = Clampx(s.x + s.hmi);
  return true;
}

// The next word of a PJL line from pos, upper-cased (PJL takes its words in either case): a
// run of letters, digits and the like, or "=" alone.
std::string Pjlword(const std::string& line, size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
  if (pos < line.size() && line[pos] == '=') return ++pos, "=";
  std::string word;
  while (pos < line.size() && line[pos] > ' ' && line[pos] < 0x7F && line[pos] != '=')
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(line[pos++])));
  return word;
}

// A PJL line after UEL, skipped through its line feed. ENTER LANGUAGE = NAME for any language
// but PCL (PCL XL, PostScript ...) is an error naming it, its data being no PCL.
bool Pjlline(Laser& s, size_t at, bool& skipped) {
  Press& p = s.p;
  skipped = false;
  if (!s.pjl || p.in.size() - at < 4 || std::memcmp(p.in.data() + at, "@PJL", 4) != 0) return true;
  size_t end = at;
  while (end < p.in.size() && p.in[end] != '\n') ++end;
  const std::string line(p.in.begin() + at + 4, p.in.begin() + end);
  p.pos = std::min(end + 1, p.in.size());
  skipped = true;
  size_t pos = 0;
  if (Pjlword(line, pos) != "ENTER") return true;
  const bool named = Pjlword(line, pos) == "LANGUAGE" && Pjlword(line, pos) == "=";
  const std::string language = named ? Pjlword(line, pos) : "";
  if (language.empty()) return Fail(p, at, "@PJL ENTER: names no language (LANGUAGE = NAME)");
  if (language != "PCL")
    return Fail(p, at, "@PJL ENTER LANGUAGE = " + language.substr(0, 32) + ": only PCL is previewed");
  return true;
}

bool Control(Laser& s, size_t at, uint8_t c) {
  switch (c) {
    case '\r':
      s.x = 0;
      return s.termination % 2 == 0 || Linefeed(s, at);
    case '\n':
      if (s.termination >= 2) s.x = 0;
      return Linefeed(s, at);
    case '\f':
      if (s.termination >= 2) s.x = 0;
      return Formfeed(s, at);
    case '\b': return s.x = std::max<int64_t>(s.x - s.hmi, 0), true;
    case '\t':
      if (s.hmi > 0) s.x = Clampx((s.x / (8 * s.hmi) + 1) * 8 * s.hmi);
      return true;
    case 0x0E: case 0x0F: return true;  // shift out and in: fonts are not told apart
    case 0x1B: return Escape(s, at);
  }
  return Stray(s.p, at, c);
}

bool Step(Laser& s) {
  Press& p = s.p;
  const size_t at = p.pos;
  const uint8_t c = p.in[p.pos++];
  if (c == '@') {
    bool skipped;
    if (!Pjlline(s, at, skipped)) return false;
    if (skipped) return true;
  }
  // PJL lines follow UEL, with line ends between them.
  if (c != 0x1B && c != '\r' && c != '\n') s.pjl = false;
  if ((c >= 0x20 && c < 0x7F) || c >= 0xA0) return Text(s, at, c);
  return Control(s, at, c);
}

}  // namespace

bool Runpcl(Press& p) {
  p.upi = upi;
  Laser s{.p = p, .loaded = p.paper};
  Reset(s);
  while (p.pos < p.in.size())
    if (!Step(s)) {
      if (p.damaged) Markdamage(p, p.offy + Pixels(p, s.y));
      return false;
    }
  return !p.marked || Putsheet(p, p.pos);
}
