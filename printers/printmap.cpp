#include "printers/printmap.h"

#include <cstdint>
#include <cstdlib>

bool Newprintmap(const Bitmap& line, Rect rect, int height, Bitmap& map) {
  const int width = Padded(rect.w);
  const long size = static_cast<long>(width / 8) * (height + 1);
  if (width < 0 || height < 0 || width > INT16_MAX || height > INT16_MAX || size > 65535)
    return false;
  auto* bits = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
  if (!bits) return false;
  map = Bitmap{static_cast<int16_t>(width), static_cast<int16_t>(height), bits};
  const Rect area{0, 0, rect.w, rect.h};
  Copybits(&line, Point{rect.x, rect.y}, map, area, area);
  return true;
}

void Freeprintmap(Bitmap& map) {
  std::free(map.bits);
  map.bits = nullptr;
}
