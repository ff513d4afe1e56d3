#pragma once
// Bitmap fonts in the two exchange formats that glyphfont reads: GNU Unifont .hex (lines
// "XXXX:hexdigits", 16 rows of 8 or 16 pixels) and BDF.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One glyph as a cell: width columns from the pen (the advance), above rows over the baseline
// and below rows under it, top row first, rows of (width + 7) / 8 bytes, bit 7 the leftmost
// pixel.
struct Sourceglyph {
  int width = 0;
  int above = 0;
  int below = 0;
  int line = 0;  // where the glyph stands in its file
  std::vector<uint8_t> bits;
};

struct Sourcefont {
  std::string path;
  std::unordered_map<char32_t, Sourceglyph> glyphs;
};

// Reads a .hex or BDF file (BDF when its name ends in .bdf or it begins with STARTFONT).
// False with a message "path:line: ..." for input it cannot take.
bool Readsource(const std::string& path, Sourcefont& font, std::string& error);
