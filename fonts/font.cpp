#include "fonts/font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/syserror.h"
#include "display/modes.h"

namespace {

// The 36-byte header of a font file: the record's fields, little-endian, a pad byte after each
// 8-bit field that a wider field follows, and 32-bit file offsets in place of the table pointers.
// Bytes only, so the layout is the same on every host.
struct Fileheader {
  uint8_t fixed, pad1;
  uint8_t first[2], last[2];
  uint8_t cellwidth, pad7;
  uint8_t rowbytes[2];
  uint8_t bearing, height, ascent, descent, spare, pad15;
  uint8_t offsets[4], widths[4], reserved[4], bits[4], locns[4];
};
static_assert(sizeof(Fileheader) == 36);
static_assert(offsetof(Fileheader, first) == 2 && offsetof(Fileheader, last) == 4);
static_assert(offsetof(Fileheader, cellwidth) == 6 && offsetof(Fileheader, rowbytes) == 8);
static_assert(offsetof(Fileheader, bearing) == 10 && offsetof(Fileheader, spare) == 14);
static_assert(offsetof(Fileheader, offsets) == 16 && offsetof(Fileheader, widths) == 20);
static_assert(offsetof(Fileheader, reserved) == 24 && offsetof(Fileheader, bits) == 28);
static_assert(offsetof(Fileheader, locns) == 32);

// Newfont's tables: codes 0 to 255 and the element past code 255.
constexpr std::size_t newentries = 257;
// Every block is at most this large: block sizes are 16-bit.
constexpr uint32_t maxblock = 0xFFFF;
// A strip is drawn as a bitmap rowbytes * 8 pixels wide, and a bitmap's width is signed 16-bit.
constexpr uint16_t maxrowbytes = 4095;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, static_cast<uint16_t>(v));
  Put16(p + 2, static_cast<uint16_t>(v >> 16));
}

// One zero-filled block of n elements; null only when memory ran out (an empty image still
// gets a block of its own).
template <class T>
T* Alloc(std::size_t n) {
  return static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
}

// Restores the text display, then reports text with the system's text for the last error.
void Report(const char* text) {
  Textmode();
  Syserror(text);
}

// Restores the text display, then writes text as it stands.
void Message(const char* text) {
  Textmode();
  std::fputs(text, stderr);
}

// Newfont's way out: releases what it got and says which block could not be obtained.
Font* Nomemory(Font* partial, const char* text, const char*& failure) {
  Freefont(partial);
  failure = text;
  return nullptr;
}

// Readfont's way out when a block cannot be obtained: releases what it got.
Font* Nomemory(Font* partial, bool& failed) {
  Freefont(partial);
  Message("Readfont: cannot allocate font memory\n");
  failed = true;
  return nullptr;
}

// "Readfont: cannot open font file NAME" and the system's reason; null, for the caller to
// return. The text is built without the heap, which may be what failed.
std::FILE* Cannotopen(const char* name) {
  const int err = errno;
  Textmode();
  std::fprintf(stderr, "Readfont: cannot open font file %s: %s\n", name, std::strerror(err));
  return nullptr;
}

// What the reads of one font file met: the first failed read's error, or the file's end before
// the end of a part it was asked for.
struct Reading {
  std::FILE* f;
  int error = 0;
  bool cut = false;
};

// Reads n bytes at file offset pos into p; what the file does not supply stays as it is.
// Offsets are unsigned 32-bit, so every one of them is a position at or past the start.
void Readat(Reading& r, uint32_t pos, void* p, std::size_t n) {
  if (n == 0) return;
  if (fseeko(r.f, static_cast<off_t>(pos), SEEK_SET) != 0) {
    if (!r.error) r.error = errno;
    return;
  }
  if (std::fread(p, 1, n, r.f) == n) return;
  if (std::ferror(r.f)) {
    if (!r.error) r.error = errno;
    std::clearerr(r.f);
  } else {
    r.cut = true;
  }
}

// The header's fields into the record; false when they are outside the limits. first <= last
// <= 255 bounds the locn table to 512 bytes; only the image can exceed the largest block.
bool Takeheader(const Fileheader& h, Font& font) {
  font.fixed = h.fixed;
  font.first = Get16(h.first);
  font.last = Get16(h.last);
  font.cellwidth = h.cellwidth;
  font.rowbytes = Get16(h.rowbytes);
  font.bearing = h.bearing;
  font.height = h.height;
  font.ascent = h.ascent;
  font.descent = h.descent;
  font.spare = h.spare;
  const uint32_t imagesize = static_cast<uint32_t>(font.height) * font.rowbytes;
  return font.first <= font.last && font.last <= 255 && font.rowbytes <= maxrowbytes &&
         imagesize <= maxblock;
}

// The report of a font that loaded from a damaged file: one line, the read error first.
void Damaged(const Reading& r, const char* name, bool& failed) {
  if (!r.error && !r.cut) return;
  Textmode();
  if (r.error)
    std::fprintf(stderr, "Readfont: cannot read font file %s: %s\n", name, std::strerror(r.error));
  else
    std::fprintf(stderr, "Readfont: font file %s is cut short\n", name);
  failed = true;
}

}  // namespace

std::FILE* Openfont(const char* name) {
  // A FIFO or a device would block in open or read endlessly, so only a regular file is taken,
  // and a directory, which fails at its first read as the damaged file it is; opening without
  // blocking lets the check come before any wait.
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Cannotopen(name);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    errno = err;
    return Cannotopen(name);
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    close(fd);
    Textmode();
    std::fprintf(stderr, "Readfont: font file %s is not a regular file\n", name);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, "rb");
  if (!f) {
    const int err = errno;
    close(fd);
    errno = err;
    return Cannotopen(name);
  }
  return f;
}


