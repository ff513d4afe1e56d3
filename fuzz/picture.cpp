// The dot printer's picture decoder on arbitrary bytes: a JPEG or PNG decoded to grey within
// the limits, then squeezed to a row count the input's first byte picks.
#include <cstdint>

#include "app/picture.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int rows = 1 + in.byte();
  Picture p;
  std::string error;
  if (!Decodepicture(in.rest(), in.left(), p, error)) {
    Require(!error.empty());
    return 0;
  }
  Require(p.width > 0 && p.height > 0 && p.width <= maxside && p.height <= maxside);
  Require(p.grey.size() == static_cast<size_t>(p.width) * p.height);
  const Picture q = Squeeze(p, rows);
  Require(q.width == p.width && q.height == rows);
  Require(q.grey.size() == static_cast<size_t>(q.width) * rows);
  return 0;
}
