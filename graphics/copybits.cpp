#include "graphics/blit.h"

namespace {
struct Copyop {
  static constexpr bool readsdst = false;
  void row(int) {}
  uint8_t operator()(uint8_t s, uint8_t) const { return s; }
};
}  // namespace

int16_t Copybits(const Bitmap* src, Point srcpt, Bitmap& dst, Rect drect, Rect clip) {
  return blit::Transfer(src, srcpt, dst, drect, clip, Copyop{});
}
