#pragma once
// One-bit bitmaps and the operations on them: bit-block copy, raster-operation copy, pattern
// fill, pixels and lines, glyph drawing.
//
// Pixel (x, y) of a bitmap is bit 7 - (x mod 8) of byte y * stride + x / 8, a set bit is ink.
// Operations that did nothing return -1; the others a count or 0.
#include <cstdint>

#include "base/bitmap.h"
#include "display/ega.h"

struct Font;

// The text style that Drawglyph reads: 0x80 underline (taken out when drawn), 1 inverted,
// 3 plain with a cleared underline. One per thread, 0 at its start: the window code sets it
// for the glyphs that the same thread then draws, and threads drawing at once (the print job's)
// neither see nor disturb each other's.
extern constinit thread_local uint16_t curstyle;

// Copies drect's pixels from src (none: dst itself) at srcpt onto dst, confined to clip, to
// src's bounds and to dst's own bounds. Overlapping copies within one bitmap read every pixel
// before they overwrite it. Returns the rows copied, or -1 when nothing is left.
int16_t Copybits(const Bitmap* src, Point srcpt, Bitmap& dst, Rect drect, Rect clip);

// The raster operations by name. Bit 3 - (2 * s + d) of a code is its result for source pixel s
// and destination pixel d, so the numbers themselves work as well.
constexpr uint16_t ropzero = 0;      // 0
constexpr uint16_t ropand = 1;       // S AND D
constexpr uint16_t ropsandnotd = 2;  // S AND NOT D
constexpr uint16_t ropcopy = 3;      // S
constexpr uint16_t ropnotsandd = 4;  // NOT S AND D
constexpr uint16_t ropkeep = 5;      // D, unchanged
constexpr uint16_t ropxor = 6;       // S XOR D
constexpr uint16_t ropor = 7;        // S OR D
constexpr uint16_t ropnor = 8;       // NOT (S OR D)
constexpr uint16_t ropxnor = 9;      // NOT (S XOR D)
constexpr uint16_t ropinvert = 10;   // NOT D
constexpr uint16_t ropsornotd = 11;  // S OR NOT D
constexpr uint16_t ropnotcopy = 12;  // NOT S
constexpr uint16_t ropnotsord = 13;  // NOT S OR D
constexpr uint16_t ropnand = 14;     // NOT (S AND D)
constexpr uint16_t ropone = 15;      // all ink

// The pattern modes by name: how the row's pattern byte P meets the operation's result R.
// patinverted added to a mode uses NOT P in its place.
constexpr uint16_t patnone = 0;      // R
constexpr uint16_t patreplace = 1;   // P
constexpr uint16_t patand = 2;       // R AND P
constexpr uint16_t pator = 3;        // R OR P
constexpr uint16_t patxor = 4;       // R XOR P
constexpr uint16_t patinverted = 128;

// Copybits that combines source S and destination D under the two-operand raster operation op
// (low 8 bits; 16 and up act as D), then with the 4 x 4 pattern under mode (low 8 bits:
// 0 none, 1 replace, 2 AND, 3 OR, 4 XOR, 128 + m as m with the pattern inverted).
int16_t Ropbits(const Bitmap* src, Point srcpt, Bitmap& dst, Rect drect, Rect clip, uint16_t op,
                uint16_t pattern, uint16_t mode);

// Fills rect with the pattern (row y takes nibble y mod 4, from bits 0-3 up). Rejects (-1) a
// negative size or a corner outside the bitmap; cuts the rest at the bitmap's edges (0).
int16_t Fillrect(Bitmap& bitmap, Rect rect, uint16_t pattern);

// Pixels n to 7 of a byte (0xFF >> n), and pixels 0 to n - 1; n from 0 to 8.
uint8_t Rightmask(int n);
uint8_t Leftmask(int n);

// Setpixel returns the changed byte's new value, or -1 outside the bitmap; only set's low
// 8 bits count. Getpixel returns 1 for ink, 0 for blank or outside.
int16_t Setpixel(Bitmap& bitmap, Point p, int16_t set);
int16_t Getpixel(const Bitmap& bitmap, Point p);

// Draws the line p0-p1 in ink; returns the number of steps (the longer axis' length).
int16_t Drawline(Bitmap& bitmap, Point p0, Point p1);

// Draws glyph (code AND 0xFF) of font at pen (pen.y the baseline) and advances pen.x.
// Returns the advance, or -1 when the code lies outside the font.
int16_t Drawglyph(Bitmap& dst, const Font& font, Point& pen, uint16_t code);

// A glyph of a font, for Drawglyphs.
struct Fontglyph {
  const Font* font;
  uint16_t code;
};
// The glyphs Drawglyphs has drawn, their rows laid out for drawing many at a time, each made
// from its font's strip the first time it is drawn and kept: the fonts drawn through one must
// stay as they are, and stay allocated, while it lives. Drawing writes them, so each thread
// draws through its own. It keeps glyphs of up to 64 fonts (the glyphs of any more are drawn
// as Drawglyph draws them), at most 32 KiB of them a font. Newglyphcells gives null when
// memory runs out.
struct Glyphcells;
Glyphcells* Newglyphcells();
void Freeglyphcells(Glyphcells* cells);

// Draws n glyphs one after the other along pen, exactly as Drawglyph draws each in turn (the
// pixels, pen and curstyle end as they would): with cells, the plain ones many at a time
// through them; without, each through Drawglyph. Returns the number whose code lay inside
// their font, or -1 when none did.
int16_t Drawglyphs(Bitmap& dst, Point& pen, const Fontglyph* glyphs, int n, Glyphcells* cells);
