#pragma once
// A stream of the test's in the printer's place for one scope: the standard printer stream
// while the object lives, and neither it nor prnstream left pointing at it afterwards, however
// the scope is left (an assertion that returns early included).
#include <cstdio>

#include "printers/device.h"
#include "printers/prnstream.h"

class Printerswap {
 public:
  explicit Printerswap(FILE* stream) { Setprinterstream(stream); }
  ~Printerswap() {
    Setprinterstream(nullptr);
    prnstream = nullptr;
  }
  Printerswap(const Printerswap&) = delete;
  Printerswap& operator=(const Printerswap&) = delete;
};
