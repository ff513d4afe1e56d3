#pragma once
// Rotations of the low byte of a word; the high byte is kept.
#include <cstdint>

// The low byte rotated right by count (mod 8) for direction 0, else left.
uint16_t Rotatebyte(uint16_t value, uint16_t count, uint16_t direction);
uint16_t Rotateright(uint16_t value, uint16_t count);
