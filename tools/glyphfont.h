#pragma once
// glyphfont's commands: build a font set from a .hex or BDF font, show a font file.
#include <string>

struct Buildoptions {
  std::string chars;  // a character list that replaces GB2312 order in the numbered fonts
  int bearing = 1;    // of the punctuation and numbered fonts
};

// Writes the 23 font files and the character map into outdir. Returns the exit status.
int Buildset(const std::string& source, const std::string& outdir, const Buildoptions& options);

// Prints the font's header and tables and its glyphs as text, or draws them into a PNG sheet
// when png is not empty. Returns the exit status.
int Showfont(const std::string& path, const std::string& png);
