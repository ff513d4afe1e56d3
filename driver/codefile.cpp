#include "driver/codefile.h"

#include <cerrno>

Lineread Readcodes(std::FILE* f, GlyphCode* buffer, int size, int& count) {
  count = 0;
  for (;;) {
    const int high = getc_unlocked(f);
    const int low = high == EOF ? EOF : getc_unlocked(f);
    if (low == EOF) {
      buffer[count] = 0;
      if (std::ferror(f)) return Lineread::failed;
      return count == 0 ? Lineread::end : Lineread::cut;
    }
    const auto code = static_cast<GlyphCode>(high << 8 | low);
    if (code == lineendcode) {
      buffer[count] = 0;
      return Lineread::line;
    }
    buffer[count++] = code;
    if (count > size - 2) {
      buffer[size - 1] = 0;
      return Lineread::toolong;
    }
    if (code == reservedcode) {
      buffer[count] = 0;
      return Lineread::reserved;
    }
  }
}

Lineread Readcodes(std::FILE* f, std::vector<GlyphCode>& codes) {
  codes.resize(codelinesize);
  int count = 0;
  const Lineread got = Readcodes(f, codes.data(), codelinesize, count);
  codes.resize(count);
  return got;
}

int16_t Readline(std::FILE* f, GlyphCode* buffer, int16_t size, const char*& report) {
  report = nullptr;
  if (size < 2) return statuserror;
  if (f == nullptr) {
    report = "File read error";
    return statuserror;
  }
  int count = 0;
  switch (Readcodes(f, buffer, size, count)) {
    case Lineread::line:
      return statusok;
    case Lineread::end:
      return statuseof;
    case Lineread::toolong:
      report = "File has long line";
      return statuslong;
    case Lineread::failed:
      report = "File read error";
      return statuserror;
    case Lineread::cut:
    case Lineread::reserved:
      break;
  }
  report = "File has funny line at EOF";
  return statuserror;
}

bool Putcodes(std::FILE* f, std::span<const GlyphCode> codes) {
  // The bytes of a line go in one write; a longer line, which no reader takes, in several.
  unsigned char bytes[2 * codelinesize];
  std::size_t n = 0;
  const auto flush = [&] {
    const bool ok = std::fwrite(bytes, 1, n, f) == n;
    n = 0;
    return ok;
  };
  for (GlyphCode code : codes) {
    if (n == sizeof bytes && !flush()) return false;
    bytes[n++] = static_cast<unsigned char>(code >> 8);
    bytes[n++] = static_cast<unsigned char>(code);
  }
  if (n == sizeof bytes && !flush()) return false;
  bytes[n++] = lineendcode >> 8, bytes[n++] = lineendcode & 0xFF;
  return flush();
}

bool Putend(std::FILE* f) { return std::fputc(endbyte, f) != EOF; }

void Putmessage(const char* text) { std::printf("%s\n", text); }
