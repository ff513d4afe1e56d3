#pragma once
// The line and the codes: what every floor knows of a printed line and of the 16-bit glyph
// codes drawn into it, as constants and pure functions (no state of their own).
//
// A glyph code names a font and a glyph in it. Bit 15 set: the pinyin font, the glyph its low
// byte (0x8009 is the tab, 0x800A the line end of a code text file). Otherwise bits 8 to 13
// are the table slot (0 the punctuation font, 1 to 21 the numbered fonts, 22 to 63 no font;
// bit 14 is ignored) and the low byte the glyph.
//
// A set's 23 fonts in load order, the order of their files: 0 the pinyin font, 1 the
// punctuation font (slot 0), 2 to 22 the numbered fonts of slots 1 to 21.
//
// The line: a window 650 x 25 (its bitmap 656 wide, whole bytes), drawn from the pen at x 5
// on the baseline, row 17, with tab stops at 81, 161, ... 561; columns 0 to 649 are printed.
// That is the line of a 16-pixel em. The line of a font set of another em has every length
// in the same sixteenths of its em, rounded to whole pixels (across in the em's width, down in
// its height, which differ on printers whose dots are not square), and the window as wide as
// the printer's page allows; at a whole scale k every length is k times as long (k = 1 is the
// line above, at 75 dpi).
#include <cstdint>
#include <string>
#include <string_view>

using GlyphCode = uint16_t;

constexpr GlyphCode pinyinbit = 0x8000;
constexpr GlyphCode tabcode = 0x8009;
constexpr GlyphCode lineendcode = 0x800A;
constexpr GlyphCode reservedcode = 0xFFFF;  // no file may carry it
// The byte after the last line of a code text file.
constexpr uint8_t endbyte = 0x1A;

constexpr int setsize = 23;
constexpr int tableslots = 22;  // slots 0 to 21 have a font

constexpr bool Ispinyin(GlyphCode code) { return (code & pinyinbit) != 0; }
// The table slot of a code that is not a pinyin code, 0 to 63.
constexpr int Slotof(GlyphCode code) { return code >> 8 & 0x3F; }
// The font a code draws with, in load order; -1 for a slot with no font.
constexpr int Fontindex(GlyphCode code) {
  if (Ispinyin(code)) return 0;
  return Slotof(code) < tableslots ? Slotof(code) + 1 : -1;
}
// The code of glyph g of the font of load order index.
constexpr GlyphCode Codeat(int index, uint8_t glyph) {
  return static_cast<GlyphCode>(index == 0 ? pinyinbit | glyph : (index - 1) << 8 | glyph);
}
// The file of the font of load order index: qlmpyin.fnt, qlmpunc.fnt, qlm1.fnt ... qlm21.fnt.
inline std::string Fontfile(int index) {
  if (index == 0) return "qlmpyin.fnt";
  if (index == 1) return "qlmpunc.fnt";
  return "qlm" + std::to_string(index - 1) + ".fnt";
}

struct Linegeometry {
  int16_t width, height;  // the window: the columns printed and the rows (its bitmap is whole bytes)
  int16_t penx, baseline;
  int16_t firsttab, tabstep, lasttab;
};

// An em in 1/64 pixel, as FreeType gives sizes: 1024 for 16 pixels.
constexpr int em16 = 16 * 64;
// n sixteenths of an em of em64 / 64 pixels, to the nearest pixel.
constexpr int16_t Sixteenths(int n, int em64) { return static_cast<int16_t>((n * em64 + 512) / 1024); }

