// The characters a text needs, read in parts at once: any bytes as a text file, the first byte
// choosing the parts (2 to 9) and whether form feeds break pages. What the parts find must be
// what the text read whole finds, and the file is left read to its end.
#include <cstdio>

#include "fuzz/input.h"
#include "text/needs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t flags = in.byte();
  const int parts = 2 + (flags & 7);
  const bool pagebreaks = flags & 8;
  const char* name = Spillinput(in.rest(), in.left());
  std::FILE* f = std::fopen(name, "rb");
  Require(f);
  Needs whole, inparts;
  int error = 0;
  Require(Readneeds(f, pagebreaks, whole, error));
  std::rewind(f);
  Require(Readneedsparts(f, pagebreaks, parts, inparts, error));
  Require(std::ftell(f) == static_cast<long>(in.left()));
  std::fclose(f);
  Require(whole == inparts);
  return 0;
}
