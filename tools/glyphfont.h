#pragma once
// glyphfont's show command; build is fontsrc's Buildset.
#include <string>

// Prints the font's header and tables and its glyphs as text, or draws them into a PNG sheet
// when png is not empty. Returns the exit status.
int Showfont(const std::string& path, const std::string& png);
