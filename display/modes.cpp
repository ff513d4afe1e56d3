#include "display/modes.h"

#include "display/bios.h"
#include "display/ega.h"

int16_t displaykind = 0;
Bitmap screen{0, 0, nullptr};

namespace {
void Setmode(uint8_t mode) {
  Biosregs r{mode, 0, 0, 0};
  Int10(r);
  int16_t w, h;
  if (Modesize(mode, w, h))
    screen = Bitmap{w, h, egawindow};
  else
    screen = Bitmap{0, 0, nullptr};
}
}  // namespace

void Graphicsmode() {
  Biosregs r{0x1200, 0x0010, 0, 0};
  Int10(r);
  const uint8_t bh = r.bx >> 8, cl = r.cx & 0xFF;
  uint8_t mode;
  if (bh != 0) {
    displaykind = 0;
    mode = 0x0F;
  } else if (cl == 1 || cl == 4 || cl == 9 || cl == 12) {
    displaykind = 2;
    mode = 0x10;
  } else {
    displaykind = 1;
    mode = 0x0E;
  }
  Setmode(mode);
  Selectwriteplanes(1);
}

void Textmode() { Setmode(displaykind != 0 ? 3 : 7); }

void Monomode() { Setmode(7); }
