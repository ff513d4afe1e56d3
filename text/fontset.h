#pragma once
// A font set as the tools see it: the 23 font files of one directory, and the character map
// beside them.
//
// Load order k: 0 the pinyin font, 1 the punctuation font (slot 0), 2 to 22 the numbered fonts
// of slots 1 to 21, the order glyphprint loads them in.
#include <cstdio>
#include <string>

#include "driver/driver.h"
#include "text/charmap.h"

constexpr int setsize = 23;
std::string Fontfile(int k);
// The name glyphfont gives the character map beside the fonts.
inline constexpr const char* mapfile = "qlm.map";

// Opens a font file of a set for reading, without waiting: only a regular file is taken. Null
// with a message naming the file otherwise.
std::FILE* Openfontfile(const std::string& path, std::string& error);
// Loads the 23 font files of dir; false with a message naming the file that failed: one that
// is no regular file, cannot be opened or read, is no font or is damaged (cut short).
bool Loadset(const std::string& dir, FontSet& set, std::string& error);
void Freeset(FontSet& set);

// Whether the fonts of dir are the ones map was made with: true when map records no digest of
// its fonts, or dir's digest matches it; else false with a message naming both.
bool Matchset(const Charmap& map, const std::string& mappath, const std::string& dir,
              std::string& error);
