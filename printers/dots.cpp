#include <cstdint>
#include <cstdio>
#include <new>
#include <utility>

#include "printers/columns.h"
#include "printers/linebytes.h"
#include "printers/printer.h"
#include "printers/printmap.h"

namespace {

// ESC 2 restores the default line spacing; a lone ESC would swallow the byte after it.
constexpr char closing[] = "\x1B\x32";

// The bands of map after the line spacing: header, column bytes, CR LF each.
bool Addbands(Linebytes& l, const Bitmap& map) {
  const int width = map.width, stride = width / 8;
  l.unit = width, l.units = map.height / 8;
  const size_t band = 4 + width + 2;
  try {
    l.bytes.resize(l.start + l.units * band + (l.closing ? 2 : 0));
  } catch (const std::bad_alloc&) {
    return false;
  }
  uint8_t* p = l.bytes.data() + l.start;
  for (int b = 0; b < l.units; ++b, p += band) {
    p[0] = 0x1B, p[1] = 0x4C, p[2] = static_cast<uint8_t>(width % 256);
    p[3] = static_cast<uint8_t>(width / 256);
    Bandcolumns(map.bits + b * 8 * stride, stride, p + 4);
    p[4 + width] = '\r', p[5 + width] = '\n';
  }
  if (l.closing) p[0] = closing[0], p[1] = closing[1];
  return true;
}

// Writes from pos on, and on after the unchecked line spacing when the printer cut it; returns
// where the printer cut a band's step, or the end (a cut closing string is not checked).
size_t Sendfrom(FILE* out, const Linebytes& l, size_t pos) {
  const size_t end = l.bytes.size(), bandsend = end - (l.closing ? 2 : 0);
  while (pos < end) {
    pos += std::fwrite(l.bytes.data() + pos, 1, end - pos, out);
    if (pos >= bandsend) return end;
    if (pos >= l.start) return pos;
    pos = l.start;
  }
  return end;
}

// Reports the band step that the printer cut at pos.
void Shortband(const Linebytes& l, size_t pos) {
  const size_t at = (pos - l.start) % (4 + l.unit + 2);
  if (at < 4)
    std::fputs("cannot write cntrl to printer\n", stderr);
  else if (at < 4 + static_cast<size_t>(l.unit))
    std::fprintf(stderr, "can't write to printerbytes sent : %d\n", static_cast<int>(at - 4));
  else
    std::fputs("cannot write lf to printer\n", stderr);
}

// The line with rect's rows padded to rows, a multiple of 8.
void Buildrows(Linebytes& l, const Bitmap& line, Rect rect, bool framed, int rows) {
  Resetline(l, Backend::columns);
  if (framed) l.bytes.assign({0x1B, 0x33, 0x18}), l.start = 3, l.closing = true;
  Bitmap map{};
  if (!Newprintmap(line, rect, rows, map)) {
    l.fault = "insufficient memory for bit map in printer routine\n";
  } else if (map.width > dotskind.maxcolumns) {
    l.fault = "line too long for printing\n";
  } else if (!Addbands(l, map)) {
    l.fault = "insuff mem for print chars\n";
  }
  if (map.bits) Freeprintmap(map);
}

}  // namespace

void Builddots(Linebytes& l, const Bitmap& line, Rect rect, bool framed) {
  Buildrows(l, line, rect, framed, Padded(rect.h));
}

void Builddotpasses(Linebytes& l, const Bitmap& line, Rect rect) {
  Buildrows(l, line, rect, true, (rect.h + 7) / 8 * 8);
}

int16_t Senddots(FILE* out, const Linebytes& l) {
  if (!l.fault.empty()) {
    if (l.start > 0) std::fwrite(l.bytes.data(), 1, l.start, out);
    std::fputs(l.fault.c_str(), stderr);
    if (l.closing) std::fwrite(closing, 1, 2, out);
    return -1;
  }
  const size_t pos = Sendfrom(out, l, 0);
  if (pos == l.bytes.size()) return 0;
  Shortband(l, pos);
  if (l.closing) Sendfrom(out, l, l.bytes.size() - 2);
  return -1;
}

int16_t Printdots(FILE* out, const Bitmap& line, Rect rect) {
  Linebytes l;
  Builddots(l, line, rect);
  return Senddots(out, l);
}

int16_t Printpasses(FILE* out, const Bitmap& line, Rect rect) {
  Linebytes l;
  Builddotpasses(l, line, rect);
  return Senddots(out, l);
}

int16_t Printbands(FILE* out, const Bitmap& line, Rect rect) {
  Linebytes l;
  Builddots(l, line, rect, false);
  return Senddots(out, l);
}
