/*
 * Unpacks one raster row in place in the caller's buffer. Unpackrow chooses the decoder, which
 * reads through Rowin and writes through Rowout. Rowout drops what passes the buffer's end, while
 * Rowin's Next checks nothing, so a decoder asks More or Has first. The buffer and len are all
 * that lasts from row to row: the delta methods build on them as the seed.
 */
#include "preview/pclrows.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes into the row at a position, dropping what lies past its end.
struct Rowout {
  std::span<uint8_t> row;
  int at = 0;
  int len = 0;
  void Put(uint8_t b, size_t n = 1) {
    // at never passes row.size(), so room cannot wrap below zero. len grows only where bytes land:
    // a Skip alone does not lengthen the row.
    const size_t room = row.size() - static_cast<size_t>(at);
    const int k = static_cast<int>(std::min(n, room));
    std::memset(row.data() + at, b, static_cast<size_t>(k));
    at += k;
    if (k > 0) len = std::max(len, at);
  }
  void Skip(size_t n) {
    at = static_cast<int>(std::min<size_t>(static_cast<size_t>(at) + n, row.size()));
  }
};

// Reads the bytes of one row's data.
struct Rowin {
  std::span<const uint8_t> data;
  size_t pos = 0;
  bool More() const { return pos < data.size(); }
  bool Has(size_t n) const { return data.size() - pos >= n; }
  uint8_t Next() { return data[pos++]; }
  // A field's value extended by following bytes, each added, while they are 255.
  size_t Extend(size_t value, bool extended) {
    if (!extended) return value;
    while (More()) {
      const uint8_t b = Next();
      // A field of 31 followed by 255 and 4 gives 31 + 255 + 4 = 290.
      value += b;
      if (b != 255) break;
    }
    return value;
  }
};

void Runlength(Rowin& in, Rowout& out) {
  while (in.Has(2)) {
    const size_t n = in.Next() + 1u;
    out.Put(in.Next(), n);
  }
}

void Packbits(Rowin& in, Rowout& out) {
  while (in.More()) {
    const int8_t n = static_cast<int8_t>(in.Next());
    if (n >= 0) {
      for (int i = 0; i <= n && in.More(); ++i) out.Put(in.Next());
    } else if (n != -128 && in.More()) {
      // 0xFD is -3 and repeats the next byte 4 times.
      out.Put(in.Next(), static_cast<size_t>(1 - n));
    }
  }
}

void Deltarow(Rowin& in, Rowout& out) {
  while (in.More()) {
    const uint8_t cmd = in.Next();
    // 0x43 keeps 3 seed bytes and replaces the 3 after them.
    const size_t count = (cmd >> 5) + 1u;
    out.Skip(in.Extend(cmd & 31u, (cmd & 31) == 31));
    for (size_t i = 0; i < count && in.More(); ++i) out.Put(in.Next());
  }
}

void Replacementdelta(Rowin& in, Rowout& out) {
  while (in.More()) {
    const uint8_t cmd = in.Next();
    if (cmd & 0x80) {
      out.Skip(in.Extend(cmd >> 5 & 3u, (cmd >> 5 & 3) == 3));
      // 0xA2 skips 1 byte, then writes the next data byte 2 + 2 = 4 times.
      const size_t count = in.Extend(cmd & 31u, (cmd & 31) == 31) + 2;
      if (in.More()) out.Put(in.Next(), count);
    } else {
      out.Skip(in.Extend(cmd >> 3 & 15u, (cmd >> 3 & 15) == 15));
      const size_t count = in.Extend(cmd & 7u, (cmd & 7) == 7) + 1;
      for (size_t i = 0; i < count && in.More(); ++i) out.Put(in.Next());
    }
  }
}

}  // namespace

bool Knownmethod(int method) {
  return method == 0 || method == 1 || method == 2 || method == 3 || method == 9;
}

void Unpackrow(int method, std::span<const uint8_t> data, std::span<uint8_t> row, int& len) {
  Rowin in{data};
  Rowout out{row, 0, 0};
  if (method == 3 || method == 9) {
    // Starting from the seed's length keeps its tail when only the first bytes change.
    out.len = len;
    method == 3 ? Deltarow(in, out) : Replacementdelta(in, out);
  } else {
    // Clearing len bytes is enough only while the buffer holds zeros from len on.
    std::memset(row.data(), 0, static_cast<size_t>(len));
    if (method == 1)
      Runlength(in, out);
    else if (method == 2)
      Packbits(in, out);
    else
      for (uint8_t b : data) out.Put(b);
  }
  len = out.len;
}
