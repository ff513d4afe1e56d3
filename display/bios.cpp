#include "display/bios.h"

#include <cstring>

#include "display/ega.h"

Videocard videocard{3, false, 9, 0};

bool Modesize(uint8_t mode, int16_t& width, int16_t& height) {
  switch (mode) {
    case 0x0E: width = 640; height = 200; return true;
    case 0x0F:
    case 0x10: width = 640; height = 350; return true;
    default: return false;
  }
}

void Int10(Biosregs& regs) {
  const uint8_t ah = regs.ax >> 8;
  if (ah == 0x00) {
    // Setting a mode clears display memory, as the BIOS does.
    videocard.mode = regs.ax & 0xFF;
    ++videocard.modesets;
    std::memset(ega.plane, 0, sizeof ega.plane);
  } else if (ah == 0x12 && (regs.bx & 0xFF) == 0x10) {
    regs.bx = static_cast<uint16_t>((regs.bx & 0x00FF) | ((videocard.monochrome ? 1 : 0) << 8));
    regs.cx = static_cast<uint16_t>((regs.cx & 0xFF00) | videocard.switches);
  }
}
