#pragma once
// Font sets built from a source font: the 23 font files and the character map of a set.
#include <string>

struct Buildoptions {
  std::string chars;  // a character list that replaces GB2312 order in the numbered fonts
  int bearing = 1;    // of the punctuation and numbered fonts
};

// Writes the 23 font files and the character map into outdir. Returns the exit status.
int Buildset(const std::string& source, const std::string& outdir, const Buildoptions& options);
