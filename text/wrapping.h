#pragma once
// Line breaking for glyphcode: where the print job's line window would cut a line of codes.
//
// The print job draws each line from pen x 5 on the baseline and prints columns 0 to 649, with
// tab stops at 81, 161, ... 561. A line fits when every glyph's rectangle (pen.x - bearing,
// glyph width wide) ends at the last column or before, measured with the fonts' own widths,
// bearings and advances, when no tab stands right of the last stop (where the print job leaves
// the pen, running the text after the tab into the text before it), and when it holds at most
// 598 codes.
#include <bitset>
#include <climits>
#include <span>
#include <vector>

#include "driver/codefile.h"
#include "fonts/fontset.h"
#include "printers/kinds.h"
#include "text/charmap.h"

constexpr int16_t printwidth = line75.width;
// The laser printer's line, 600 of the line window's 650 columns (printers/kinds.h), fits the
// dot-matrix paper too, so lines encoded for no printer in particular take it.
constexpr int16_t laserwidth = Fixedpage(laserkind).textwidth;

// A code as the print job draws it, measured once so that wrapping reads no font: the last
// column its glyph covers, counted from the pen (nowhere for a code that draws nothing), and
// how far it moves the pen.
constexpr int16_t nowhere = INT16_MIN;
struct Codestep {
  int16_t right = nowhere;
  int16_t advance = 0;
};

struct Wrapping {
  std::vector<Codestep> steps;  // a step for every code; empty: lines are only cut at maxcodes
  Linegeometry line = line75;   // the print job's line: where the pen starts, the tab stops
  int16_t lastcolumn = printwidth - 1;
  std::bitset<0x10000> blanks;  // spaces and the tab, dropped where a line breaks
  // The character the line breaker takes each code for (text/wrapping.cpp), U+FFFD for a
  // code the map lacks; and the codes of “ and of an ideograph, 0 when the map lacks them:
  // where “ is as wide as the hanzi, quotes break as Chinese text takes them.
  std::vector<char32_t> breakchars;
  GlyphCode quote = 0, ideograph = 0;
};

// Lines are measured with the fonts of set, or only cut at maxcodes when set is null.
void Measurewith(Wrapping& wrapping, const FontSet* set);

// What the line breaker takes map's characters for: its spaces, its quotes and ideographs.
void Setbreaks(Wrapping& wrapping, const Charmap& map);

// The lines of codes that fit, for a line that may come in pieces. Measured, a line breaks at
// the last place that lets it fit where the Unicode line breaking algorithm (UAX #14, through
// libunibreak) allows a break: after spaces, beside Chinese and Japanese characters but never
// before 。，、）」 and the like nor after （「, not inside "——" or "……", not before a
// combining mark; Korean between words only (사용할 수 breaks before 수, never inside 사용할),
// Japanese never before a small kana or ー; quotes as Chinese text takes them where the set
// sets them full-width. Where there is no such place, at the first code that does not fit. The
// spaces at a break are dropped. Unmeasured, a line is cut every maxcodes codes and keeps
// every code.
//
// Puts the lines that are settled into out, as parts of line, and returns how many codes of
// line they took (spaces dropped at a break included). When last, line holds the whole rest of
// its line and all of it is settled (an empty line gives one empty line); otherwise the codes
// from the returned count on wait for more, and dropping carries the spaces at a break over to
// the next call (false at the start of a line).
std::size_t Wrapsome(const Wrapping& wrapping, std::span<const GlyphCode> line, bool last,
                     std::vector<std::span<const GlyphCode>>& out, bool& dropping);
