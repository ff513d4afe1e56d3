#pragma once
// The paper a stream prints on and the press both stream interpreters draw with.
//
// Paper: sizes in decipoints (1/720 in). Cut sheets (letter, A4, legal, executive) are fed one
// at a time: ink that would reach past a sheet's bottom edge starts a new one. Fanfold is
// continuous 8.5 x 11 in paper: the sheets are its pages between perforations, and ink that
// runs past a perforation goes on across it.
//
// Press: the cursor is kept in units of 1/upi in on a logical page; a pixel of the sheet is
// 1/xdpi in across and 1/ydpi in down (the laser's press is square). Ink is placed in logical pixels and clipped to the printable area (ink past it is
// cut, with a warning naming the first command cut); the logical page lies on the sheet at an
// offset and turned by a quarter turn per step of turn, counter-clockwise (a landscape page has
// its top at the sheet's left edge). A dry press draws nothing and puts out no sheets: the
// interpreters run once dry to learn which dot pitches and steps the stream uses, so that the
// sheet's resolution can be chosen for each axis to place every dot and every move on whole
// pixels.
//
// Damage: a stream error stops the run; the sheet in hand is put out with a hatched band at the
// cursor and the words "DAMAGED STREAM, OFFSET N" under it, so that a cut-off stream still shows
// all that came before.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "preview/preview.h"

// Paper and Findpaper are in preview/preview.h.

struct Press {
  std::span<const uint8_t> in;
  size_t pos = 0;
  int upi = 1;                   // cursor units an inch
  int xdpi = 300, ydpi = 300;    // sheet pixels an inch across and down
  Paper paper{};
  Page page{};
  bool marked = false;  // the sheet in hand holds ink
  bool dry = false;
  // Dry run: the least common multiple of the steps asked for, per inch, across and down.
  int xlcm = 1, ylcm = 1;
  bool tall = false;  // dry run: the stream uses 24-pin commands
  // The finest offsets, in cursor units, between bands of dots that overlap (interleaved
  // passes); 0 when none do. Learnt dry and kept for the run that draws.
  int64_t weavex = 0, weavey = 0;
  int maxpages = 0;
  const Pagesink* sink = nullptr;
  Preview result{};
  bool damaged = false;  // the error is the stream's (not the sink's or the page limit's)
  size_t failat = 0;     // the offset of the command at fault
  // The logical page on the sheet: its printable area in logical pixels, its offset and turn.
  int clipx = 0, clipy = 0, clipw = 0, cliph = 0;
  int offx = 0, offy = 0, turn = 0;
};

// The units of a cursor, in sheet pixels across and down (rounded down, negative values up),
// held within 2^30 either way so that a block's size can be added to them. units must lie
// within +-2^52, which every cursor's limits keep.
int Pixels(const Press& p, int64_t units);
int Rows(const Press& p, int64_t units);

// Takes paper for the sheet in hand (blank), at the press's resolution. Its pixels are
// allocated when the first ink lands (never on a dry press).
void Loadpaper(Press& p, const Paper& paper);
// The logical page's size in pixels, turned as the press is.
int Logicalwidth(const Press& p);
int Logicalheight(const Press& p);

// Records the stream's error at offset at; returns false.
bool Fail(Press& p, size_t at, const std::string& text);
// Records the stream's first warning, "offset N: " and text.
void Warn(Press& p, size_t at, const std::string& text);
// Records the first cut at the printable width as the warning.
void Cut(Press& p, size_t at, const std::string& command);
// Records a byte that is neither printable nor a command; returns false.
bool Stray(Press& p, size_t at, uint8_t c);
// A byte as it stands in a command: printable as itself, otherwise in hex ("0x1B").
std::string Show(uint8_t c);
// The dry run's record of a step: across and down dots an inch (0 for neither).
void Needpitch(Press& p, int across, int down);
// The dry run's record of a move or a dot of units cursor units across or down: the sheet's
// resolution must make it whole pixels.
void Needacross(Press& p, int64_t units);
void Needdown(Press& p, int64_t units);

// Hands the sheet to the sink (a dry press drops it) and takes a blank one of the same paper.
// False, with the error, past the page limit or when the sink fails.
bool Putsheet(Press& p, size_t at);
// Inks the w x h block of logical pixels at (x, y); false when part of it is cut.
bool Ink(Press& p, int x, int y, int w, int h);
// Inks a row of n dots, bits (bit 7 of its first byte the first dot), each a w x h block of
// logical pixels, pitch pixels apart (pitch >= w), the first at (x, y); false when part of it
// is cut.
bool Inkrow(Press& p, int x, int y, const uint8_t* bits, int64_t n, int pitch, int w, int h);
// Draws c in the built-in font in the cell of w x h logical pixels at (x, y); false when cut.
bool Inkchar(Press& p, uint8_t c, int x, int y, int w, int h);
// After a stream error: marks the sheet in hand at row y of the sheet and puts it out.
void Markdamage(Press& p, int y);
