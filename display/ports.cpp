#include "display/ports.h"

#include "display/ega.h"

Speakerports speakerports;

namespace {
// A count byte for channel 2, by the access bits (5 and 4) of its mode byte: 1 low byte only,
// 2 high byte only, 3 low byte then high byte.
void Timercount(uint8_t value) {
  auto& t = speakerports;
  const int access = (t.timermode >> 4) & 3;
  const bool high = access == 2 || (access == 3 && t.highnext);
  if (high)
    t.divisor = static_cast<uint16_t>((t.divisor & 0x00FF) | value << 8);
  else
    t.divisor = static_cast<uint16_t>((t.divisor & 0xFF00) | value);
  if (access == 3) t.highnext = !t.highnext;
}
}  // namespace

void Outport(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x42: Timercount(value); break;
    case 0x43:
      // Channel 2 only (bits 7-6 = 2), and not the latch command (access bits 0).
      if ((value >> 6) == 2 && (value & 0x30) != 0) {
        speakerports.timermode = value;
        speakerports.highnext = false;
      }
      break;
    case 0x61:
      if ((value & 3) == 3 && (speakerports.port61 & 3) != 3) ++speakerports.tones;
      speakerports.port61 = value;
      break;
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
  if (port == 0x61) return speakerports.port61;
  return 0xFF;
}
