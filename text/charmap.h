#pragma once
// The character map file: which Unicode character each glyph code of a font set stands for.
//
// Map file: UTF-8 text, one glyph a line, "U+XXXX 0xCCCC" (the character as 4 to 6 hex
// digits, the glyph code as 4), then optionally blanks and anything (glyphfont writes the
// character itself there). Blank lines and lines that begin with '#' are ignored. A code may
// stand once only; a character may have several codes, and its first line gives the code that
// text is encoded with.
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/codetext.h"

// Codes with a meaning of their own, which no glyph may take: the line terminator, tab, line
// end and the reserved code.
bool Reservedcode(GlyphCode code);

struct Charmap {
  std::unordered_map<char32_t, GlyphCode> code;
  std::unordered_map<GlyphCode, char32_t> character;
};

struct Mapentry {
  char32_t character;
  GlyphCode code;
};

// Reads a map file. False with a message naming the file and line in error.
bool Readmap(const std::string& path, Charmap& map, std::string& error);
// Writes the entries, in the order given, behind a comment header that explains the format.
bool Writemap(const std::string& path, const std::vector<Mapentry>& entries);
