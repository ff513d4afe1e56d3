#pragma once
// The PC BIOS video service (software interrupt 0x10), emulated: function 0x00 sets a video
// mode (and clears display memory), function 0x12 with BL = 0x10 reports the EGA information.
// Tests and applications choose the attached display through videocard.
#include <cstdint>

struct Biosregs {
  uint16_t ax, bx, cx, dx;
};

struct Videocard {
  uint8_t mode;        // the current video mode, as the last set-mode call left it
  bool monochrome;     // answers BH != 0 to the EGA information call
  uint8_t switches;    // the adapter's switch settings, answered in CL
  uint16_t modesets;   // number of set-mode calls so far, for tests
};

extern Videocard videocard;

void Int10(Biosregs& regs);

// Width and height in pixels of a graphics mode (0x0E, 0x0F, 0x10); false for any other mode.
bool Modesize(uint8_t mode, int16_t& width, int16_t& height);
