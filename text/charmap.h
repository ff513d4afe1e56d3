#pragma once
// The character map file: which Unicode character each glyph code of a font set stands for.
//
// Map file: UTF-8 text, one glyph a line, "U+XXXX 0xCCCC" (the character as 4 to 6 hex
// digits, the glyph code as 4), then optionally blanks and anything (glyphfont writes the
// character itself there), and a line end (LF or CR LF) after every line: a map that ends
// inside a line is cut short, and refused. Blank lines and lines that begin with '#' are
// ignored. A code may
// stand once only; a character may have several codes, and its first line gives the code that
// text is encoded with.
//
// The set's identity stands in comment lines, which readers before them skip:
//   #! source /usr/share/unifont/unifont.hex   the source font glyphfont read
//   #! size 16                                  the size it was read at, in pixels (its em)
//   #! points 10.5                              the size in points, when rendered at one
//   #! dpi 300                                  or 360x180: the printer resolution it is for
//   #! face 2                                   the face of a collection, when not the first
//   #! magnify 4                                each source glyph drawn so many times as large
//   #! chars default                            or "list FILE", or "for FILE ..." (documents)
//   #! fonts 0123456789abcdef                   Setdigest of the 23 font files written with it
// A map without them (written by hand or before them) has an empty identity.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/layout.h"

// Codes with a meaning of their own, which no glyph may take: the line terminator, tab, line
// end and the reserved code.
bool Reservedcode(GlyphCode code);

struct Setidentity {
  std::string source, chars;
  int size = 0, face = 0;
  uint64_t fonts = 0;
  bool hasfonts = false;  // whether the map records its fonts' digest
  int magnify = 1;  // each source glyph drawn so many times as large
  // The size asked for, in tenths of a point, which the set's line follows; 0 for a size in
  // pixels.
  int points10 = 0;
  // The printer resolution the set is made for; 0 for a set in pixels, which prints at its
  // size in pixels on any printer whose line it fits.
  int xdpi = 0, ydpi = 0;
};

// The scale of the least line that holds a set's glyphs (base/layout.h: 1 for the 75-dpi line,
// and for a map that records no size).
constexpr int Scaleof(const Setidentity& id) { return Scalefor(id.size * id.magnify); }

// A set's em in 1/64 of a dot of its printer, across and down: its size in points at its
// resolution; for a set in pixels, the 16-pixel em of the line of its scale (a 12-pixel set
// is drawn in the 75-dpi line, a 40-pixel one in the line three times as large).
struct Em {
  int x64 = em16, y64 = em16;
};
constexpr Em Setem(const Setidentity& id) {
  if (id.points10 > 0 && id.xdpi > 0 && id.ydpi > 0)
    return {(id.points10 * id.xdpi * 64 + 360) / 720, (id.points10 * id.ydpi * 64 + 360) / 720};
  const int em = Scaleof(id) * em16;
  return {em, em};
}

struct Charmap {
  std::unordered_map<char32_t, GlyphCode> code;
  std::unordered_map<GlyphCode, char32_t> character;
  Setidentity identity;
};

struct Mapentry {
  char32_t character;
  GlyphCode code;
};

// Reads a map file. False with a message naming the file and line in error; a directory, a
// named pipe or a device is refused at once.
bool Readmap(const std::string& path, Charmap& map, std::string& error);
// Writes the identity's lines (those it has) and the entries, in the order given, behind a
// comment header that explains the format.
bool Writemap(const std::string& path, const std::vector<Mapentry>& entries,
              const Setidentity& identity = {});

// The digest of a font set directory: FNV-1a 64 over the bytes of its 23 font files in load
// order. False with a message naming the file that cannot be read.
bool Setdigest(const std::string& dir, uint64_t& digest, std::string& error);
// The digest as the map writes it, 16 lower-case hex digits.
std::string Digesttext(uint64_t digest);
