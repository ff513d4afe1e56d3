#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/syserror.h"
#include "display/ega.h"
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
  char cmd[16];
  l.cmdlen = Command("*b", rowbytes, 'W', cmd);
  l.unit = rowbytes, l.units = height;
  l.bytes.resize(l.start + height * (l.cmdlen + rowbytes) + 4);
  const int whole = std::min(kept / 8, rowbytes), part = whole < rowbytes ? kept % 8 : 0;
  uint8_t* p = l.bytes.data() + l.start;
  for (int i = 0; i < height; ++i, rows += stride) {
    p = std::copy_n(cmd, l.cmdlen, p);
    p = std::copy_n(rows, whole, p);
    if (part) *p++ = static_cast<uint8_t>(rows[whole] & (0xFF00 >> part));
    p = std::fill_n(p, rowbytes - whole - (part ? 1 : 0), uint8_t{0});
  }
  std::copy_n(endcommand, 4, p);
}

// Whether rect lies inside line at a whole byte of plain memory, so that its rows can be sent
// from the line as they stand, without a print map.
bool Rowsinline(const Bitmap& line, Rect rect) {
  return rect.x >= 0 && rect.x % 8 == 0 && rect.y >= 0 && rect.w >= 0 && rect.h >= 0 &&
         rect.x + rect.w <= line.width && rect.y + rect.h <= line.height && !Isdisplay(line.bits);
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
