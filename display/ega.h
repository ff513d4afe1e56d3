#pragma once
// The EGA's display memory and the three registers the system uses, emulated.
//
// The processor sees display memory through a 64 KiB address window, egawindow. A bitmap is
// display memory exactly when its bits point into that window. A processor read of offset o
// loads the four latches with byte o of every plane and returns the byte of the plane chosen by
// Read Map Select; a write (write mode 0) goes to every plane enabled in Map Mask, each bit that
// is clear in Bit Mask taking that plane's latch instead of the written bit.
#include <cstddef>
#include <cstdint>

constexpr std::size_t egaplanesize = 0x10000;

struct Ega {
  uint8_t plane[4][egaplanesize];
  uint8_t latch[4];
  uint8_t seqindex;  // port 0x3C4
  uint8_t mapmask;   // sequencer index 2, low 4 bits
  uint8_t gcindex;   // port 0x3CE
  uint8_t readmap;   // graphics controller index 4, low 2 bits
  uint8_t bitmask;   // graphics controller index 8
};

extern Ega ega;
extern uint8_t egawindow[egaplanesize];

// Puts every plane, latch and register into the power-on state (mapmask 0x0F, bitmask 0xFF).
void Resetega();

inline bool Isdisplay(const uint8_t* p) {
  const auto a = reinterpret_cast<std::uintptr_t>(p), base = reinterpret_cast<std::uintptr_t>(egawindow);
  return a - base < egaplanesize;  // below the window wraps to a large difference
}
uint8_t Egaread(std::size_t offset);
void Egawrite(std::size_t offset, uint8_t value);

// Bit Mask register: index 8 at port 0x3CE, then m at port 0x3CF.
void Setbitmask(uint8_t m);
// Map Mask (sequencer index 2): bit k enables writes to plane k.
void Selectwriteplanes(uint8_t m);
// Read Map Select (graphics controller index 4).
void Selectreadplane(uint8_t n);
