#pragma once
// Test bitmaps that own exactly the bytes their rows need (so the sanitizer sees any access
// outside them), a per-pixel view, and a text dump for failure messages.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "graphics/graphics.h"

struct Picture {
  Bitmap bm;
  std::unique_ptr<uint8_t[]> mem;

  Picture(int width, int height) : bm{static_cast<int16_t>(width), static_cast<int16_t>(height), nullptr} {
    const std::size_t n = static_cast<std::size_t>(Stride(bm.width)) * (height > 0 ? height : 0);
    mem.reset(new uint8_t[n ? n : 1]());
    bm.bits = mem.get();
  }
  Picture(const Picture& o) : Picture(o.bm.width, o.bm.height) {
    std::copy(o.mem.get(), o.mem.get() + bytes(), mem.get());
  }
  std::size_t bytes() const { return static_cast<std::size_t>(Stride(bm.width)) * bm.height; }
  int get(int x, int y) const { return (bm.bits[y * Stride(bm.width) + x / 8] >> (7 - x % 8)) & 1; }
  void set(int x, int y, int v) {
    uint8_t& b = bm.bits[y * Stride(bm.width) + x / 8];
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    b = v ? (b | bit) : (b & ~bit);
  }
  void randomize(std::mt19937& rng) {
    for (std::size_t i = 0; i < bytes(); ++i) mem[i] = static_cast<uint8_t>(rng());
  }
  bool operator==(const Picture& o) const {
    if (bm.width != o.bm.width || bm.height != o.bm.height) return false;
    for (int y = 0; y < bm.height; ++y)
      for (int x = 0; x < bm.width; ++x)
        if (get(x, y) != o.get(x, y)) return false;
    return true;
  }
};

// '#' for ink, '.' for blank, one line a row.
inline std::string Dump(const Picture& p) {
  std::string s;
  for (int y = 0; y < p.bm.height; ++y) {
    for (int x = 0; x < p.bm.width; ++x) s += p.get(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// Builds a picture from rows of '#' and '.'.
inline Picture Parse(std::initializer_list<const char*> rows) {
  const int w = static_cast<int>(std::string(*rows.begin()).size());
  Picture p(w, static_cast<int>(rows.size()));
  int y = 0;
  for (const char* r : rows) {
    for (int x = 0; x < w; ++x) p.set(x, y, r[x] == '#');
    ++y;
  }
  return p;
}

// The seed of the randomized checks: GP_SEED from the environment, else a fixed one, so that
// runs repeat; every failure message prints it.
inline uint32_t Testseed() {
  const char* s = std::getenv("GP_SEED");
  return s ? static_cast<uint32_t>(std::strtoul(s, nullptr, 10)) : 20261224u;
}
