#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/syserror.h"
#include "printers/linebytes.h"
#include "printers/printer.h"
#include "printers/printmap.h"

namespace {

// The row buffer's size at a resolution the printer takes (printers/kinds.h), 0 at any other.
int Rowbytes(int16_t dpi) {
  const Printerkind* kind = Rasterat(dpi);
  return kind ? kind->maxcolumns / 8 : 0;
}

// The largest row buffer of all.
constexpr int Maxbuffer() {
  int most = 0;
  for (const Printerkind& k : printerkinds)
    if (k.backend == Backend::raster && k.maxcolumns / 8 > most) most = k.maxcolumns / 8;
  return most;
}
constexpr int maxbuffer = Maxbuffer();

bool Send(FILE* out, const void* bytes, size_t n) { return std::fwrite(bytes, 1, n, out) == n; }

// Byte i of the row buffer; 0 for a position outside it.
unsigned At(const uint8_t* buf, long size, long i) { return i >= 0 && i < size ? buf[i] : 0; }

// ESC, the two letters, the decimal digits of count (none for 0), the final letter.
size_t Command(const char* letters, int count, char final, char* cmd) {
  char digits[8];
  int n = 0;
  for (; count > 0; count /= 10) digits[n++] = static_cast<char>('0' + count % 10);
  size_t len = 0;
  cmd[len++] = 0x1B, cmd[len++] = letters[0], cmd[len++] = letters[1];
  while (n > 0) cmd[len++] = digits[--n];
  cmd[len++] = final;
  return len;
}

// The diagnostic lines of a row whose data the printer cut after len bytes: row holds the
// row's bytes, the row buffer of size bytes has zeros after them.
void Shortrow(const uint8_t* row, int bytes, long size, size_t len) {
  const int err = errno;
  uint8_t buf[maxbuffer] = {};
  std::memcpy(buf, row, bytes);
  const long n = static_cast<long>(len);
  std::printf("len written = %u\n", static_cast<unsigned>(len));
  std::printf("buf[len-1] = %u\n", At(buf, size, n - 1));
  std::printf("buf[len] = %u\n", At(buf, size, n));
  std::printf("buf[len+1] = %u\n", At(buf, size, n + 1));
  errno = err;
  Syserror("printer error 5\n");
}

constexpr char endcommand[] = "\x1B*rB";

// The three start commands, the first at dpi.
void Startline(Linebytes& l, int16_t dpi, long buffer) {
  char cmd[16];
  l.reslen = Command("*t", dpi, 'R', cmd);
  l.start = l.reslen + 10;
  l.buffer = buffer;
  l.bytes.assign(cmd, cmd + l.reslen);
  for (const char* c : {"\x1B&a0C", "\x1B*r1A"}) l.bytes.insert(l.bytes.end(), c, c + 5);
}

// The rows and the end command after the start commands: height rows of rowbytes bytes from
// rows, stride bytes apart, each cut to its first kept pixels (the bits past them clear).
void Addrows(Linebytes& l, const uint8_t* rows, long stride, int height, int rowbytes, int kept) {
  char cmd[16] = {};
  l.cmdlen = Command("*b", rowbytes, 'W', cmd);
  l.unit = rowbytes, l.units = height;
  l.bytes.resize(l.start + height * (l.cmdlen + rowbytes) + 4);
  const int pixels = std::min(kept, 8 * rowbytes), bytes = (pixels + 7) / 8;
  const int zeros = rowbytes - bytes;
  // A row of 8 bytes or more takes its command as one 8-byte store, whose bytes past the
  // command the row's own bytes then replace.
  const bool wide = l.cmdlen + rowbytes >= 8;
  uint8_t* p = l.bytes.data() + l.start;
  for (int i = 0; i < height; ++i, rows += stride) {
    if (wide)
      std::memcpy(p, cmd, 8);
    else
      std::memcpy(p, cmd, l.cmdlen);
    p += l.cmdlen;
    Copypixels(p, rows, pixels);
    p += bytes;
    if (zeros) p = std::fill_n(p, zeros, uint8_t{0});
  }
  std::copy_n(endcommand, 4, p);
}

// Reports a cut start command from the count the printer took. False when one was cut.
bool Startsent(const Linebytes& l, size_t taken) {
  if (taken >= l.start) return true;
  Syserror(taken < l.reslen       ? "printer error 1\n"
           : taken < l.reslen + 5 ? "printer error 2\n"
                                  : "printer error 3\n");
  return false;
}

// The line whose bitmap could not be obtained: the start commands, the report, the end.
int16_t Sendfault(FILE* out, const Linebytes& l) {
  if (l.start > 0 && !Startsent(l, std::fwrite(l.bytes.data(), 1, l.start, out))) return -1;
  std::fputs(l.fault.c_str(), stderr);
  // Nothing to send from; end the raster graphics once started.
  if (l.start > 0) Send(out, endcommand, 4);
  return -1;
}

}  // namespace

