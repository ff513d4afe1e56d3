#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "display/syserror.h"
#include "printers/printer.h"
#include "printers/printmap.h"

namespace {

// The row buffer at 75 dpi; finer resolutions scale it.
constexpr int rowbuffer = 128;
constexpr int maxbuffer = rowbuffer * 4;

// The row buffer's size for a resolution the printer takes, 0 for any other.
int Rowbytes(int16_t dpi) {
  return dpi == 75 || dpi == 150 || dpi == 300 ? rowbuffer * dpi / 75 : 0;
}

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

void Shortrow(const uint8_t* buf, long size, size_t len) {
  const int err = errno;
  const long n = static_cast<long>(len);
  std::printf("len written = %u\n", static_cast<unsigned>(len));
  std::printf("buf[len-1] = %u\n", At(buf, size, n - 1));
  std::printf("buf[len] = %u\n", At(buf, size, n));
  std::printf("buf[len+1] = %u\n", At(buf, size, n + 1));
  errno = err;
  Syserror("printer error 5\n");
}

}  // namespace

int16_t Printlaser(const Bitmap& line, Rect rect, int16_t dpi) {
  return Printlaser(prnstream, line, rect, dpi);
}

int16_t Printlaser(FILE* out, const Bitmap& line, Rect rect, int16_t dpi) {
  const int size = Rowbytes(dpi);
  if (size == 0) {
    std::fprintf(stderr, "raster resolution %d dpi not supported\n", dpi);
    return -1;
  }
  const int bytes = Padded(rect.w) / 8;
  // Rows wider than the row buffer are refused before anything is sent.
  if (bytes > size) {
    std::fputs("line too wide for printer\n", stderr);
    return -1;
  }
  char cmd[16];
  const size_t reslen = Command("*t", dpi, 'R', cmd);
  if (!Send(out, cmd, reslen)) return Syserror("printer error 1\n"), -1;
  if (!Send(out, "\x1B&a0C", 5)) return Syserror("printer error 2\n"), -1;
  if (!Send(out, "\x1B*r1A", 5)) return Syserror("printer error 3\n"), -1;

  Bitmap map;
  if (!Newprintmap(line, rect, rect.h, map)) {
    // Nothing to send from; end the raster graphics already started.
    std::fputs("insufficient memory for bit map in printer routine\n", stderr);
    Send(out, "\x1B*rB", 4);
    return -1;
  }
  const size_t cmdlen = Command("*b", bytes, 'W', cmd);
  uint8_t buf[maxbuffer];
  int16_t result = 0;
  for (int i = 0; i < rect.h; ++i) {
    std::memset(buf, 0, size);
    std::memcpy(buf, map.bits + i * bytes, bytes);
    if (!Send(out, cmd, cmdlen)) {
      Syserror("printer error 4\n");
      result = -1;
      break;
    }
    const size_t len = std::fwrite(buf, 1, bytes, out);
    if (len < static_cast<size_t>(bytes)) {
      Shortrow(buf, size, len);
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
