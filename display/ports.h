#pragma once
// The PC's I/O ports, emulated: the EGA sequencer and graphics controller, timer channel 2 and
// the speaker port. Writes and reads reach the emulated devices in display/.
#include <cstdint>

void Outport(uint16_t port, uint8_t value);
uint8_t Inport(uint16_t port);
