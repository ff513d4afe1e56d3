#include "display/speaker.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "display/ports.h"

namespace {

constexpr uint32_t timerclock = 1193182;

// The machine's PC speaker input device, the event device whose sound capabilities include
// SND_TONE; -1 when there is none. Only that device is opened, once.
int Findspeaker() {
  DIR* dir = opendir("/sys/class/input");
  if (!dir) return -1;
  int fd = -1;
  while (dirent* e = readdir(dir)) {
    if (std::strncmp(e->d_name, "event", 5) != 0) continue;
    char path[300];
    std::snprintf(path, sizeof path, "/sys/class/input/%s/device/capabilities/snd", e->d_name);
    std::FILE* f = std::fopen(path, "r");
    if (!f) continue;
    unsigned long snd = 0;
    const bool got = std::fscanf(f, "%lx", &snd) == 1;
    std::fclose(f);
    if (!got || !(snd & (1ul << SND_TONE))) continue;
    std::snprintf(path, sizeof path, "/dev/input/%s", e->d_name);
    fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd >= 0) break;
  }
  closedir(dir);
  return fd;
}

// Starts a tone of hz on the speaker device, or stops it for 0; nothing without a device.
void Tone(int hz) {
  static const int fd = Findspeaker();
  if (fd < 0) return;
  input_event ev{};
  ev.type = EV_SND;
  ev.code = SND_TONE;
  ev.value = hz;
  if (write(fd, &ev, sizeof ev) < 0) return;
}

}  // namespace

void Beep(uint16_t frequency, uint16_t duration) {
  if (frequency < 21 || duration == 0) return;
  Outport(0x43, 0xB6);  // channel 2, low byte then high byte, square wave, binary
  const auto divisor = static_cast<uint16_t>(1331000u / frequency);
  Outport(0x42, static_cast<uint8_t>(divisor));
  Outport(0x42, static_cast<uint8_t>(divisor >> 8));
  const uint8_t kept = Inport(0x61);
  Outport(0x61, kept | 0x03);
  Tone(static_cast<int>(timerclock / divisor));
  // A unit is 10 ms of real time whatever the processor; the wait sleeps rather than spins.
  std::this_thread::sleep_for(std::chrono::milliseconds(10) * duration);
  Outport(0x61, kept);
  Tone(0);
}
