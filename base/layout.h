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
// At a whole scale k every length is k times as long (k = 1 is the line above, at 75 dpi).
#include <cstdint>
#include <string>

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

constexpr Linegeometry Lineat(int k) {
  const auto n = [k](int v) { return static_cast<int16_t>(v * k); };
  return {n(650), n(25), n(5), n(17), n(81), n(80), n(561)};
}
constexpr Linegeometry line75 = Lineat(1);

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