void Buildlaser(Linebytes& l, const Bitmap& line, Rect rect, int16_t dpi) {
  Resetline(l, Backend::raster);
  const int size = Rowbytes(dpi);
  const int bytes = Padded(rect.w) / 8;
  // An unknown resolution and rows wider than the row buffer are refused before anything is
  // sent.
  if (size == 0) {
    l.fault = "raster resolution " + std::to_string(dpi) + " dpi not supported\n";
    return;
  }
  if (bytes > size) {
    l.fault = "line too wide for printer\n";
    return;
  }
  Startline(l, dpi, size);
  if (Rowsinline(line, rect)) {
    const long stride = Stride(line.width);
    Addrows(l, line.bits + rect.y * stride + rect.x / 8, stride, rect.h, bytes, rect.w);
    return;
  }
  Bitmap map;
  if (!Newprintmap(line, rect, rect.h, map)) {
    l.fault = "insufficient memory for bit map in printer routine\n";
    return;
  }
  Addrows(l, map.bits, bytes, map.height, bytes, 8 * bytes);
  Freeprintmap(map);
}

int16_t Sendlaser(FILE* out, const Linebytes& l) {
  if (!l.fault.empty()) return Sendfault(out, l);
  const size_t taken = std::fwrite(l.bytes.data(), 1, l.bytes.size(), out);
  if (taken == l.bytes.size()) return 0;
  if (!Startsent(l, taken)) return -1;
  const size_t row = l.cmdlen + l.unit, r = (taken - l.start) / row;
  if (r >= static_cast<size_t>(l.units)) {
    Syserror("printer error\n");
  } else if (const size_t at = (taken - l.start) % row; at < l.cmdlen) {
    Syserror("printer error 4\n");
  } else {
    const uint8_t* data = l.bytes.data() + l.start + r * row + l.cmdlen;
    Shortrow(data, l.unit, l.buffer, at - l.cmdlen);
  }
  return -1;
}

int16_t Printlaser(FILE* out, const Bitmap& line, Rect rect, int16_t dpi) {
  Linebytes l;
  Buildlaser(l, line, rect, dpi);
  return Sendlaser(out, l);
}

