#include "display/rotate.h"

uint16_t Rotatebyte(uint16_t value, uint16_t count, uint16_t direction) {
  const unsigned n = count % 8;
  const unsigned b = value & 0xFF;
  const unsigned r = direction == 0 ? (b >> n | b << (8 - n)) : (b << n | b >> (8 - n));
  return static_cast<uint16_t>((value & 0xFF00) | (r & 0xFF));
}

uint16_t Rotateright(uint16_t value, uint16_t count) { return Rotatebyte(value, count, 0); }
