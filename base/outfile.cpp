#include "base/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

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

// Gives out's stream its buffer; the stream is written from then on.
void Buffer(Outfile& out) {
  out.buffer.reset(new (std::nothrow) char[outbuffer]);
  if (out.buffer) std::setvbuf(out.f, out.buffer.get(), _IOFBF, outbuffer);
}

// Closes out's stream and keeps the first error; its buffer goes with it.
bool Closestream(Outfile& out, bool ok) {
  ok = Close(out.f, ok);
  out.f = nullptr;
  out.buffer.reset();
  return ok;
}

// Whether a file stands at the name, links followed.
bool Taken(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

std::string Directory(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
}

// An unnamed file in target's directory, or -1 where the file system has none to give.
int Unnamed(const std::string& target) {
#ifdef O_TMPFILE
  return open(Directory(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
  return -1;
#endif
}

// Gives the unnamed temporary of out its name: the target's when no file has it (then out.temp
// is empty and nothing is left to rename), else a name beside it of the mkstemp kind, tried
// afresh while another file has it, to be renamed over the target at once.
bool Linkname(Outfile& out) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fileno(out.f));
  if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, out.target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    out.temp.clear();
    out.unnamed = false;
    return true;
  }
  if (errno != EEXIST) return false;
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned seed = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(reinterpret_cast<uintptr_t>(&out));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = out.target + ".";
    for (int i = 0; i < 6; ++i) name += letters[((seed = seed * 1103515245u + 12345u) >> 16) % 62];
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      out.temp = name;
      out.unnamed = false;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

bool Openstandard(Outfile& out) {
  out = Outfile{"-", "-", {}, false, nullptr, nullptr};
  const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return false;
  if (!(out.f = fdopen(fd, "wb"))) {
    const int err = errno;
    close(fd);
    errno = err;
    return false;
  }
  Buffer(out);
  return true;
}

bool Openout(Outfile& out, const std::string& name) {
  out = Outfile{name, name, {}, false, nullptr, nullptr};
  if (name == "-") {
    out.f = stdout;
    return true;
  }
  struct stat st;
  const bool exists = stat(name.c_str(), &st) == 0;
  // A name the kernel will not resolve for this user (another user's link in a sticky
  // directory such as /tmp, under fs.protected_symlinks) is refused with its error: resolving
  // the link by hand and renaming over what it names would go round that.
  if (!exists && errno != ENOENT) return false;
  if (exists && !S_ISREG(st.st_mode)) {
    out.f = std::fopen(name.c_str(), "wb");
    if (out.f) Buffer(out);
    return out.f != nullptr;
  }
  // Nor is a file replaced that this user could not open for writing by that name: the
  // rename asks only for the directory's write permission.
  if (exists) {
    const int probe = open(name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return false;
    close(probe);
  }
  out.target = Resolve(name);
  std::string temp = out.target + ".XXXXXX";
  int fd = Unnamed(out.target);
  const bool unnamed = fd >= 0;
  if (!unnamed) fd = mkstemp(temp.data());
  if (fd < 0) return false;
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
    // The owner and group stay as well, as far as this user may give them (root may; another
    // keeps the group where it belongs to it), so that root's run does not take a user's file.
    if (fchown(fd, st.st_uid, st.st_gid) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0 || !(out.f = fdopen(fd, "wb"))) {
    const int err = errno;
    close(fd);
    if (!unnamed) unlink(temp.c_str());
    errno = err;
    return false;
  }
  out.temp = temp;
  out.unnamed = unnamed;
  Buffer(out);
  return true;
}

bool Closeout(Outfile& out) {
  std::FILE* f = out.f;
  if (!f) return false;
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  if (f == stdout) {
    out.f = nullptr;
    return ok;
  }
  if (out.temp.empty()) return Closestream(out, ok);
  // The bytes of a file that replaces one must be on disk before the rename makes them the
  // file; whether one is replaced is asked now, as another program may have made it meanwhile.
  if (ok && Taken(out.target)) ok = fsync(fileno(f)) == 0;
  // Named only now that every byte is written; until then a crash leaves no file.
  if (ok && out.unnamed) ok = std::fflush(f) == 0 && Linkname(out);
  const bool named = !out.unnamed;
  if (ok && !out.temp.empty()) ok = std::rename(out.temp.c_str(), out.target.c_str()) == 0;
  if (!ok && named && !out.temp.empty()) {
    const int err = errno;
    unlink(out.temp.c_str());
    errno = err;
  }
  ok = Closestream(out, ok);
  out.temp.clear();
  out.unnamed = false;
  return ok;
}

void Dropout(Outfile& out) {
  if (out.f && out.f != stdout) std::fclose(out.f);
  out.f = nullptr;
  out.buffer.reset();
  if (!out.temp.empty() && !out.unnamed) unlink(out.temp.c_str());
  out.temp.clear();
  out.unnamed = false;
}

namespace {

// Whether out is a regular file, with its identity in o. Devices and pipes are written in
// place and read as they come: /dev/null may be both an input and the output.
bool Regularout(const char* out, struct stat& o) {
  const bool found = std::strcmp(out, "-") == 0 ? fstat(STDOUT_FILENO, &o) == 0 : stat(out, &o) == 0;
  return found && S_ISREG(o.st_mode);
}

bool Same(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool Samefile(const std::string& out, std::FILE* in) {
  struct stat o, i;
  return Regularout(out.c_str(), o) && fstat(fileno(in), &i) == 0 && Same(o, i);
}

bool Samefile(const char* out, const char* in) {
  struct stat o, i;
  return Regularout(out, o) && stat(in, &i) == 0 && Same(o, i);
}

bool Consoletoerr() {
  std::fflush(stdout);
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return false;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return true;
}

int Keepstdout() {
  std::fflush(stdout);
  const int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (kept < 0) return -1;
  if (!Consoletoerr()) {
    const int err = errno;
    close(kept);
    errno = err;
    return -1;
  }
  return kept;
}
