#include "display/ega.h"

#include <cstdint>
#include <cstring>

#include "display/ports.h"

Ega ega;
alignas(64) uint8_t egawindow[egaplanesize];

void Resetega() {
  std::memset(&ega, 0, sizeof ega);
  ega.mapmask = 0x0F;
  ega.bitmask = 0xFF;
}

namespace {
struct Powerup {
  Powerup() { Resetega(); }
} powerup;
}  // namespace

uint8_t Egaread(std::size_t offset) {
  for (int k = 0; k < 4; ++k) ega.latch[k] = ega.plane[k][offset];
  return ega.plane[ega.readmap][offset];
}

void Egawrite(std::size_t offset, uint8_t value) {
  for (int k = 0; k < 4; ++k) {
    if (ega.mapmask & (1u << k))
      ega.plane[k][offset] = static_cast<uint8_t>((value & ega.bitmask) | (ega.latch[k] & ~ega.bitmask));
  }
}

void Setbitmask(uint8_t m) {
  Outport(0x3CE, 8);
  Outport(0x3CF, m);
}

void Selectwriteplanes(uint8_t m) {
  Outport(0x3C4, 2);
  Outport(0x3C5, m);
}

void Selectreadplane(uint8_t n) {
  Outport(0x3CE, 4);
  Outport(0x3CF, n);
}
