#pragma once
// Line breaking for glyphcode: where the print job's line window would cut a line of codes.
//
// The print job draws each line from pen x 5 on the baseline and prints columns 0 to 649, with
// tab stops at 81, 161, ... 561. A line fits when every glyph's rectangle (pen.x - bearing,
// glyph width wide) ends at column 649 or before, measured with the fonts' own widths,
// bearings and advances, and when it holds at most 598 codes.
#include <string>
#include <unordered_set>
#include <vector>

#include "driver/codetext.h"
#include "driver/driver.h"

constexpr int maxcodes = codelinesize - 2;
constexpr int16_t startx = 5, lastcolumn = 649;

// Loads the 23 font files of dir; false with a message naming the file that failed.
bool Loadset(const std::string& dir, FontSet& set, std::string& error);
void Freeset(FontSet& set);

struct Layout {
  const FontSet* fonts = nullptr;      // null: lines are only cut at maxcodes
  std::unordered_set<GlyphCode> blanks;  // codes of spaces, dropped where a line breaks
};

// The line as lines that fit. With fonts, a line breaks after the last space that lets it fit,
// else between two Chinese characters or before one (never before a punctuation font code),
// else at the first code that does not fit; the spaces at a break are dropped. Without fonts
// it is cut every maxcodes codes and keeps every code.
std::vector<std::vector<GlyphCode>> Wrap(const Layout& layout, const std::vector<GlyphCode>& line);