namespace {

// A packed row's bytes: room for any row of the largest buffer in either method.
struct Packed {
  uint8_t bytes[maxbuffer * 2 + 64];
  size_t size = 0;
};

// Decimal digits of n at p; none for 0 when bare. Returns the end.
char* Digits(char* p, size_t n, bool bare) {
  char d[24];
  int k = 0;
  for (; n > 0; n /= 10) d[k++] = static_cast<char>('0' + n % 10);
  if (k == 0 && !bare) d[k++] = '0';
  while (k > 0) *p++ = d[--k];
  return p;
}

// "ESC * b" with n and the final letter.
void Rastercommand(std::vector<uint8_t>& out, size_t n, char final) {
  char cmd[32] = "\x1B*b";
  char* end = Digits(cmd + 3, n, false);
  *end++ = final;
  out.insert(out.end(), cmd, end);
}

// The length of the run of equal bytes at i, at most 128: 8 bytes at a time.
int Runat(const uint8_t* row, int n, int i) {
  const int most = std::min(n - i, 128);
  const uint64_t same = 0x0101010101010101u * row[i];
  int run = 1;
  for (uint64_t w; run + 8 <= most; run += 8)
    if (std::memcpy(&w, row + i + run, 8), w != same) break;
  while (run < most && row[i + run] == row[i]) ++run;
  return run;
}

// A run that PackBits sends as a repeat: three or more, or a pair at the row's end or before
// a repeat (kept in a literal, a pair costs what it is; split off, a byte more).
bool Repeat(const uint8_t* row, int n, int i, int run) {
  return run >= 3 || (run == 2 && (i + 2 == n || Runat(row, n, i + 2) >= 3));
}

// Method 2, TIFF PackBits: a byte n of 0 to 127 and n + 1 bytes as they are, or one of 129 to
// 255 and one byte repeated 257 - n times. Stops when the packed row grows past limit (it
// cannot win then). False when it stopped.
bool Packbits(const uint8_t* row, int n, Packed& out, size_t limit) {
  uint8_t* o = out.bytes;
  for (int i = 0; i < n;) {
    if (static_cast<size_t>(o - out.bytes) > limit) return false;
    int run = Runat(row, n, i);
    if (Repeat(row, n, i, run)) {
      *o++ = static_cast<uint8_t>(257 - run);
      *o++ = row[i];
      i += run;
      continue;
    }
    const int start = i;
    while (i < n && i - start < 128) {
      if (Repeat(row, n, i, run)) break;
      i += std::min(run, 128 - (i - start));
      if (i < n) run = Runat(row, n, i);
    }
    *o++ = static_cast<uint8_t>(i - start - 1);
    o = std::copy(row + start, row + i, o);
  }
  out.size = static_cast<size_t>(o - out.bytes);
  return out.size <= limit;
}

// The first byte at or after i where row and seed differ, n when none: 8 bytes at a time.
int Differs(const uint8_t* row, const uint8_t* seed, int n, int i) {
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, row + i, 8);
    std::memcpy(&b, seed + i, 8);
    if (a != b) break;
  }
  while (i < n && row[i] == seed[i]) ++i;
  return i;
}

// Method 3, delta row: the bytes that differ from the seed row, 1 to 8 at a time, each group
// after a command byte of its count less one (top 3 bits) and its offset from the end of the
// group before (low 5 bits; 31 and the bytes that follow, while they are 255, for more).
void Deltarow(const uint8_t* row, const uint8_t* seed, int n, Packed& out) {
  uint8_t* o = out.bytes;
  int at = 0;  // where the last group ended
  for (int i = Differs(row, seed, n, 0); i < n; i = Differs(row, seed, n, i)) {
    int end = i;
    while (end < n && row[end] != seed[end]) ++end;
    for (; i < end;) {
      const int count = std::min(8, end - i);
      int offset = i - at;
      *o++ = static_cast<uint8_t>((count - 1) << 5 | std::min(offset, 31));
      if (offset >= 31) {
        for (offset -= 31; offset >= 255; offset -= 255) *o++ = 255;
        *o++ = static_cast<uint8_t>(offset);
      }
      o = std::copy(row + i, row + i + count, o);
      i += count;
      at = i;
    }
  }
  out.size = static_cast<size_t>(o - out.bytes);
}

