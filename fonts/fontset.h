#pragma once
// A font set: the 23 fonts a text is drawn with, in the load order of base/layout.h, and the
// set loaded from the font files of one directory with its errors returned.
#include <cstdio>
#include <string>

#include "base/layout.h"
#include "fonts/font.h"

struct FontSet {
  Font* pinyin;
  Font* table[tableslots];  // 0 punctuation, 1 to 21 the numbered fonts
};

// The font of load order index.
inline Font*& Fontat(FontSet& set, int index) {
  return index == 0 ? set.pinyin : set.table[index - 1];
}
inline Font* Fontat(const FontSet& set, int index) {
  return index == 0 ? set.pinyin : set.table[index - 1];
}
// The font a code draws with. Null for slots 22 to 63 and for a slot left empty by loading.
inline Font* Fontof(const FontSet& set, GlyphCode code) {
  const int index = Fontindex(code);
  return index < 0 ? nullptr : Fontat(set, index);
}

// Opens a font file of a set for reading, without waiting: only a regular file is taken. Null
// with a message naming the file otherwise.
std::FILE* Openfontfile(const std::string& path, std::string& error);
// Loads the 23 font files of dir; false with a message naming the file that failed: one that
// is no regular file, cannot be opened or read, is no font or is damaged (cut short).
bool Loadset(const std::string& dir, FontSet& set, std::string& error);
void Freeset(FontSet& set);
