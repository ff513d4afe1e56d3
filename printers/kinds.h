#pragma once
// The printer kinds: one row a kind and resolution, the facts of its printer that the print
// job, text wrapping and the printer application read. A new kind or resolution is a new row
// here (and its back-end, when it needs a new one).
//
// Each job is framed by the kind's reset and a CR LF, and paged: a form feed comes before the
// line that takes the page past its lines, and the first page holds the lines the CR LF leaves
// room for. Two kinds of page:
// - The print utility's kinds, the 75-dpi laser and the 8-pin dot printer, print the line of
//   base/layout.h as it stands, 8 inches of it at the most, pagelimit + 1 lines a page and
//   pagelimit on the first (30 and 29; 23 and 22), whatever the paper.
// - Every other kind prints the line of its font set's em (base/layout.h: Linefor) on a paper
//   (Papersize): the line as wide as the sheet less 1/4 in each side (the laser's cursor starts at
//   the edge of its logical page, 1/4 in from the sheet's on letter and A4 alike; a dot
//   printer's at its head's first column; a set sized in points has the line of its glyphs'
//   rows), and as many lines a page as fit the sheet less a
//   1/2 in margin at the top and the bottom, the first page 1/6 in less for the CR LF; the
//   laser is told the paper after its reset (ESC & l 2 A letter, 26 A A4).
#include <cstdint>
#include <string_view>

#include "base/layout.h"

// The print utility's printer kind: 0 laser raster, 1 dot columns; any other has no back-end.
using PrinterKind = int16_t;

enum class Backend : uint8_t {
  none,       // lines are refused ("Printer not supported")
  raster,     // PCL raster graphics (printers/printer.h: Printlaser)
  columns,    // 8-dot double-density column graphics (Printdots)
  columns24,  // ESC/P 24-pin bit images (Builddots24)
  columns144,  // 8-dot columns in two passes 1/216 in apart, 144 rows an inch (Builddots144)
};

// The printers a kind's rows belong to: a kind's -P name picks its family, --resolution the row.
enum class Family : uint8_t { laser, pins8, pins24, none };

struct Printerkind {
  const char* name;         // the kind's own name: "laser", "dots"; null for one picked otherwise
  const char* printers[2];  // the printers' names for it, as -PRINTER and -P take them
  PrinterKind code;         // its printerkind in the print utility, -1 for none
  Backend backend;
  Family family;
  int16_t xdpi, ydpi;    // the dots an inch of its lines across and down
  const char* reset;     // sent first and last in a job ("" for none)
  // The print utility's kinds: the page's line count after which a form feed comes; 0 for a
  // kind whose page follows the paper and its set's size.
  int16_t pagelimit;
  // The widest row the back-end sends, whole bytes: the laser's row buffer (128 bytes at 75
  // dpi), the dot printer's 960 columns. A rectangle is padded to the next multiple of 8 (and
  // by 8 more when it is one), so the widest taken is one column less.
  int16_t maxcolumns;
  // The page rows the printer application sends through the back-end at a time: 64 laser
  // rows; 544 dot rows, 68 whole passes of 8 (Printpasses), the back-end's largest print
  // bitmap (544 rows and the spare one of 120 bytes within 65,535); 10 passes of 24 pins at
  // 180 dpi. 0 for a kind the application does not print pages on.
  int16_t bandrows;
  // A line's rows are a multiple of this: 2 where two rows go down in 1/72 in, which the
  // printer feeds in whole 1/216 in.
  int16_t rowstep;
};

constexpr int lineinches = 8;

inline constexpr Printerkind printerkinds[] = {
    {"laser", {"laser"}, 0, Backend::raster, Family::laser, 75, 75, "\x1B" "E", 29, 1024, 64, 1},
    {"dots", {"epson", "pro"}, 1, Backend::columns, Family::pins8, 120, 72, "", 22, 960, 544, 1},
    // The laser at its finer resolutions, picked by resolution (Kindat).
    {nullptr, {}, -1, Backend::raster, Family::laser, 150, 150, "\x1B" "E", 0, 2048, 64, 1},
    {nullptr, {}, -1, Backend::raster, Family::laser, 300, 300, "\x1B" "E", 0, 4096, 64, 1},
    // 24-pin printers at 180 dpi, and at 360 across where the printer takes ESC * 40; ESC @
    // resets the printer. Their widest row: 8 in.
    {"dots24", {"dots24"}, -1, Backend::columns24, Family::pins24, 180, 180, "\x1B@", 0, 1448, 240, 1},
    {nullptr, {}, -1, Backend::columns24, Family::pins24, 360, 180, "\x1B@", 0, 2888, 0, 1},
    // 8-pin printers with their rows interleaved, 144 an inch down.
    {nullptr, {}, -1, Backend::columns144, Family::pins8, 120, 144, "", 0, 960, 0, 2},
};
inline constexpr const Printerkind& laserkind = printerkinds[0];
inline constexpr const Printerkind& dotskind = printerkinds[1];
inline constexpr const Printerkind& dots24kind = printerkinds[4];
// The kind of a printerkind that names no row: no back-end, no reset, the dot printer's pages.
inline constexpr Printerkind nokind = {nullptr, {}, -1, Backend::none, Family::none, 0, 0, "", 22, 0, 0, 1};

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
// The row of a family at a resolution; null for one no row has.
constexpr const Printerkind* Kindat(Family family, int xdpi, int ydpi) {
  for (const Printerkind& k : printerkinds)
    if (k.family == family && k.xdpi == xdpi && k.ydpi == ydpi) return &k;
  return nullptr;
}
// The raster kind at dpi; null for a resolution no row has.
constexpr const Printerkind* Rasterat(int dpi) { return Kindat(Family::laser, dpi, dpi); }

