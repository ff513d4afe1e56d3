#include "driver/codetext.h"

#include <algorithm>
#include <span>

CodeLine linebuf;
FILE* codefile = nullptr;

// A file still open is closed as Closefile closes it: a file being written gets its end byte
// and stays a complete code text file, a file being read is left as it was.
static void Closeold() {
  if (codefile != nullptr) Closefile();
}

int16_t Openread(const char* name) {
  Closeold();
  codefile = std::fopen(name, "rb");
  return codefile == nullptr ? statusnotfound : statusok;
}

int16_t Openwrite(const char* name) {
  Closeold();
  codefile = std::fopen(name, "wb");
  if (codefile == nullptr) {
    Putmessage("Cannot open file for writing");
    return statuserror;
  }
  return statusok;
}

int16_t Readline(GlyphCode* buffer, int16_t size) { return Readline(codefile, buffer, size); }

int16_t Readline(FILE* f, GlyphCode* buffer, int16_t size) {
  const char* report = nullptr;
  const int16_t status = Readline(f, buffer, size, report);
  if (report) Putmessage(report);
  return status;
}

int16_t Writeline(const GlyphCode* codes, int16_t count) {
  // A count below 0 writes no code, only the line end.
  const std::span<const GlyphCode> line{codes, static_cast<size_t>(std::max<int16_t>(count, 0))};
  if (codefile == nullptr || !Putcodes(codefile, line) || std::ferror(codefile)) {
    Putmessage("Write I/O error");
    return statuserror;
  }
  return statusok;
}

// A stream opened for reading refuses the end byte, so its file stays unchanged.
int16_t Closefile() {
  if (codefile == nullptr) return statusok;
  Putend(codefile);
  std::fclose(codefile);
  codefile = nullptr;
  return statusok;
}
