/*
 * Turns code points into UTF-8 bytes and into names for messages, where Describe quotes a
 * character through Appendutf8 only if Visible lets it.
 */
#include "text/utf8.h"

#include <cstdio>

// The lead byte carries the top bits, each later byte six more: U+4E00 gives E4 B8 80.
void Appendutf8(std::string& out, char32_t c) {
  const auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | c >> 6), put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | c >> 12), put(0x80 | (c >> 6 & 0x3F)), put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | c >> 18), put(0x80 | (c >> 12 & 0x3F)), put(0x80 | (c >> 6 & 0x3F)),
        put(0x80 | (c & 0x3F));
  }
}

bool Visible(char32_t c) {
  return c > 0x20 && !(c >= 0x7F && c <= 0xA0) && c != 0x3000 && !(c >= 0xD800 && c <= 0xDFFF) &&
         c <= 0x10FFFF;
}

std::string Describe(char32_t c) {
  // Room enough for any value: "U+", at most eight hex digits and the closing null take 11 bytes.
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  std::string text = name;
  if (Visible(c)) {
    text += " '";
    Appendutf8(text, c);
    text += "'";
  }
  return text;
}

int Hexdigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}
