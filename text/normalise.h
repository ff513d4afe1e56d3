#pragma once
// Canonical composition (NFC) of decoded text, so that "a" + U+030C prints as the one glyph
// 'ǎ' a font set holds.
//
// Text is normalised a run at a time. A run may end before any stable character: one that is
// its own NFC, has combining class 0 and never composes with the character before it, so that
// the NFC of the text is the NFC of its runs put together. Most text (ASCII, Latin letters,
// Chinese characters, CJK punctuation) is stable throughout and is left as it is without a
// call into the Unicode tables.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A decoded character and the column it came from (from 1, counted in characters of the
// source). Values past U+10FFFF stand for a byte that is not UTF-8: notutf8 + the byte.
struct Textchar {
  char32_t c;
  int32_t column;
};
constexpr char32_t notutf8 = 0x110000;

// Whether c is stable, as utf8proc's Unicode tables have it when the system is built
// (text/stablegen.cpp; false is always safe): a bit for each of U+0000 to U+FFFF, ranges beyond.
extern const std::array<uint64_t, 1024> stablebmp;
// The tables make all of ASCII stable (checked where they are compiled in).
constexpr char32_t stablebelow = 0x80;
bool Stablebeyond(char32_t c);
inline bool Stable(char32_t c) {
  return c < 0x10000 ? (stablebmp[c >> 6] >> (c & 63) & 1) != 0 : Stablebeyond(c);
}

// Puts chars in NFC. A character made of several keeps the column of the first; bytes that are
// not UTF-8 stay where they are and nothing composes across them.
void Normalise(std::vector<Textchar>& chars);
// The same with room kept from call to call, so that a text is normalised without an
// allocation a line.
struct Normalspace {
  std::vector<Textchar> out;
  std::string text;            // a run as UTF-8
  std::vector<int32_t> points;  // the run decomposed and composed
};
void Normalise(std::vector<Textchar>& chars, Normalspace& room);

// Whether c is a combining mark that a font set draws over the character before it (general
// category Mn or Me).
bool Combiningmark(char32_t c);
// Whether c is a letter (general category L), Latin, Greek, Cyrillic or any other.
bool Unicodeletter(char32_t c);
// Whether c is a default ignorable code point, one that shows nothing where it is not acted
// on: the soft hyphen, zero-width space, joiners and word joiner, bidirectional controls,
// variation selectors, tags, U+FEFF.
bool Defaultignorable(char32_t c);
