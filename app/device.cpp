#include "app/device.h"

#include <cerrno>

namespace {

ssize_t Write(void* cookie, const char* bytes, size_t n) {
  auto* device = static_cast<pappl_device_t*>(cookie);
  size_t done = 0;
  // papplDeviceWrite takes everything or fails; a loop keeps a partial count honest anyway.
  while (done < n) {
    const ssize_t k = papplDeviceWrite(device, bytes + done, n - done);
    if (k <= 0) break;
    done += static_cast<size_t>(k);
  }
  if (done == 0 && n > 0) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(done);
}

int Close(void* cookie) {
  papplDeviceFlush(static_cast<pappl_device_t*>(cookie));
  return 0;
}

}  // namespace

FILE* Opendevice(pappl_device_t* device) {
  cookie_io_functions_t io{};
  io.write = Write;
  io.close = Close;
  FILE* f = fopencookie(device, "wb", io);
  // Unbuffered: the device buffers already, and glibc's buffer handling after a refused write
  // (a printer gone mid-job) overran the buffer on the next large fwrite.
  if (f) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

bool Closedevice(FILE* stream) {
  if (!stream) return false;
  const bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
  return std::fclose(stream) == 0 && ok;
}
