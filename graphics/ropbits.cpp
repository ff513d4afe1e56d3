#include "graphics/blit.h"

namespace {

uint8_t Ones(unsigned bit) { return bit ? 0xFF : 0x00; }
uint64_t Wide(uint8_t b) { return b * 0x0101010101010101ull; }

// Raster operation and pattern mode reduced to per-call constants:
// R = (D AND ((S AND a1) XOR x1)) XOR ((S AND a2) XOR x2), then R AND pa XOR pb per row.
struct Ropop {
  static constexpr bool readsdst = true;
  uint8_t a1, x1, a2, x2;
  uint8_t pat[4];  // pattern byte of destination rows 0..3 mod 4
  uint8_t mode;    // 0 to 4
  uint8_t pa = 0xFF, pb = 0;
  blit::Wordrop w;  // the same, one copy per byte of a word

  Ropop(uint16_t op, uint16_t pattern, uint16_t modeword) {
    unsigned o = op & 0xFF;
    if (o > 15) o = 5;
    // Bit 3 - (2s + d) of the code is the result for source pixel s, destination pixel d.
    const unsigned s0d0 = (o >> 3) & 1, s0d1 = (o >> 2) & 1, s1d0 = (o >> 1) & 1, s1d1 = o & 1;
    const unsigned k0 = s0d0 ^ s0d1, k1 = s1d0 ^ s1d1;
    a1 = Ones(k0 ^ k1), x1 = Ones(k0);
    a2 = Ones(s0d0 ^ s1d0), x2 = Ones(s0d0);
    w = {Wide(a1), Wide(x1), Wide(a2), Wide(x2), ~0ull, 0};
    unsigned m = modeword & 0xFF;
    const bool inverted = m >= 128;
    if (inverted) m -= 128;
    mode = m <= 4 ? static_cast<uint8_t>(m) : 0;
    for (int y = 0; y < 4; ++y) {
      const uint8_t nibble = (pattern >> (12 - 4 * y)) & 0x0F;
      pat[y] = static_cast<uint8_t>(nibble * 0x11);
      if (inverted) pat[y] = static_cast<uint8_t>(~pat[y]);
    }
  }

  // The pattern's constants for destination row y.
  void Patternof(int y, uint8_t& a, uint8_t& b) const {
    const uint8_t p = pat[y & 3];
    switch (mode) {
      case 1: a = 0x00, b = p; break;
      case 2: a = p, b = 0x00; break;
      case 3: a = static_cast<uint8_t>(~p), b = p; break;
      case 4: a = 0xFF, b = p; break;
      default: a = 0xFF, b = 0x00; break;
    }
  }

  void row(int y) {
    Patternof(y, pa, pb);
    w.pa = Wide(pa), w.pb = Wide(pb);
  }

  uint8_t operator()(uint8_t s, uint8_t d) const {
    const uint8_t r = (d & ((s & a1) ^ x1)) ^ ((s & a2) ^ x2);
    return static_cast<uint8_t>((r & pa) ^ pb);
  }
  uint64_t operator()(uint64_t s, uint64_t d) const { return w(s, d); }
  void words(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep) const {
    blit::Ropwords(s, d, n, t, keep, w);
  }
  // Rows from y on, step apart: their patterns repeat every four.
  bool block(const blit::Block& b, int y, int step) const {
    blit::Wordrop ops[4];
    for (int i = 0; i < 4; ++i) {
      uint8_t a, c;
      Patternof(y + i * step, a, c);
      ops[i] = w;
      ops[i].pa = Wide(a), ops[i].pb = Wide(c);
    }
    return blit::Ropblock(b, ops);
  }
};

}  // namespace

int16_t Ropbits(const Bitmap* src, Point srcpt, Bitmap& dst, Rect drect, Rect clip, uint16_t op,
                uint16_t pattern, uint16_t mode) {
  const Ropop rop(op, pattern, mode);
  // Operation 3 without a pattern is the plain copy, at its speed.
  if ((op & 0xFF) == 3 && rop.mode == 0) return blit::Transfer(src, srcpt, dst, drect, clip, blit::Copyop{});
  return blit::Transfer(src, srcpt, dst, drect, clip, rop);
}
