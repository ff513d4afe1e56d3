#pragma once
// The two kinds of memory a bitmap's bytes can live in. Every bitmap operation is written once
// as a template on one of these; Plainmem compiles to plain loads and stores, Displaymem goes
// through the emulated EGA (read plane and latches, map mask, bit mask).
#include <cstdint>

#include "display/ega.h"

struct Plainmem {
  static constexpr bool plain = true;
  static uint8_t get(const uint8_t* p) { return *p; }
  static void put(uint8_t* p, uint8_t v) { *p = v; }
  static void bitmask(uint8_t) {}
};

struct Displaymem {
  static constexpr bool plain = false;
  static uint8_t get(const uint8_t* p) { return Egaread(p - egawindow); }
  static void put(uint8_t* p, uint8_t v) { Egawrite(p - egawindow, v); }
  static void bitmask(uint8_t m) { Setbitmask(m); }
};

// Calls f with the access type that fits the memory p points into.
template <class F>
decltype(auto) Withmemory(const uint8_t* p, F&& f) {
  if (Isdisplay(p)) return f(Displaymem{});
  return f(Plainmem{});
}
