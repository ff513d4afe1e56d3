#pragma once
// A font set as the tools see it: the 23 font files of one directory (fonts/fontset.h), and
// the character map beside them.
#include <string>

#include "fonts/fontset.h"
#include "text/charmap.h"

// The name glyphfont gives the character map beside the fonts.
inline constexpr const char* mapfile = "qlm.map";

// Whether the fonts of dir are the ones map was made with: true when map records no digest of
// its fonts, or dir's digest matches it; else false with a message naming both.
bool Matchset(const Charmap& map, const std::string& mappath, const std::string& dir,
              std::string& error);
