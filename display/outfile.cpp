#include "display/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The file a name ends at, links followed; the name itself when it does not exist yet.
std::string Resolve(const std::string& name) {
  char buf[PATH_MAX];
  if (realpath(name.c_str(), buf)) return buf;
  return name;
}

// Closes f and keeps the first error.
bool Close(std::FILE* f, bool ok) {
  const int err = errno;
  const bool closed = std::fclose(f) == 0;
  if (ok && !closed) return false;
  if (!ok) errno = err;
  return ok;
}

}  // namespace

bool Openout(Outfile& out, const std::string& name) {
  out = Outfile{name, name, {}, nullptr};
  if (name == "-") {
    out.f = stdout;
    return true;
  }
  struct stat st;
  const bool exists = stat(name.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    out.f = std::fopen(name.c_str(), "wb");
    return out.f != nullptr;
  }
  out.target = Resolve(name);
  std::string temp = out.target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0 || !(out.f = fdopen(fd, "wb"))) {
    const int err = errno;
    close(fd);
    unlink(temp.c_str());
    errno = err;
    return false;
  }
  out.temp = temp;
  return true;
}

bool Closeout(Outfile& out) {
  std::FILE* f = out.f;
  out.f = nullptr;
  if (!f) return false;
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  if (f == stdout) return ok;
  if (out.temp.empty()) return Close(f, ok);
  // The bytes must be on disk before the rename makes them the file.
  ok = ok && fsync(fileno(f)) == 0;
  ok = Close(f, ok) && std::rename(out.temp.c_str(), out.target.c_str()) == 0;
  if (!ok) {
    const int err = errno;
    unlink(out.temp.c_str());
    errno = err;
  }
  out.temp.clear();
  return ok;
}

void Dropout(Outfile& out) {
  if (out.f && out.f != stdout) std::fclose(out.f);
  out.f = nullptr;
  if (!out.temp.empty()) unlink(out.temp.c_str());
  out.temp.clear();
}

bool Samefile(const std::string& out, std::FILE* in) {
  struct stat o, i;
  const bool found = out == "-" ? fstat(STDOUT_FILENO, &o) == 0 : stat(out.c_str(), &o) == 0;
  // Devices and pipes are written in place and read as they come: /dev/null may be both.
  return found && S_ISREG(o.st_mode) && fstat(fileno(in), &i) == 0 && o.st_dev == i.st_dev &&
         o.st_ino == i.st_ino;
}