Font* Readfont(std::FILE* f, const char* name, bool& failed) {
  Reading r{f};
  Font* font = Alloc<Font>(1);
  if (!font) return Nomemory(font, failed);
  Fileheader h{};
  Readat(r, 0, &h, sizeof h);
  if (!Takeheader(h, *font)) {
    Freefont(font);
    Textmode();
    std::fprintf(stderr, "Readfont: bad font header in %s\n", name);
    return nullptr;
  }
  // Element c - first holds code c; element n, past the last code, stays zero.
  const std::size_t n = font->last - font->first + 1;
  const uint32_t imagesize = static_cast<uint32_t>(font->height) * font->rowbytes;
  if (!(font->offsets = Alloc<uint8_t>(n + 1))) return Nomemory(font, failed);
  if (!(font->widths = Alloc<uint8_t>(n + 1))) return Nomemory(font, failed);
  if (!(font->locns = Alloc<int16_t>(n + 1))) return Nomemory(font, failed);
  if (!(font->bits = Alloc<uint8_t>(imagesize))) return Nomemory(font, failed);

  Readat(r, Get32(h.offsets), font->offsets, n);
  Readat(r, Get32(h.widths), font->widths, n);
  // The locn bytes land in the table's own block and become entries in place: entry i reads
  // only bytes 2i and 2i + 1, which no earlier entry has overwritten.
  auto* raw = reinterpret_cast<uint8_t*>(font->locns);
  Readat(r, Get32(h.locns), raw, 2 * n);
  for (std::size_t i = 0; i < n; ++i) font->locns[i] = static_cast<int16_t>(Get16(raw + 2 * i));
  Readat(r, Get32(h.bits), font->bits, imagesize);
  Damaged(r, name, failed);
  return font;
}

int16_t Writefont(const Font& font, const char* name) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) {
    Report("Writefont: cannot open font file");
    return 0;
  }
  Writefont(font, f);
  std::fclose(f);
  return 1;
}

int16_t Writefont(const Font& font, std::FILE* f) {
  // Codes first to last, from element 0; the tables follow the header in the order offsets,
  // widths, locns, image.
  const uint16_t n = static_cast<uint16_t>(font.last - font.first + 1);
  const uint32_t imagesize = static_cast<uint32_t>(font.height) * font.rowbytes;
  const uint32_t at = sizeof(Fileheader);

  Fileheader h{};
  h.fixed = font.fixed;
  Put16(h.first, font.first);
  Put16(h.last, font.last);
  h.cellwidth = font.cellwidth;
  Put16(h.rowbytes, font.rowbytes);
  h.bearing = font.bearing;
  h.height = font.height;
  h.ascent = font.ascent;
  h.descent = font.descent;
  h.spare = font.spare;
  Put32(h.offsets, at);
  Put32(h.widths, at + n);
  Put32(h.locns, at + 2u * n);
  Put32(h.bits, at + 4u * n);
  bool ok = std::fwrite(&h, 1, sizeof h, f) == sizeof h;
  ok &= std::fwrite(font.offsets, 1, n, f) == n;
  ok &= std::fwrite(font.widths, 1, n, f) == n;
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t le[2];
    Put16(le, static_cast<uint16_t>(font.locns[i]));
    ok &= std::fwrite(le, 1, 2, f) == 2;
  }
  ok &= std::fwrite(font.bits, 1, imagesize, f) == imagesize;
  return ok && std::fflush(f) == 0 ? 1 : 0;
}

Font* Newfont(int16_t cellwidth, int16_t height, int16_t last, const char*& failure) {
  Font* font = Alloc<Font>(1);
  if (!font) return Nomemory(nullptr, "Cannot allocate font record\n", failure);
  font->fixed = 1;
  font->first = 0;
  font->last = static_cast<uint16_t>(last);
  font->cellwidth = static_cast<uint8_t>(cellwidth);
  font->height = static_cast<uint8_t>(height);
  font->ascent = font->height;
  // Rows hold last cells of the stored (low-byte) cell width, rounded up to whole bytes, figured
  // in signed 16-bit arithmetic; the stored height gives the rows.
  const auto product = static_cast<int16_t>(font->cellwidth * last);
  const auto less = static_cast<int16_t>(product - 1);
  font->rowbytes = static_cast<uint16_t>(static_cast<int16_t>(less / 8 + 1));

  font->offsets = Alloc<uint8_t>(newentries);
  if (!font->offsets) return Nomemory(font, "Cannot allocate offset table\n", failure);
  font->widths = Alloc<uint8_t>(newentries);
  if (!font->widths) return Nomemory(font, "Cannot allocate width table\n", failure);
  font->locns = Alloc<int16_t>(newentries);
  if (!font->locns) return Nomemory(font, "Cannot allocate locn table\n", failure);
  // An image larger than the largest block cannot be obtained.
  const uint32_t imagesize = static_cast<uint32_t>(font->height) * font->rowbytes;
  if (imagesize <= maxblock) font->bits = Alloc<uint8_t>(imagesize);
  if (!font->bits) return Nomemory(font, "Cannot allocate bit image\n", failure);

  for (int c = 1; c <= 255; ++c) {
    font->widths[c] = font->cellwidth;
    font->locns[c] = -1;
  }
  return font;
}

void Freefont(Font* font) {
  if (!font) return;
  std::free(font->offsets);
  std::free(font->widths);
  std::free(font->locns);
  std::free(font->bits);
  std::free(font);
}
