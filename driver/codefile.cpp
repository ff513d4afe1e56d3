#include "driver/codefile.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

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

namespace {

// The status and report of what a line read came to.
int16_t Statusof(Lineread got, const char*& report) {
  switch (got) {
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

// Refused before anything is read: a buffer of fewer than two slots, no stream.
bool Refused(const std::FILE* f, int16_t size, int16_t& status, const char*& report) {
  report = nullptr;
  status = statuserror;
  if (size >= 2 && f == nullptr) report = "File read error";
  return size < 2 || f == nullptr;
}

GlyphCode Codeat(const uint8_t* p) { return static_cast<GlyphCode>(p[0] << 8 | p[1]); }

// Moves the n codes at p into out up to the first line end or reserved code; the number moved.
// Four codes a word at a time: a word holds a code equal to c when the word XOR c (in every 16
// bits) has a 16-bit part that is 0.
size_t Movecodes(const uint8_t* p, GlyphCode* out, size_t n) {
  constexpr uint64_t ones = 0x0001000100010001u, tops = 0x8000800080008000u;
  constexpr bool little = std::endian::native == std::endian::little;
  // The line end's bytes 0x80 0x0A as the machine reads them in 16 bits.
  constexpr uint64_t lineend = (little ? 0x0A80u : 0x800Au) * ones;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t w;
    std::memcpy(&w, p + 2 * i, 8);
    const uint64_t a = w ^ lineend, b = ~w;  // b: 0 where a code is 0xFFFF
    if ((((a - ones) & ~a) | ((b - ones) & ~b)) & tops) break;
    if constexpr (little) w = (w >> 8 & 0x00FF00FF00FF00FFu) | (w & 0x00FF00FF00FF00FFu) << 8;
    std::memcpy(out + i, &w, 8);
  }
  for (; i < n; ++i) {
    const GlyphCode c = Codeat(p + 2 * i);
    if (c == lineendcode || c == reservedcode) break;
    out[i] = c;
  }
  return i;
}

// More bytes in the block after the one byte a code may have left.
void Refill(Codereader& r) {
  const size_t left = r.end - r.at;
  std::memmove(r.block.get(), r.block.get() + r.at, left);
  r.at = 0;
  const size_t want = r.blocksize - left;
  const size_t got = std::fread(r.block.get() + left, 1, want, r.f);
  r.end = left + got;
  // fread stops short only at the end or on a failure.
  r.over = got < want;
}

}  // namespace

Codereader Readerof(std::FILE* f, size_t blocksize) {
  Codereader r;
  r.f = f;
  struct stat st;
  const int fd = f ? fileno(f) : -1;
  if (blocksize >= 2 && fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    r.block.reset(new (std::nothrow) uint8_t[blocksize]);
    r.blocksize = blocksize;
  }
  return r;
}

Lineread Readcodes(Codereader& r, GlyphCode* buffer, int size, int& count) {
  if (!r.block) return Readcodes(r.f, buffer, size, count);
  // As Readcodes: a line end is looked for before a code is kept, a line too long once
  // size - 1 codes are kept, the reserved code once it is kept.
  const size_t most = static_cast<size_t>(size) - 1;
  count = 0;
  for (;;) {
    const uint8_t* p = r.block.get() + r.at;
    const size_t n = std::min((r.end - r.at) / 2, most - count);
    const size_t k = Movecodes(p, buffer + count, n);
    count += static_cast<int>(k);
    r.at += 2 * k;
    if (k < n) {
      const GlyphCode c = Codeat(p + 2 * k);
      r.at += 2;
      if (c == lineendcode) {
        buffer[count] = 0;
        return Lineread::line;
      }
      buffer[count++] = c;
      buffer[count] = 0;
      return static_cast<size_t>(count) == most ? Lineread::toolong : Lineread::reserved;
    }
    if (static_cast<size_t>(count) == most) {
      buffer[count] = 0;
      return Lineread::toolong;
    }
    if (r.over) {
      buffer[count] = 0;
      if (std::ferror(r.f)) return Lineread::failed;
      return count == 0 ? Lineread::end : Lineread::cut;
    }
    Refill(r);
  }
}

int16_t Readline(std::FILE* f, GlyphCode* buffer, int16_t size, const char*& report) {
  int16_t status;
  if (Refused(f, size, status, report)) return status;
  int count = 0;
  return Statusof(Readcodes(f, buffer, size, count), report);
}

int16_t Readline(Codereader& r, GlyphCode* buffer, int16_t size, const char*& report) {
  int16_t status;
  if (Refused(r.f, size, status, report)) return status;
  int count = 0;
  return Statusof(Readcodes(r, buffer, size, count), report);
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
