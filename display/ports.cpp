#include "display/ports.h"

#include "display/ega.h"

void Outport(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C4: ega.seqindex = value; break;
    case 0x3C5:
      if (ega.seqindex == 2) ega.mapmask = value & 0x0F;
      break;
    case 0x3CE: ega.gcindex = value; break;
    case 0x3CF:
      if (ega.gcindex == 4) ega.readmap = value & 0x03;
      if (ega.gcindex == 8) ega.bitmask = value;
      break;
    default: break;
  }
}

uint8_t Inport(uint16_t port) {
  (void)port;
  return 0xFF;
}
