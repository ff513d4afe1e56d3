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
// the first byte only, for bytes that are not UTF-8.
char32_t Decodeutf8(std::string_view text, std::size_t& pos);
void Appendutf8(std::string& out, char32_t c);

// Characters that show when printed: no controls, blanks, surrogates or values past U+10FFFF.
bool Visible(char32_t c);

// "U+4E00 '一'", with the quoted character left out where it would not show.
std::string Describe(char32_t c);

// The value of a hex digit, or -1.
int Hexdigit(char ch);
