// Readline over arbitrary files and buffer sizes, against the line model, on the stream and
// through the print job's block reader with small blocks (so that lines, codes and long lines
// cross the blocks' edges) and its own. The first byte picks the buffer size (600, the print
// job's, for half the values); the rest is the file.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "driver/codefile.h"
#include "driver/codetext.h"
#include "fuzz/codemodel.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t b = in.byte();
  const int slots = b < 128 ? b - 4 : codelinesize;
  const char* name = Spillinput(in.rest(), in.left());
  const Codelines want = Readmodel(in.rest(), in.left(), slots);

  // Exactly the slots asked for, so that a store past them is caught.
  const size_t n = slots > 0 ? static_cast<size_t>(slots) : 1;
  std::unique_ptr<GlyphCode[]> buf(new GlyphCode[n]);
  auto check = [&](auto read) {
    for (const auto& line : want.lines) {
      std::fill(buf.get(), buf.get() + n, 0xA5A5);
      Require(read() == statusok);
      for (size_t i = 0; i < line.size(); ++i) Require(buf[i] == line[i]);
      Require(buf[line.size()] == 0);
    }
    const int16_t status = read();
    Require(status == want.end);
    if (status == statuslong) {
      for (size_t i = 0; i < want.longline.size(); ++i) Require(buf[i] == want.longline[i]);
      Require(buf[slots - 1] == 0);
    }
  };
  Require(Openread(name) == statusok);
  check([&] { return Readline(buf.get(), static_cast<int16_t>(slots)); });
  for (size_t blocksize : {size_t{2}, size_t{3}, size_t{7}, codeblocksize}) {
    FILE* f = std::fopen(name, "rb");
    Require(f != nullptr);
    Codereader r = Readerof(f, blocksize);
    Require(r.block != nullptr);
    const char* report = nullptr;
    check([&] { return Readline(r, buf.get(), static_cast<int16_t>(slots), report); });
    Require(std::fclose(f) == 0);
  }
  Closefile();
  Require(codefile == nullptr);

  // Reading leaves the file as it was.
  struct stat st;
  Require(stat(name, &st) == 0 && static_cast<size_t>(st.st_size) == in.left());
  return 0;
}