// Whether the kind prints the print utility's own line and page.
constexpr bool Fixedline(const Printerkind& k) { return k.pagelimit > 0; }

// The columns of a page row it prints: 8 inches, or as many as its back-end takes.
constexpr int Printcolumns(const Printerkind& k) {
  return lineinches * k.xdpi < k.maxcolumns ? lineinches * k.xdpi : k.maxcolumns - 1;
}

// A sheet of paper, in 1/720 in, and the PCL command that selects it.
struct Papersize {
  const char* name;
  int16_t width, length;
  const char* pcl;
};
inline constexpr Papersize papers[] = {{"letter", 6120, 7920, "\x1B&l2A"}, {"a4", 5953, 8419, "\x1B&l26A"}};
inline constexpr const Papersize& letter = papers[0];
constexpr const Papersize* Papernamed(std::string_view name) {
  for (const Papersize& p : papers)
    if (name == p.name) return &p;
  return nullptr;
}

// The page of a job: its line window (the print area is the whole window), the columns text
// is wrapped to from the window's left edge, and the lines a page.
struct Jobpage {
  Linegeometry line{};
  int16_t textwidth = 0;
  int16_t firstlines = 0, pagelines = 0;  // on the first page, on each after it
  // Sent after the kind's reset: the laser's paper, so that a page laid out for A4 does not
  // run off a letter sheet; "" for the print utility's kinds and the dot printers.
  const char* setup = "";
};

// The page of a kind that prints the print utility's line: the 75-dpi line, wrapped to the
// columns printed (600 of the laser's 650; all 650 on the dot printer).
constexpr Jobpage Fixedpage(const Printerkind& k) {
  const int16_t width = static_cast<int16_t>(line75.width < Printcolumns(k) ? line75.width : Printcolumns(k));
  return {line75, width, k.pagelimit, static_cast<int16_t>(k.pagelimit + 1)};
}

// The page of any other kind for a set's em of emx64 x emy64 (1/64 of the kind's dots) on paper.
// Given the rows its glyphs take (glyphrows, ascent of them above the baseline) and fewer than
// the em's line has, the line is theirs: those rows and one above and below them, the lines
// as close as the glyphs allow (a set sized in points: text set solid, as word processors do).
constexpr Jobpage Sizedpage(const Printerkind& k, const Papersize& paper, int emx64, int emy64,
                            int glyphrows = 0, int ascent = 0) {
  const int across = (paper.width - 360) * k.xdpi / 720;
  // The back-ends send the window padded to whole bytes, a column more at the least: a dot
  // printer's head goes no further than its line, so its window stops a column short of whole
  // bytes; the laser drops blank padding past its page's edge.
  const int most = across < Printcolumns(k) ? across : Printcolumns(k);
  const auto width = static_cast<int16_t>(k.backend == Backend::raster ? most : most / 8 * 8 - 1);
  Linegeometry line = Linefor(emx64, emy64, width);
  if (glyphrows > 0 && ascent >= 0 && ascent <= glyphrows && glyphrows + 2 < line.height) {
    line.height = static_cast<int16_t>(glyphrows + 2);
    line.baseline = static_cast<int16_t>(ascent + 1);
  }
  line.height = static_cast<int16_t>((line.height + k.rowstep - 1) / k.rowstep * k.rowstep);
  const auto lines = [&](int margins) {
    const int n = (paper.length - margins) * k.ydpi / 720 / (line.height > 0 ? line.height : 1);
    return static_cast<int16_t>(n > 1 ? n : 1);
  };
  return {line, width, lines(720 + 120), lines(720), k.backend == Backend::raster ? paper.pcl : ""};
}

static_assert(Fixedpage(laserkind).textwidth == 600 && Fixedpage(dotskind).textwidth == 650);
static_assert(Printcolumns(laserkind) == 600 && Printcolumns(dotskind) == 959);
// 64-pixel glyphs at 300 dpi on letter: the 75-dpi page four times as large.
static_assert(Sizedpage(printerkinds[3], letter, 4 * em16, 4 * em16).textwidth == 2400 &&
              Sizedpage(printerkinds[3], letter, 4 * em16, 4 * em16).pagelines == 30 &&
              Sizedpage(printerkinds[3], letter, 4 * em16, 4 * em16).firstlines == 29);
