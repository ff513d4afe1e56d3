#pragma once
// Bitmap fonts of up to 256 codes, and the font file.
//
// In memory every table has one element per code from first to last, element c - first for
// code c, plus one element past the last code, which a width of 0xFF refers to. A loaded font
// has width 0, locn 0 there; a Newfont font has tables for all codes 0 to 255 whatever its last
// code, and that zero element after code 255.
#include <cstdint>
#include <cstdio>

struct Font {
  uint8_t fixed;
  uint16_t first;
  uint16_t last;
  uint8_t cellwidth;
  uint16_t rowbytes;
  uint8_t bearing;
  uint8_t height;
  uint8_t ascent;
  uint8_t descent;
  uint8_t spare;
  uint8_t* offsets;
  uint8_t* widths;
  void* reserved;
  uint8_t* bits;
  int16_t* locns;
};

// The table element of code c, which lies from first to last: c - first, or for a width of 0xFF
// (no glyph of its own) the element past the last code.
inline unsigned Glyphindex(const Font& font, unsigned c) {
  const unsigned i = c - font.first;
  return font.widths[i] == 0xFF ? font.last - font.first + 1u : i;
}

// Combining marks. In a font whose spare byte is markfont, the offset table tells for each
// code that is a combining mark how many pixels left of the pen its glyph begins (1 to 255), and
// holds 0 for every other code. Such a glyph is drawn over the character before it: merged with
// what is drawn there rather than copied over it, moved up (a mark above the baseline) or down
// (below it) until a blank row parts it from the ink in its columns, and it does not move the
// pen. In every other font the offsets mean nothing and every glyph draws as a glyph does.
constexpr uint8_t markfont = 0x4D;
inline unsigned Markoffset(const Font& font, unsigned i) {
  return font.spare == markfont ? font.offsets[i] : 0;
}

// Opens a font file for reading: only a regular file, or a directory (which fails at its first
// read as the damaged file it is), without waiting on a FIFO or device. Null when it cannot be
// opened, after "Readfont: cannot open font file NAME: " and the system's reason, or
// "Readfont: font file NAME is not a regular file", on standard error after Textmode.
std::FILE* Openfont(const char* name);
// Loads a font file from a stream open for reading (and seeking), named name in the messages;
// the stream stays open. Null when memory runs out or the header is outside the limits (last
// code over 255, first after last, rowbytes over 4095, image over 65535 bytes). A file that
// ends before its header, a table or its strip does, or whose read fails (a directory), still
// loads as far as it goes, the rest zero, and is reported on standard error: "Readfont: font
// file NAME is cut short", or "Readfont: cannot read font file NAME: " and the system's reason.
// failed is set when the file was reported damaged or memory ran out. Every message comes
// after Textmode. (fonts/exits.h has the print utility's Readfont of a file name.)
Font* Readfont(std::FILE* file, const char* name, bool& failed);

// Stores font in the file name. Returns 1 when the file was opened, 0 otherwise.
int16_t Writefont(const Font& font, const char* name);
// Writes font's file to a stream open for writing, from where it stands, and flushes it; the
// stream stays open. Returns 1 when every byte was taken, 0 when a write or the flush failed
// (nothing is reported: the caller names its file).
int16_t Writefont(const Font& font, std::FILE* file);

// An empty fixed-pitch font of 256 codes. Null when memory runs out, with failure the line that
// says which block could not be obtained ("Cannot allocate bit image\n", ...).
Font* Newfont(int16_t cellwidth, int16_t height, int16_t last, const char*& failure);

// Releases a font and its tables. The print utility keeps its fonts to the end; tools and
// tests release theirs.
void Freefont(Font* font);
