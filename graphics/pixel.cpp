/*
 * Reads and writes single pixels: a bounds check, then one byte reached through the accessor
 * Withmemory passes for the bitmap's memory.
 */
#include "display/memory.h"
#include "graphics/graphics.h"

namespace {
// Must hold before Bitof runs: a negative x could give it a negative shift.
bool Inside(const Bitmap& b, Point p) { return p.x >= 0 && p.y >= 0 && p.x < b.width && p.y < b.height; }
uint8_t* Byteof(const Bitmap& b, Point p) { return b.bits + p.y * Stride(b.width) + p.x / 8; }
uint8_t Bitof(Point p) { return static_cast<uint8_t>(0x80 >> (p.x % 8)); }
}  // namespace

int16_t Setpixel(Bitmap& bitmap, Point p, int16_t set) {
  if (!Inside(bitmap, p)) return -1;
  return Withmemory(bitmap.bits, [&](auto a) -> int16_t {
    using A = decltype(a);
    uint8_t* b = Byteof(bitmap, p);
    // The write replaces eight pixels, so the other seven come from this read.
    const uint8_t old = A::get(b);
    const uint8_t v = (set & 0xFF) ? (old | Bitof(p)) : (old & ~Bitof(p));
    A::put(b, v);
    return v;
  });
}

int16_t Getpixel(const Bitmap& bitmap, Point p) {
  if (!Inside(bitmap, p)) return 0;
  return Withmemory(bitmap.bits, [&](auto a) -> int16_t {
    return (decltype(a)::get(Byteof(bitmap, p)) & Bitof(p)) ? 1 : 0;
  });
}