// The rows of a built line onto the block: each row in the method that costs least with the
// switch to it counted (the switch chained to the row's command), blank rows as Y offsets.
void Packrows(const Linebytes& l, Laserpack& p, std::vector<uint8_t>& out) {
  const int bytes = l.unit;
  // The seed row a delta row changes: the row sent last, blank at the start of raster
  // graphics and after a Y offset.
  if (static_cast<int>(p.seed.size()) != bytes) p.seed.assign(bytes, 0);
  Packed two, three;
  constexpr size_t change = 2;  // # m chained to the row's command
  for (int r = 0; r < l.units; ++r) {
    const uint8_t* row = l.bytes.data() + l.start + static_cast<size_t>(r) * (l.cmdlen + bytes) + l.cmdlen;
    int used = bytes;  // its bytes to the last that holds ink, 8 at a time
    for (uint64_t w; used >= 8; used -= 8)
      if (std::memcpy(&w, row + used - 8, 8), w != 0) break;
    while (used > 0 && row[used - 1] == 0) --used;
    if (used == 0) {
      ++p.blank;
      continue;
    }
    if (p.blank > 0) {
      Rastercommand(out, p.blank, 'Y');
      std::fill(p.seed.begin(), p.seed.end(), uint8_t{0});
      p.blank = 0;
    }
    size_t cost3 = SIZE_MAX;
    if (p.packing == Packing::delta) {
      Deltarow(row, p.seed.data(), bytes, three);
      cost3 = three.size + (p.method == 3 ? 0 : change);
    }
    // PackBits is worth finishing only while it may cost less.
    const size_t switch2 = p.method == 2 ? 0 : change;
    const size_t limit = cost3 == SIZE_MAX ? SIZE_MAX : cost3 - std::min(cost3, switch2);
    const bool two_wins = Packbits(row, used, two, limit) &&
                          (two.size + switch2 < cost3 || (two.size + switch2 == cost3 && p.method != 3));
    const int take = two_wins ? 2 : 3;
    const Packed& data = two_wins ? two : three;
    // ESC * b, the method when it changes, the count (none for 0: the seed row again), W.
    char cmd[32] = "\x1B*b";
    char* end = cmd + 3;
    if (take != p.method) *end++ = static_cast<char>('0' + take), *end++ = 'm';
    end = Digits(end, data.size, true);
    *end++ = 'W';
    out.insert(out.end(), cmd, end);
    out.insert(out.end(), data.bytes, data.bytes + data.size);
    p.method = take;
    std::copy_n(row, bytes, p.seed.begin());
  }
}

}  // namespace

int16_t Packlaser(FILE* out, Laserpack& p, const Bitmap& line, Rect rect) {
  // The block keeps its memory from line to line.
  Linebytes l;
  l.bytes = std::move(p.line);
  Buildlaser(l, line, rect, p.dpi);
  if (!l.fault.empty()) return Sendlaser(out, l);
  std::vector<uint8_t>& packed = p.packed;
  packed.clear();
  if (!p.open) {
    // The start commands, the raster graphics' seed row blank and the method unknown.
    packed.assign(l.bytes.begin(), l.bytes.begin() + static_cast<long>(l.start));
    p.open = true;
    p.method = -1;
    p.blank = 0;
    p.seed.assign(l.unit, 0);
  }
  Packrows(l, p, packed);
  const bool sent = Send(out, packed.data(), packed.size());
  p.line = std::move(l.bytes);
  return sent ? 0 : -1;
}

int16_t Endlaserpack(FILE* out, Laserpack& p) {
  if (!p.open) return 0;
  std::vector<uint8_t> end;
  if (p.blank > 0) Rastercommand(end, p.blank, 'Y');
  end.insert(end.end(), endcommand, endcommand + 4);
  p.open = false;
  return Send(out, end.data(), end.size()) ? 0 : -1;
}

void Buildlaserpacked(Linebytes& l, const Bitmap& line, Rect rect, int16_t dpi, Packing packing) {
  if (packing == Packing::none) return Buildlaser(l, line, rect, dpi);
  Linebytes plain;
  plain.bytes = std::move(l.spare);
  Buildlaser(plain, line, rect, dpi);
  std::vector<uint8_t> packed = std::move(l.bytes);
  if (!plain.fault.empty()) {
    // Sent as Printlaser sends a line it could not build.
    l = std::move(plain);
    l.spare = std::move(packed);
    return;
  }
  packed.assign(plain.bytes.begin(), plain.bytes.begin() + static_cast<long>(plain.start));
  Laserpack p;
  p.dpi = dpi, p.packing = packing, p.open = true;
  Packrows(plain, p, packed);
  if (p.blank > 0) Rastercommand(packed, p.blank, 'Y');
  packed.insert(packed.end(), endcommand, endcommand + 4);
  Resetline(l, Backend::raster);
  l.bytes = std::move(packed);
  l.spare = std::move(plain.bytes);
  l.packed = true;
  l.units = plain.units, l.unit = plain.unit;
}

int16_t Printlaserpacked(FILE* out, const Bitmap& line, Rect rect, int16_t dpi, Packing packing) {
  if (packing == Packing::none) return Printlaser(out, line, rect, dpi);
  Laserpack p;
  p.dpi = dpi, p.packing = packing;
  const int16_t sent = Packlaser(out, p, line, rect);
  return Endlaserpack(out, p) == 0 ? sent : -1;
}
