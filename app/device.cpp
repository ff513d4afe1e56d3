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
  // A short count, never -1: glibc's large-write path takes a cookie's -1 as a byte count
  // and reads past the caller's data. The short count sets the stream's error flag all the same.
  if (done < n) errno = EIO;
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
  return fopencookie(device, "wb", io);
}

bool Closedevice(FILE* stream) {
  if (!stream) return false;
  const bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
  return std::fclose(stream) == 0 && ok;
}
