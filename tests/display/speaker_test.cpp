// Beep through the timer and speaker ports, and the byte rotations.
#include <gtest/gtest.h>

#include "display/ports.h"
#include "display/rotate.h"
#include "display/speaker.h"

namespace {

// The expected divisors are 1331000 / frequency, rounded down: 1331000 / 440 = 3025 and 1331000 /
// 21 = 63380. At 20 the result would be 66550, over 65535.
TEST(Beep, ProgramsTimerTwoAndRestoresPort61) {
  struct {
    uint16_t frequency, divisor;
  } cases[] = {{1000, 1331}, {440, 3025}, {21, 63380}, {65535, 20}};
  for (auto& c : cases) {
    Outport(0x61, 0xA4);
    // Cleared so that a divisor left by an earlier case cannot pass for this one's.
    speakerports.divisor = 0;
    const uint16_t tones = speakerports.tones;
    Beep(c.frequency, 1);
    // Timer channel 2, low byte then high byte, as a square wave.
    EXPECT_EQ(speakerports.timermode, 0xB6);
    EXPECT_EQ(speakerports.divisor, c.divisor) << c.frequency;
    EXPECT_FALSE(speakerports.highnext) << "low and high byte both written";
    EXPECT_EQ(Inport(0x61), 0xA4);
    EXPECT_EQ(speakerports.tones, tones + 1) << "the speaker was switched on once";
  }
}

// A frequency whose divisor does not fit 16 bits, and a duration of 0, sound nothing.
TEST(Beep, NoToneTouchesNoPort) {
  const struct {
    uint16_t frequency, duration;
  } cases[] = {{20, 1}, {0, 1}, {1, 5}, {1000, 0}};
  for (auto& c : cases) {
    // This mode differs from the 0xB6 that a tone sets, so a stray write to the timer would show.
    Outport(0x43, 0x96);  // channel 2, low byte only
    Outport(0x42, 0x21);
    Outport(0x61, 0x30);
    const Speakerports before = speakerports;
    Beep(c.frequency, c.duration);
    EXPECT_EQ(speakerports.timermode, before.timermode) << c.frequency << "/" << c.duration;
    EXPECT_EQ(speakerports.divisor, before.divisor);
    EXPECT_EQ(speakerports.port61, 0x30);
    EXPECT_EQ(speakerports.tones, before.tones);
  }
}

// Direction 0 turns right and any other value in the cases turns left: 0x81 becomes 0xC0 or 0x03.
// Counts wrap at 8, so 12 turns 0xF0 by 4 into 0x0F.
TEST(Rotate, LowByteTurnsHighByteStays) {
  struct {
    uint16_t value, count, direction, want;
  } cases[] = {
      {0x1281, 1, 0, 0x12C0}, {0x1281, 1, 1, 0x1203}, {0x0081, 1, 7, 0x0003}, {0xFF81, 0, 0, 0xFF81},
      {0xAB81, 8, 1, 0xAB81}, {0x0001, 3, 0, 0x0020}, {0x0001, 3, 1, 0x0008}, {0x00F0, 12, 0, 0x000F},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Rotatebyte(c.value, c.count, c.direction), c.want)
        << std::hex << c.value << " by " << c.count << " dir " << c.direction;
    if (c.direction == 0) {
      EXPECT_EQ(Rotateright(c.value, c.count), c.want);
    }
  }
}

}  // namespace
