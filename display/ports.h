#pragma once
// The PC's I/O ports, emulated: the EGA sequencer and graphics controller, timer channel 2 and
// the speaker port. Writes and reads reach the emulated devices in display/.
#include <cstdint>

// Timer channel 2 (mode byte through 0x43, count through 0x42) and the speaker port 0x61
// (bit 0 gates timer 2 onto the speaker, bit 1 passes its output), as the port writes left them.
struct Speakerports {
  uint8_t timermode;   // the last mode byte written to 0x43 for channel 2
  uint16_t divisor;    // channel 2's count
  bool highnext;       // the next 0x42 write of a low/high pair is the high byte
  uint8_t port61;
  uint16_t tones;      // how often both speaker bits were switched on, for tests
};

extern Speakerports speakerports;

void Outport(uint16_t port, uint8_t value);
uint8_t Inport(uint16_t port);
