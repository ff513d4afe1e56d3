#pragma once
// Characters as UTF-8 text, and as people read them in messages.
//
// Decoding is strict: overlong forms, surrogates and values past U+10FFFF are not UTF-8, and a
// bad sequence costs one byte, so that the next character is found again after it.
#include <cstddef>
#include <string>
#include <string_view>

constexpr char32_t badchar = 0xFFFFFFFF;

// Decodes the character at text[pos] and moves pos past it. Returns badchar, pos moved past
// the first byte only, for bytes that are not UTF-8. Inline: every character of a text comes
// through here.
inline char32_t Decodeutf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned b0 = byte(pos++);
  if (b0 < 0x80) return b0;
  int more;
  char32_t c, least;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    more = 1, c = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    more = 2, c = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    more = 3, c = b0 & 0x07, least = 0x10000;
  } else {
    return badchar;
  }
  if (pos + more > text.size()) return badchar;
  for (int k = 0; k < more; ++k) {
    const unsigned b = byte(pos + k);
    if ((b & 0xC0) != 0x80) return badchar;
    c = c << 6 | (b & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return badchar;
  pos += more;
  return c;
}
void Appendutf8(std::string& out, char32_t c);

// Characters that show when printed: no controls, blanks, surrogates or values past U+10FFFF.
bool Visible(char32_t c);

// "U+4E00 '一'", with the quoted character left out where it would not show.
std::string Describe(char32_t c);

// The value of a hex digit, or -1.
int Hexdigit(char ch);