// The line of an em of emx64 x emy64 (1/64 pixel) in a window width wide: its tab stops those
// that leave a whole step before the window's end (561 is the last of the 75-dpi line's, 641 +
// 80 being past 650).
constexpr Linegeometry Linefor(int emx64, int emy64, int16_t width) {
  Linegeometry l{width, Sixteenths(25, emy64), Sixteenths(5, emx64), Sixteenths(17, emy64),
                 Sixteenths(81, emx64), Sixteenths(80, emx64), 0};
  const int steps = l.tabstep > 0 && width - l.firsttab - l.tabstep > 0
                        ? (width - l.firsttab - l.tabstep) / l.tabstep : 0;
  l.lasttab = static_cast<int16_t>(l.firsttab + steps * l.tabstep);
  return l;
}
constexpr Linegeometry Lineat(int k) {
  return Linefor(k * em16, k * em16, static_cast<int16_t>(650 * k));
}
constexpr Linegeometry line75 = Lineat(1);
static_assert(line75.width == 650 && line75.height == 25 && line75.penx == 5 &&
              line75.baseline == 17 && line75.firsttab == 81 && line75.tabstep == 80 &&
              line75.lasttab == 561);
static_assert(Lineat(4).height == 100 && Lineat(4).lasttab == 4 * 561);

// The rows a glyph may take above the baseline and from it down: all but the window's top and
// bottom rows (16 and 7 at scale 1).
constexpr int Roomabove(const Linegeometry& line) { return line.baseline - 1; }
constexpr int Roombelow(const Linegeometry& line) { return line.height - line.baseline - 1; }
// The least scale whose line holds the glyphs of a font of so many pixels: 16 to a scale.
constexpr int Scalefor(int pixels) { return pixels <= 16 ? 1 : (pixels + 15) / 16; }

// The tab stop a tab at pen moves to: the first stop right of pen, or -1 past the last, where
// the pen stays.
constexpr int16_t Tabstop(int16_t pen, const Linegeometry& line = line75) {
  if (pen >= line.lasttab) return -1;
  if (pen < line.firsttab) return line.firsttab;
  const int past = (pen - line.firsttab) / line.tabstep + 1;
  return static_cast<int16_t>(line.firsttab + past * line.tabstep);
}
static_assert(Tabstop(0) == 81 && Tabstop(80) == 81 && Tabstop(81) == 161 && Tabstop(560) == 561 &&
              Tabstop(561) == -1);

// Sizes as the set's map and the programs' options write them. A whole number of 1 to 4
// digits at text[pos] (0 without one); pos goes past it.
constexpr int Leadingnumber(std::string_view text, std::size_t& pos) {
  const std::size_t from = pos;
  int n = 0;
  while (pos < text.size() && pos - from < 4 && text[pos] >= '0' && text[pos] <= '9')
    n = n * 10 + (text[pos++] - '0');
  return pos > from ? n : 0;
}
// "10" or "10.5" points in tenths of a point; 0 when it does not parse.
constexpr int Pointtenths(std::string_view value) {
  std::size_t pos = 0;
  int tenths = Leadingnumber(value, pos) * 10;
  if (pos + 2 == value.size() && value[pos] == '.' && value[pos + 1] >= '0' && value[pos + 1] <= '9')
    tenths += value[pos + 1] - '0', pos += 2;
  return pos == value.size() ? tenths : 0;
}
static_assert(Pointtenths("10.5") == 105 && Pointtenths("12") == 120 && Pointtenths("1.25") == 0 &&
              Pointtenths("") == 0);
// The sizes and resolutions a set is made for: 4 to 72 points, 60 to 1200 dots an inch (an em
// of at most 1200 dots, whose products stay well within an int).
constexpr int leastpoints10 = 40, mostpoints10 = 720, leastdpi = 60, mostdpi = 1200;
// "300" or "360x180" dots an inch across and down, each from leastdpi to mostdpi: both set, or
// neither (false).
constexpr bool Dpipair(std::string_view value, int& x, int& y) {
  std::size_t pos = 0;
  const int across = Leadingnumber(value, pos);
  int down = across;
  if (pos < value.size() && value[pos] == 'x') ++pos, down = Leadingnumber(value, pos);
  if (pos != value.size() || across < leastdpi || down < leastdpi || across > mostdpi || down > mostdpi)
    return false;
  x = across, y = down;
  return true;
}
// The resolution as Dpipair reads it: "300", "360x180".
inline std::string Dpiname(int x, int y) {
  return std::to_string(x) + (x == y ? "" : "x" + std::to_string(y));
}
