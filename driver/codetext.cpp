#include "driver/codetext.h"

CodeLine linebuf;
FILE* codefile = nullptr;

void Putmessage(const char* text) { std::printf("%s\n", text); }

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

// The line has ended without its line end (end of file, a failed read or the reserved code)
// after i stored codes.
static int16_t Endline(FILE* f, int i, const char*& report) {
  if (std::ferror(f)) {
    report = "File read error";
    return statuserror;
  }
  if (i > 0) {
    report = "File has funny line at EOF";
    return statuserror;
  }
  return statuseof;
}

int16_t Readline(GlyphCode* buffer, int16_t size) { return Readline(codefile, buffer, size); }

int16_t Readline(FILE* f, GlyphCode* buffer, int16_t size) {
  const char* report = nullptr;
  const int16_t status = Readline(f, buffer, size, report);
  if (report) Putmessage(report);
  return status;
}

int16_t Readline(FILE* f, GlyphCode* buffer, int16_t size, const char*& report) {
  report = nullptr;
  // A buffer of fewer than two slots cannot hold a code and its terminator; such a call is
  // refused without reading or storing anything, and without a message.
  if (size < 2) return statuserror;
  if (f == nullptr) {
    report = "File read error";
    return statuserror;
  }
  int i = 0;
  for (;;) {
    const int high = getc_unlocked(f);
    if (high == EOF) return Endline(f, i, report);
    const int low = getc_unlocked(f);
    if (low == EOF) return Endline(f, i, report);
    const GlyphCode c = static_cast<GlyphCode>(high << 8 | low);
    if (c == lineendcode) {
      buffer[i] = 0;
      return statusok;
    }
    if (i >= size - 2) {
      buffer[size - 2] = c;
      buffer[size - 1] = 0;
      report = "File has long line";
      return statuslong;
    }
    buffer[i++] = c;
    if (c == reservedcode) return Endline(f, i, report);
  }
}

int16_t Writeline(const GlyphCode* codes, int16_t count) {
  if (codefile == nullptr) {
    Putmessage("Write I/O error");
    return statuserror;
  }
  FILE* f = codefile;
  for (int i = 0; i < count; i++) {
    putc_unlocked(codes[i] >> 8, f);
    putc_unlocked(codes[i] & 0xFF, f);
  }
  putc_unlocked(lineendcode >> 8, f);
  putc_unlocked(lineendcode & 0xFF, f);
  if (std::ferror(f)) {
    Putmessage("Write I/O error");
    return statuserror;
  }
  return statusok;
}

// A stream opened for reading refuses the end byte, so its file stays unchanged.
int16_t Closefile() {
  if (codefile == nullptr) return statusok;
  std::fputc(0x1A, codefile);
  std::fclose(codefile);
  codefile = nullptr;
  return statusok;
}
