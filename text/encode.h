#pragma once
// UTF-8 text to lines of glyph codes, one line at a time, in memory that does not grow with
// the text or with its lines.
//
// The text is read in pieces (text/textread.h: decoded, in NFC). Each character goes through
// the character map; a tab becomes the tab code. Lines are then wrapped (text/wrapping.h), so
// no line holds more than maxcodes codes. Faults, each with its line and column (counted in
// characters from 1): a byte that is not UTF-8, and a character the map lacks unless a
// replacement code is given. A faulty character gives no code; the text goes on.
//
// With page breaks on, a form feed starts a new page: the text before it on its line is a line
// of its own, the next line carries the break, and a line end straight after the form feed
// goes with it. A break before the first line, or right after another break, is no new page:
// no sheet comes out blank. With page breaks off a form feed is a character like any other.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/codefile.h"
#include "text/charmap.h"
#include "text/textread.h"
#include "text/wrapping.h"

// How text becomes codes; made once, read by any number of encoders.
struct Encoding {
  Wrapping wrapping;          // its fonts null: no wrapping, lines only cut at maxcodes
  GlyphCode replacement = 0;  // for a character the map lacks; 0: such a character is a fault
  bool pagebreaks = false;
  std::vector<GlyphCode> bmp;  // the codes of U+0000 to U+FFFF, 0 for none
  std::unordered_map<char32_t, GlyphCode> beyond;
};
// Takes map's codes and break classes into e (its other fields as they are).
void Setencoding(Encoding& e, const Charmap& map);
// The code of c, 0 when the map has none.
inline GlyphCode Codeof(const Encoding& e, char32_t c) {
  if (c < 0x10000) return e.bmp[c];
  const auto it = e.beyond.find(c);
  return it == e.beyond.end() ? 0 : it->second;
}

struct Textfault {
  int64_t line;
  int32_t column;
  char32_t c;  // past U+10FFFF: notutf8 + a byte that is not UTF-8
  bool operator==(const Textfault&) const = default;
};
// "NAME:3:7: U+4E2D '中' is not in the character map", or "... not UTF-8 (byte 0xC3)".
std::string Describe(const std::string& name, const Textfault& fault);

struct Codeline {
  std::vector<GlyphCode> codes;
  bool newpage = false;  // starts a new page
};

// A line made and not taken yet: its codes in the encoder's ready codes.
struct Readyline {
  std::size_t begin, size;
  bool newpage;
};

// Its buffers grow to the longest piece and stay, so that no line costs an allocation.
struct Encoder {
  Textreader in;
  int64_t faults = 0, replaced = 0;
  std::vector<Textfault> first;  // the first maxfaults faults
  // Where the text stands: the codes of the line so far, the lines made and not taken yet
  // (from line next on).
  std::vector<Textchar> piece;
  std::vector<GlyphCode> pending;
  std::vector<GlyphCode> readycodes;
  std::vector<Readyline> ready;
  std::size_t next = 0;
  std::vector<std::span<const GlyphCode>> cuts;  // Wrapsome's, kept for their room
  bool dropping = false;    // spaces at a break still to drop (text/wrapping.h)
  bool started = false;     // the line so far has a character
  bool afterbreak = false;  // a form feed came, and no character since on its line
  bool newpage = false;     // the next line made starts a page
  bool made = false;        // a line was made
  bool ended = false;       // the text is read to its end
};
constexpr int maxfaults = 20;

// Starts an encoder of the text in f (not closed by it).
void Openencoder(Encoder& e, std::FILE* f, std::size_t bufsize = 1 << 16);

enum class Next { line, end, failed };
// The next line of codes. failed: a read failed, e.in.error.
Next Nextline(const Encoding& encoding, Encoder& e, Codeline& line);
