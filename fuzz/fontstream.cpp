// Writefont and Readfont through streams that fail: the font read from the input is written to
// a stream that takes only so many bytes, then read back through one whose reads fail from a
// given position on. Whatever the cuts, nothing is read or written outside the font's blocks;
// Writefont says 1 exactly when its whole file was taken; a whole file read without a failure
// gives the same font and no report, and a failed read or a cut file is reported.
//
// Input: the write limit (16 bits), the position where reads begin to fail (16 bits, 0xFFFF
// for never), then the font file.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "fonts/font.h"
#include "fuzz/input.h"
#include "fuzz/samefont.h"

namespace {

// A stream over bytes: writes are taken up to limit, then refused (ENOSPC); reads at and past
// position failat fail (EIO).
struct Device {
  std::vector<uint8_t> bytes;
  size_t limit = SIZE_MAX, failat = SIZE_MAX, at = 0;
};

FILE* Open(Device& d, const char* mode) {
  cookie_io_functions_t io{};
  io.read = [](void* c, char* buf, size_t size) -> ssize_t {
    auto& d = *static_cast<Device*>(c);
    if (d.at >= d.failat) return errno = EIO, -1;
    const size_t end = std::min({d.bytes.size(), d.failat, d.at + size});
    const size_t n = end > d.at ? end - d.at : 0;
    if (n) std::memcpy(buf, d.bytes.data() + d.at, n);
    d.at += n;
    return static_cast<ssize_t>(n);
  };
  io.write = [](void* c, const char* buf, size_t size) -> ssize_t {
    auto& d = *static_cast<Device*>(c);
    const size_t n = std::min(size, d.limit - d.bytes.size());
    d.bytes.insert(d.bytes.end(), buf, buf + n);
    if (n < size) errno = ENOSPC;
    return static_cast<ssize_t>(n);
  };
  io.seek = [](void* c, off64_t* pos, int whence) -> int {
    auto& d = *static_cast<Device*>(c);
    const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? d.at : d.bytes.size();
    if (base + *pos < 0) return errno = EINVAL, -1;
    d.at = static_cast<size_t>(*pos = base + *pos);
    return 0;
  };
  return fopencookie(&d, mode, io);
}

// Reads a font from the device's bytes.
Font* Load(Device& d, bool& failed) {
  d.at = 0;
  FILE* f = Open(d, "rb");
  Require(f != nullptr);
  Font* font = Readfont(f, "fuzz", failed);
  std::fclose(f);
  return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const size_t limit = in.word();
  const uint16_t failat = in.word();
  Device source;
  source.bytes.assign(in.rest(), in.rest() + in.left());
  bool sourcefailed = false;
  Font* font = Load(source, sourcefailed);
  if (!font) return 0;

  const size_t n = font->last - font->first + 1;
  const size_t length = 36 + 4 * n + size_t{font->height} * font->rowbytes;
  Device copy;
  copy.limit = limit;
  FILE* out = Open(copy, "wb");
  Require(out != nullptr);
  const int16_t wrote = Writefont(*font, out);
  std::fclose(out);
  Require(wrote == (limit >= length ? 1 : 0));
  Require(copy.bytes.size() == std::min(limit, length));

  copy.failat = failat == 0xFFFF ? SIZE_MAX : failat;
  bool failed = false;
  Font* again = Load(copy, failed);
  if (wrote && copy.failat >= length) {
    Require(again != nullptr && !failed);
    Samefont(*font, *again);
  } else if (again) {
    // A cut copy or a failed read, reported.
    Require(failed);
  }
  Freefont(again);
  Freefont(font);
  return 0;
}
