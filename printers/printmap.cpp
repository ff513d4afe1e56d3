#include "printers/printmap.h"

#include <cstdint>
#include <cstdlib>

#include "display/ega.h"

bool Rowsinline(const Bitmap& line, Rect rect) {
  return rect.x >= 0 && rect.x % 8 == 0 && rect.y >= 0 && rect.w >= 0 && rect.h >= 0 &&
         rect.x + rect.w <= line.width && rect.y + rect.h <= line.height && !Isdisplay(line.bits);
}

bool Newprintmap(const Bitmap& line, Rect rect, int height, Bitmap& map) {
  const int width = Padded(rect.w);
  const long size = static_cast<long>(width / 8) * (height + 1);
  if (width < 0 || height < 0 || width > INT16_MAX || height > INT16_MAX || size > 65535)
    return false;
  auto* bits = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
  if (!bits) return false;
  map = Bitmap{static_cast<int16_t>(width), static_cast<int16_t>(height), bits};
  const Rect area{0, 0, rect.w, rect.h};
  // Such rows are copied as they stand, at a fraction of Copybits's cost.
  if (Rowsinline(line, rect) && rect.h <= height) {
    const long from = Stride(line.width), to = width / 8;
    const uint8_t* s = line.bits + rect.y * from + rect.x / 8;
    for (int r = 0; r < rect.h; ++r, s += from) Copypixels(bits + r * to, s, rect.w);
    return true;
  }
  Copybits(&line, Point{rect.x, rect.y}, map, area, area);
  return true;
}

void Freeprintmap(Bitmap& map) {
  std::free(map.bits);
  map.bits = nullptr;
}
