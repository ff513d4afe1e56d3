#pragma once
// Source fonts: the glyphs of a bitmap or outline font file as cells on a baseline.
//
// A GNU Unifont .hex file ("XXXX:hexdigits", 16 rows of 8 or 16 pixels, 14 of them above the
// baseline) is read here. Every other format (BDF, PCF, .pcf.gz, TrueType, OpenType and their
// collections) is read through FreeType: an outline font rendered at a size in pixels and cut
// to one bit at half grey, using the font's own bitmap strike at that size where it has one; a
// bitmap-only font at its strike nearest that size. Character codes come from the font's own charmap; a font
// in a legacy encoding (a BDF or PCF registered as GB2312, Big5 ..., a TrueType font with only
// a PRC, Big5, Shift JIS or Wansung cmap) is converted to Unicode.
//
// Every size a font gives (bitmap width, rows, pitch, offsets, advance) is checked against the
// line window's limits before anything is allocated for the glyph. Errors name the file, and
// the glyph's character where one is at fault.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/layout.h"

// One glyph as a cell: width columns from the pen (the advance, widened to take ink left of
// the pen or past the advance), above rows over the baseline and below rows from it down, top
// row first, rows of (width + 7) / 8 bytes, bit 7 the leftmost pixel.
struct Sourceglyph {
  int width = 0;
  int above = 0;
  int below = 0;
  std::vector<uint8_t> bits;
};

struct Sourcefont {
  std::string path;
  int size = 0;  // in pixels: the size rendered at (its em down), the strike chosen, 16 for .hex
  bool outline = false;  // rendered from outlines at the size asked for, not a strike's
  std::unordered_map<char32_t, Sourceglyph> glyphs;
};

struct Sourceoptions {
  int size = 16;  // pixels: the em of an outline font, the strike wanted of a bitmap font
  int face = 0;   // the face of a collection
  // The characters to read; null reads every character of the font.
  const std::unordered_set<char32_t>* wanted = nullptr;
  Linegeometry line = line75;  // the line the glyphs must fit (base/layout.h)
  // An outline font rendered at points10 tenths of a point for a printer of xdpi x ydpi
  // instead (its dots need not be square); a bitmap font's strike nearest that em down.
  int points10 = 0, xdpi = 0, ydpi = 0;
};

// The line window's limits for one glyph: widths are signed 8-bit; the line of the set's em
// leaves its rows but the first and last above and below the baseline (base/layout.h: rows 1
// to 16 above and 17 to 23 for a 16-pixel em).
constexpr int maxglyphwidth = 127;
// The largest em, in pixels: a full-width glyph and its gap must stay within the widest glyph.
constexpr int maxsize = 120;
// A font file larger than this is refused before it is read (the largest CJK collections
// Debian ships are some 20 MiB).
constexpr long maxfontbytes = 256L << 20;

// Draws every glyph of font times as large, dot for dot. False with a message naming the first
// glyph that would then be wider than a glyph may be or not fit line (nothing is changed).
bool Magnify(Sourcefont& font, int times, const Linegeometry& line, std::string& error);

// Reads the font file at path. False with a message naming the file.
bool Readsource(const std::string& path, const Sourceoptions& options, Sourcefont& font,
                std::string& error);
// The readers behind it, on the file's bytes; path names the file in messages.
bool Readhex(std::string_view text, const Sourceoptions& options, Sourcefont& font,
             std::string& error);
bool Readfreetype(std::string_view bytes, const Sourceoptions& options, Sourcefont& font,
                  std::string& error);

// A regular file of at most cap bytes opened for reading ("-" standard input, kept in a
// temporary file); null with a message naming it.
std::FILE* Openinput(const std::string& path, long cap, std::string& error);
// A gzip-compressed font (.pcf.gz) inflated in place, whole and once, to at most cap bytes:
// FreeType's own gzip reader inflates from the start again for every seek back, and a PCF whose
// bitmaps lie far into the stream then takes minutes. False with "PATH: larger than N MiB
// inflated" (as soon as it is) or "PATH: damaged or cut short: ..." (zlib's text, or that the
// stream ends early).
bool Inflate(std::string& bytes, long cap, const std::string& path, std::string& error);
// The whole of a file, at most cap bytes; false with a message naming it ("PATH: ..."), when
// it cannot be opened or read, or is larger than cap.
bool Readbytes(const std::string& path, long cap, std::string& bytes, std::string& error);
