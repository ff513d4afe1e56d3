// Readline over arbitrary files and buffer sizes, against the line model. The first byte picks
// the buffer size (600, the print job's, for half the values); the rest is the file.
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "driver/codetext.h"
#include "fuzz/codemodel.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t b = in.byte();
  const int slots = b < 128 ? b - 4 : codelinesize;
  const char* name = Spillinput(in.rest(), in.left());
  const Codelines want = Readmodel(in.rest(), in.left(), slots);

  Require(Openread(name) == statusok);
  // Exactly the slots asked for, so that a store past them is caught.
  const size_t n = slots > 0 ? static_cast<size_t>(slots) : 1;
  std::unique_ptr<GlyphCode[]> buf(new GlyphCode[n]);
  for (const auto& line : want.lines) {
    std::fill(buf.get(), buf.get() + n, 0xA5A5);
    Require(Readline(buf.get(), static_cast<int16_t>(slots)) == statusok);
    for (size_t i = 0; i < line.size(); ++i) Require(buf[i] == line[i]);
    Require(buf[line.size()] == 0);
  }
  const int16_t status = Readline(buf.get(), static_cast<int16_t>(slots));
  Require(status == want.end);
  if (status == statuslong) {
    for (size_t i = 0; i < want.longline.size(); ++i) Require(buf[i] == want.longline[i]);
    Require(buf[slots - 1] == 0);
  }
  Closefile();
  Require(codefile == nullptr);

  // Reading leaves the file as it was.
  struct stat st;
  Require(stat(name, &st) == 0 && static_cast<size_t>(st.st_size) == in.left());
  return 0;
}
