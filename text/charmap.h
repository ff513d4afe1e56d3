#pragma once
// What glyphfont and glyphcode share: UTF-8, and the character map file that says which Unicode
// character each glyph code of a font set stands for.
//
// Map file: UTF-8 text, one glyph a line, "U+XXXX 0xCCCC" (the character as 4 to 6 hex
// digits, the glyph code as 4), then optionally blanks and anything (glyphfont writes the
// character itself there). Blank lines and lines that begin with '#' are ignored. A code may
// stand once only; a character may have several codes, and its first line gives the code that
// text is encoded with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/codetext.h"

constexpr char32_t badchar = 0xFFFFFFFF;

// Decodes the character at text[pos] and moves pos past it. Returns badchar, pos moved past
// the first byte only, for bytes that are not UTF-8 (overlong forms, surrogates and values
// past U+10FFFF included).
char32_t Decodeutf8(std::string_view text, std::size_t& pos);
void Appendutf8(std::string& out, char32_t c);

// The value of a hex digit, or -1.
int Hexdigit(char ch);

// "U+4E00 '一'", with the quoted character left out for controls and blanks.
std::string Describe(char32_t c);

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

// The font set's files, in load order: k = 0 the pinyin font, 1 the punctuation font (slot 0),
// 2 to 22 the numbered fonts of slots 1 to 21.
constexpr int setsize = 23;
std::string Fontfile(int k);
// The name glyphfont gives the character map beside the fonts.
inline constexpr const char* mapfile = "qlm.map";
