#pragma once
// Helpers shared by the fuzz targets: reading numbers off the input, and a scratch file for the
// entry points that take a file name.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Takes values off the front of the fuzz input; past its end every value is 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
  // Mostly small numbers, one byte; the byte 0x80 is followed by any 16-bit value.
  int16_t coord() {
    const auto b = static_cast<int8_t>(byte());
    return b == -128 ? static_cast<int16_t>(word()) : b;
  }
  const uint8_t* rest() const { return p_; }
  size_t left() const { return static_cast<size_t>(end_ - p_); }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// One scratch file per process, in memory when /dev/shm is there; removed at exit.
inline const char* Scratchname() {
  static std::string name;
  if (name.empty()) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    name = std::string(dir) + "/glyphprint-fuzz-" + std::to_string(getpid());
    std::atexit([] { std::remove(name.c_str()); });
  }
  return name.c_str();
}

// Writes the bytes to the scratch file and returns its name.
inline const char* Spillinput(const uint8_t* data, size_t size) {
  const char* name = Scratchname();
  FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return name;
}

// Fails the run: the fuzzer records the input that got here.
#define Require(cond)                                                            \
  do {                                                                           \
    if (!(cond)) {                                                               \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                              \
    }                                                                            \
  } while (0)
