#pragma once
// A line's printer bytes built apart from sending them, so that lines can be built on several
// threads and sent in order from one. Buildlaser and Builddots fill the record from the line
// (they write nothing and touch no global); Sendbytes then writes it to a stream with exactly
// the writes' outcome, results and messages of Printlaser or Printdots on the same line.
//
// A line goes in one write. When the printer takes fewer bytes, the count tells which of the
// back-end's steps it cut, and that step is reported as it would be had each been written
// alone; the dot back-end's unchecked steps (line spacing, closing string) are written on after
// a cut as they would be.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graphics/graphics.h"
#include "printers/kinds.h"

// How the laser's rows go: as they are (PCL compression method 0, the print utility's), or
// packed (printers/printer.h: Packlaser): TIFF PackBits, or that or a delta row.
enum class Packing { none, tiff, delta };
// Their names, as glyphlp's --compression and the printer application's pcl-compression take
// them, the packed default first.
struct Packingword {
  const char* name;
  Packing packing;
};
inline constexpr Packingword packingnames[] = {
    {"delta-row", Packing::delta}, {"tiff", Packing::tiff}, {"none", Packing::none}};
// The packing of a name; null for none.
constexpr const Packing* Packingnamed(std::string_view name) {
  for (const Packingword& p : packingnames)
    if (name == p.name) return &p.packing;
  return nullptr;
}
constexpr const char* Packingname(Packing packing) {
  for (const Packingword& p : packingnames)
    if (p.packing == packing) return p.name;
  return "";
}
// How a kind's rows go unless told: packed on the finer lasers (a 300-dpi page is some 1 MB
// sent as it is), as they are on the print utility's kinds, whose stream is fixed.
constexpr Packing Defaultpacking(const Printerkind& k) {
  return k.backend == Backend::raster && !Fixedline(k) ? packingnames[0].packing : Packing::none;
}

struct Linebytes {
  Backend backend = Backend::raster;
  bool packed = false;       // laser: the rows packed, the line sent whole (Sendwhole)
  std::vector<uint8_t> spare;  // laser: the rows as they are, while they are packed
  std::vector<uint8_t> bytes;
  // A failure found while building, reported on standard error where it stands: after the
  // start commands (laser; before anything when start is 0) or the line spacing (dots), in
  // place of the rows or bands.
  std::string fault;
  size_t start = 0;          // laser: the three start commands; dots: the line spacing (0 or 3)
  size_t reslen = 0;         // laser: the first start command
  size_t cmdlen = 0;         // laser: each row's command
  int unit = 0, units = 0;   // laser: bytes a row and rows; dots: column bytes a band and bands
  long buffer = 0;           // laser: the row buffer's size
  bool closing = false;      // dots: the closing string ends the bytes
};

// Empties l for a new line of backend, keeping the memory of its bytes.
inline void Resetline(Linebytes& l, Backend backend) {
  std::vector<uint8_t> bytes = std::move(l.bytes), spare = std::move(l.spare);
  bytes.clear();
  l = Linebytes{};
  l.backend = backend;
  l.bytes = std::move(bytes);
  l.spare = std::move(spare);
}

// The laser back-end's line at dpi (75, 150 or 300).
void Buildlaser(Linebytes& l, const Bitmap& line, Rect rect, int16_t dpi = 75);
// The same line packed as one raster graphics block of its own: the start commands, each row
// as Packlaser sends it (blank rows as Y offsets, the method set on the first row sent), the
// blank rows left as a Y offset and the end, so that the next line starts where this one
// ends. Packing::none is Buildlaser's line.
void Buildlaserpacked(Linebytes& l, const Bitmap& line, Rect rect, int16_t dpi, Packing packing);
// The dot back-end's line: with framed, the line spacing, the bands and the closing string
// (Printdots); without, the bands alone (Printbands).
void Builddots(Linebytes& l, const Bitmap& line, Rect rect, bool framed = true);
// The framed line in whole passes: rect's rows padded to the next multiple of 8 and no
// further (Builddots adds a blank row at least), so that bands of whole passes follow each
// other down the page with no row left unprinted between them (the printer application's
// pages; the print utility's lines are Builddots').
void Builddotpasses(Linebytes& l, const Bitmap& line, Rect rect);

// The 24-pin back-end's line (printers/dots24.cpp): ESC * 39 bands at 180 dpi across, ESC * 40
// at 360, each band feeding its own rows.
void Builddots24(Linebytes& l, const Bitmap& line, Rect rect, int16_t xdpi);
// The 8-pin back-end's line at 144 rows an inch (printers/dots144.cpp): ESC L passes of the
// even and the odd rows of each 16, 1/216 in apart; the rows must be even.
void Builddots144(Linebytes& l, const Bitmap& line, Rect rect);

// Writes the line; 0 when all of it went (for dots: all the bands), -1 otherwise.
int16_t Sendlaser(FILE* out, const Linebytes& l);
int16_t Senddots(FILE* out, const Linebytes& l);
// The line of the kinds beyond the print utility's, in one write: a fault found while
// building is said as it stands, a cut write as "cannot write to printer: N of the line's M
// bytes sent".
int16_t Sendwhole(FILE* out, const Linebytes& l);
inline int16_t Sendbytes(FILE* out, const Linebytes& l) {
  switch (l.backend) {
    case Backend::raster:
      return l.packed && l.fault.empty() ? Sendwhole(out, l) : Sendlaser(out, l);
    case Backend::columns:
    case Backend::none:
      return Senddots(out, l);
    default:
      return Sendwhole(out, l);
  }
}
