#pragma once
// The displayed image of the current graphics mode as a PNG file of 4-bit palette indices.
//
// Modes 0x0E and 0x10: pixel index = plane 0 + 2 x plane 1 + 4 x plane 2 + 8 x plane 3, shown
// through the standard 16-colour EGA palette. Mode 0x0F shows planes 0 (video) and 2
// (intensity) only: index = plane 0 + 4 x plane 2, through a monochrome palette of black,
// grey (video), dark grey (intensity alone) and white (both).
#include <cstdint>

// Writes the PNG to path. Returns 0, or -1 when no graphics mode is set or the file cannot
// be written.
int Screenshot(const char* path);

// The palette colour (0xRRGGBB) of a pixel index in a graphics mode.
uint32_t Screencolour(uint8_t mode, unsigned index);
