#pragma once
// The printer kinds: one row a kind, the facts of its printer that the print job, text
// wrapping and the printer application read. A new kind or resolution is a new row here (and
// its back-end, when it needs a new one).
//
// Every kind prints the line of base/layout.h at its scale, 8 inches of it at the most (the
// printers' line, 80 columns of 1/10 in), each job framed by the kind's reset and a CR LF,
// and paged by the kind's page limit: a form feed comes before the line that takes the
// page's line count past it, and the count starts again at 0, so that the first page holds
// one line fewer than the next.
#include <cstdint>
#include <string_view>

#include "base/layout.h"

// The print utility's printer kind: 0 laser raster, 1 dot columns; any other has no back-end.
using PrinterKind = int16_t;

enum class Backend : uint8_t {
  none,     // lines are refused ("Printer not supported")
  raster,   // PCL raster graphics (printers/printer.h: Printlaser)
  columns,  // 8-dot double-density column graphics (Printdots)
  columns24,  // ESC/P 24-pin bit images (Builddots24)
};

struct Printerkind {
  const char* name;         // the kind's own name: "laser", "dots"; null for one picked otherwise
  const char* printers[2];  // the printers' names for it, as -PRINTER and -P take them
  PrinterKind code;         // its printerkind in the print utility, -1 for none
  Backend backend;
  int16_t xdpi, ydpi;    // the dots an inch of its lines across and down
  int16_t scale;         // the line is drawn at this scale (base/layout.h)
  const char* reset;     // sent first and last in a job ("" for none)
  int16_t pagelimit;
  // The widest row the back-end sends, whole bytes: the laser's row buffer (128 bytes at 75
  // dpi), the dot printer's 960 columns. A rectangle is padded to the next multiple of 8 (and
  // by 8 more when it is one), so the widest taken is one column less.
  int16_t maxcolumns;
  // The page rows the printer application sends through the back-end at a time: 64 laser
  // rows; a dot page's 543 rows, 68 passes of 8 whose last row is blank, in the back-end's
  // largest print bitmap (544 rows of 120 bytes within 65,535).
  int16_t bandrows;
};

constexpr int lineinches = 8;

inline constexpr Printerkind printerkinds[] = {
    {"laser", {"laser"}, 0, Backend::raster, 75, 75, 1, "\x1B" "E", 29, 1024, 64},
    {"dots", {"epson", "pro"}, 1, Backend::columns, 120, 72, 1, "", 22, 960, 543},
    // The laser at its finer resolutions, picked by resolution (Rasterat).
    {nullptr, {}, -1, Backend::raster, 150, 150, 2, "\x1B" "E", 29, 2048, 64},
    {nullptr, {}, -1, Backend::raster, 300, 300, 4, "\x1B" "E", 29, 4096, 64},
    // 24-pin printers at 180 dpi: the line at scale 2, 50 rows (50/180 in) a line, 36 lines
    // a page of 10 in; ESC @ resets the printer. Its widest row: 8 in.
    {"dots24", {"dots24"}, -1, Backend::columns24, 180, 180, 2, "\x1B@", 35, 1448, 0},
};
inline constexpr const Printerkind& laserkind = printerkinds[0];
inline constexpr const Printerkind& dotskind = printerkinds[1];
inline constexpr const Printerkind& dots24kind = printerkinds[4];
// The kind of a printerkind that names no row: no back-end, no reset, the dot printer's pages.
inline constexpr Printerkind nokind = {nullptr, {}, -1, Backend::none, 0, 0, 1, "", 22, 0, 0};

// The row of the print utility's printerkind; nokind for a code no row has.
constexpr const Printerkind& Kindof(PrinterKind code) {
  for (const Printerkind& k : printerkinds)
    if (k.code >= 0 && k.code == code) return k;
  return nokind;
}
// The row of a kind's own name; null for none.
constexpr const Printerkind* Kindnamed(std::string_view name) {
  for (const Printerkind& k : printerkinds)
    if (k.name && name == k.name) return &k;
  return nullptr;
}
// The row a printer's name picks; null for none.
constexpr const Printerkind* Printernamed(std::string_view name) {
  for (const Printerkind& k : printerkinds)
    for (const char* n : k.printers)
      if (n && name == n) return &k;
  return nullptr;
}
// The raster kind at dpi; null for a resolution no row has.
constexpr const Printerkind* Rasterat(int dpi) {
  for (const Printerkind& k : printerkinds)
    if (k.backend == Backend::raster && k.xdpi == dpi) return &k;
  return nullptr;
}

// The line the kind prints: its scale's line window.
constexpr Linegeometry Lineof(const Printerkind& k) { return Lineat(k.scale); }
// The columns of a page row it prints: 8 inches, or as many as its back-end takes.
constexpr int Printcolumns(const Printerkind& k) {
  return lineinches * k.xdpi < k.maxcolumns ? lineinches * k.xdpi : k.maxcolumns - 1;
}
// The columns text is wrapped to, from the line's left edge: the line window, cut to the
// columns printed (600 of the laser's 650; all 650 on the dot printer).
constexpr int16_t Textwidth(const Printerkind& k) {
  const int window = Lineof(k).width;
  return static_cast<int16_t>(window < Printcolumns(k) ? window : Printcolumns(k));
}
static_assert(Textwidth(laserkind) == 600 && Textwidth(dotskind) == 650);
static_assert(Printcolumns(laserkind) == 600 && Printcolumns(dotskind) == 959);
