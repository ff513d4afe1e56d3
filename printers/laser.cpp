#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "display/syserror.h"
#include "printers/printer.h"
#include "printers/printmap.h"

namespace {

constexpr int rowbuffer = 128;

bool Send(FILE* out, const void* bytes, size_t n) { return std::fwrite(bytes, 1, n, out) == n; }

// Byte i of the row buffer; 0 for a position outside it.
unsigned At(const uint8_t* buf, long i) { return i >= 0 && i < rowbuffer ? buf[i] : 0; }

// ESC * b, the decimal digits of count (none for 0), W.
size_t Rowcommand(int count, char* cmd) {
  char digits[8];
  int n = 0;
  for (; count > 0; count /= 10) digits[n++] = static_cast<char>('0' + count % 10);
  size_t len = 0;
  cmd[len++] = 0x1B, cmd[len++] = '*', cmd[len++] = 'b';
  while (n > 0) cmd[len++] = digits[--n];
  cmd[len++] = 'W';
  return len;
}

void Shortrow(const uint8_t* buf, size_t len) {
  const int err = errno;
  const long n = static_cast<long>(len);
  std::printf("len written = %u\n", static_cast<unsigned>(len));
  std::printf("buf[len-1] = %u\n", At(buf, n - 1));
  std::printf("buf[len] = %u\n", At(buf, n));
  std::printf("buf[len+1] = %u\n", At(buf, n + 1));
  errno = err;
  Syserror("printer error 5\n");
}

}  // namespace

int16_t Printlaser(const Bitmap& line, Rect rect) { return Printlaser(prnstream, line, rect); }

int16_t Printlaser(FILE* out, const Bitmap& line, Rect rect) {
  const int bytes = Padded(rect.w) / 8;
  // Rows wider than the row buffer are refused before anything is sent.
  if (bytes > rowbuffer) {
    std::fputs("line too wide for printer\n", stderr);
    return -1;
  }
  if (!Send(out, "\x1B*t75R", 6)) return Syserror("printer error 1\n"), -1;
  if (!Send(out, "\x1B&a0C", 5)) return Syserror("printer error 2\n"), -1;
  if (!Send(out, "\x1B*r1A", 5)) return Syserror("printer error 3\n"), -1;

  Bitmap map;
  if (!Newprintmap(line, rect, rect.h, map)) {
    // Nothing to send from; end the raster graphics already started.
    std::fputs("insufficient memory for bit map in printer routine\n", stderr);
    Send(out, "\x1B*rB", 4);
    return -1;
  }
  char cmd[16];
  const size_t cmdlen = Rowcommand(bytes, cmd);
  uint8_t buf[rowbuffer];
  int16_t result = 0;
  for (int i = 0; i < rect.h; ++i) {
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf, map.bits + i * bytes, bytes);
    if (!Send(out, cmd, cmdlen)) {
      Syserror("printer error 4\n");
      result = -1;
      break;
    }
    const size_t len = std::fwrite(buf, 1, bytes, out);
    if (len < static_cast<size_t>(bytes)) {
      Shortrow(buf, len);
      result = -1;
      break;
    }
  }
  if (result == 0 && !Send(out, "\x1B*rB", 4)) {
    Syserror("printer error\n");
    result = -1;
  }
  Freeprintmap(map);
  return result;
}
