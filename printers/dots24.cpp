// The 24-pin dot back-end: ESC/P 24-pin bit images, ESC * 39 (180 dots an inch across) or
// ESC * 40 (360), each band 24 rows of the line, each column three bytes, the top pin in bit 7
// of the first. The line spacing is set so that each band feeds exactly its rows: 24/180 in
// between whole bands, the rows left over after the last, so that a line of 50 rows advances
// 50/180 in, the height it was drawn at; ESC 2 restores the spacing after it. The stream goes
// to the printer as binary, so every column byte is sent as it is.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "printers/linebytes.h"
#include "printers/pincolumns.h"
#include "printers/printmap.h"

namespace {

constexpr int pins = 24;

// ESC * m nL nH and the band's columns, three bytes each, then CR LF.
uint8_t* Addband(uint8_t* p, const Bitmap& map, int band, int density) {
  const int width = map.width, stride = width / 8;
  p[0] = 0x1B, p[1] = '*', p[2] = static_cast<uint8_t>(density);
  p[3] = static_cast<uint8_t>(width % 256), p[4] = static_cast<uint8_t>(width / 256);
  p += 5;
  const uint8_t* rows = map.bits + static_cast<size_t>(band) * pins * stride;
  for (int part = 0; part < 3; ++part) Pincolumns(rows + 8 * part * stride, stride, width, p + part, 3);
  p += 3 * static_cast<size_t>(width);
  p[0] = '\r', p[1] = '\n';
  return p + 2;
}

}  // namespace

void Builddots24(Linebytes& l, const Bitmap& line, Rect rect, int16_t xdpi) {
  Resetline(l, Backend::columns24);
  const int density = xdpi == 360 ? 40 : 39;
  const int bands = std::max(1, (rect.h + pins - 1) / pins);
  // 8 in of columns at the resolution (printers/kinds.h).
  const Printerkind* kind = Kindat(Family::pins24, xdpi, dots24kind.ydpi);
  if (!kind) {
    l.fault = "bit image resolution " + std::to_string(xdpi) + " dpi not supported\n";
    return;
  }
  Bitmap map{};
  // Each band: ESC 3 n, ESC * m n1 n2, three bytes a column, CR LF; ESC 2 at the end.
  const auto size = [bands](int width) { return bands * (3 + 5 + 3 * static_cast<size_t>(width) + 2) + 2; };
  if (!Newpinline(l, line, rect, bands * pins, kind->maxcolumns, size, map)) return;
  uint8_t* p = l.bytes.data();
  for (int b = 0; b < bands; ++b) {
    // The last band feeds only the rows left of the line (all 24 when it is full).
    const int feed = b + 1 < bands ? pins : rect.h - b * pins;
    if (b == 0 || feed != pins) p[0] = 0x1B, p[1] = '3', p[2] = static_cast<uint8_t>(feed), p += 3;
    p = Addband(p, map, b, density);
  }
  p[0] = 0x1B, p[1] = '2', p += 2;
  l.bytes.resize(static_cast<size_t>(p - l.bytes.data()));
  l.units = bands, l.unit = map.width;
  Freeprintmap(map);
}

int16_t Sendwhole(FILE* out, const Linebytes& l) {
  if (!l.fault.empty()) {
    std::fputs(l.fault.c_str(), stderr);
    return -1;
  }
  const size_t taken = std::fwrite(l.bytes.data(), 1, l.bytes.size(), out);
  if (taken == l.bytes.size()) return 0;
  std::fprintf(stderr, "cannot write to printer: %zu of the line's %zu bytes sent\n", taken,
               l.bytes.size());
  return -1;
}
