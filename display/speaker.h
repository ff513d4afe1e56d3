#pragma once
// A tone on the PC speaker through timer channel 2 and port 0x61.
#include <cstdint>

// Sounds 1193182 / (1331000 / frequency) Hz, about nine tenths of frequency, for duration
// units of about 10 ms each, and leaves port 0x61 as it found it. A frequency below 21 (whose
// divisor does not fit the timer) or a duration of 0 sounds nothing and touches no port.
void Beep(uint16_t frequency, uint16_t duration);
