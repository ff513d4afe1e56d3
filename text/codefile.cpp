#include "text/codefile.h"

#include <cerrno>

#include "text/wrapping.h"

Codes Readcodes(std::FILE* f, std::vector<GlyphCode>& codes) {
  codes.clear();
  for (;;) {
    const int high = getc_unlocked(f);
    const int low = high == EOF ? EOF : getc_unlocked(f);
    if (low == EOF) {
      if (std::ferror(f)) return Codes::failed;
      return codes.empty() ? Codes::end : Codes::cut;
    }
    const auto code = static_cast<GlyphCode>(high << 8 | low);
    if (code == lineendcode) return Codes::line;
    codes.push_back(code);
    if (codes.size() > static_cast<std::size_t>(maxcodes)) return Codes::toolong;
    if (code == reservedcode) return Codes::reserved;
  }
}

bool Putcodes(std::FILE* f, const std::vector<GlyphCode>& codes) {
  if (codes.size() > static_cast<std::size_t>(maxcodes)) {
    errno = EOVERFLOW;
    return false;
  }
  unsigned char bytes[2 * maxcodes + 2];
  std::size_t n = 0;
  for (GlyphCode code : codes) {
    bytes[n++] = static_cast<unsigned char>(code >> 8);
    bytes[n++] = static_cast<unsigned char>(code);
  }
  bytes[n++] = lineendcode >> 8, bytes[n++] = lineendcode & 0xFF;
  return std::fwrite(bytes, 1, n, f) == n;
}

bool Putend(std::FILE* f) { return std::fputc(0x1A, f) != EOF; }
