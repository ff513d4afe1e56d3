#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "printers/device.h"

#include "base/outfile.h"

extern char** environ;

namespace {

// The standard printer stream and what it was opened on. One for the whole run, so its buffer
// is static: a 256 KiB buffer given to setvbuf (without one glibc keeps its own 4 KiB). Writes
// of 256 KiB took about a tenth less of a job's time than 64 KiB ones into a file; 1 MiB, more
// than a processor's second-level cache here, took more.
struct Printer {
  FILE* stream = nullptr;  // once opened or put in place
  bool owned = false;      // opened here, so closed here
  pid_t command = 0;       // the printer command's shell, for a '|' printer
  int console = -1;        // standard output as it was, for the '-' printer
  alignas(64) char buffer[1 << 18];
};
Printer printer;

// Says why the printer cannot be opened; null, for the caller to return.
FILE* Cannotopen(const char* name, int err = errno) {
  std::fprintf(stderr, "Cannot open printer %s: %s\n", name, std::strerror(err));
  return nullptr;
}

// The command's shell reads the stream on its standard input. It gets SIGPIPE and SIGXFSZ back
// at their defaults, which this program ignores, so that the command's own pipelines and
// writes end as usual.
FILE* Spawn(const char* name) {
  const char* command = name + 1;
  if (command[strspn(command, " \t")] == '\0') {
    std::fprintf(stderr, "Cannot open printer %s: no command after '|'\n", name);
    return nullptr;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return Cannotopen(name);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  sigset_t reset;
  sigemptyset(&reset);
  sigaddset(&reset, SIGPIPE);
  sigaddset(&reset, SIGXFSZ);
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  posix_spawnattr_init(&attr);
  posix_spawnattr_setsigdefault(&attr, &reset);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command),
                  nullptr};
  const int err = posix_spawn(&printer.command, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(ends[0]);
  if (err != 0) {
    close(ends[1]);
    return Cannotopen(name, err);
  }
  FILE* f = fdopen(ends[1], "wb");
  if (!f) {
    // The command sees the end of its input at once; it is waited for, not left behind.
    const int fail = errno;
    close(ends[1]);
    while (waitpid(std::exchange(printer.command, 0), nullptr, 0) < 0 && errno == EINTR) {
    }
    return Cannotopen(name, fail);
  }
  return f;
}

// A file or device, held under an exclusive lock for the whole run so that two runs never mix
// their streams; a second run waits for the first. A regular file is emptied only once the
// lock is held, so the waiting run does not destroy the stream being written. The memory
// devices (/dev/null, /dev/full, ...) keep nothing and are the machine's, not a printer: runs
// share them without waiting.
FILE* Openfile(const char* name) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return Cannotopen(name);
  const auto fail = [&] {
    const int err = errno;
    close(fd);
    return Cannotopen(name, err);
  };
  struct stat st;
  if (fstat(fd, &st) != 0) return fail();
  const bool memory = S_ISCHR(st.st_mode) && major(st.st_rdev) == 1;
  if (!memory && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    std::printf("Waiting for printer %s...\n", name);
    std::fflush(stdout);
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  // Truncating a file that is already empty (looked at again now that it is ours) would only
  // make ext4 start writing the whole job back to disk at close.
  if (S_ISREG(st.st_mode) && (fstat(fd, &st) != 0 || (st.st_size > 0 && ftruncate(fd, 0) != 0)))
    return fail();
  FILE* f = fdopen(fd, "wb");
  return f ? f : fail();
}

}  // namespace

const char* Printername() {
  // An empty setting counts as unset.
  const char* env = std::getenv("GLYPHPRINT_PRINTER");
  return env && *env ? env : "/dev/usb/lp0";
}

void Redirectconsole() {
  // Without standard output the printer's open reports it.
  if (std::strcmp(Printername(), "-") == 0 && printer.console < 0) printer.console = Keepstdout();
}

FILE* Openprinter() {
  if (printer.stream) return printer.stream;
  const char* name = Printername();
  // A reader that goes away early (a spooler command, a named pipe) must show as a failed
  // write, not kill the run.
  std::signal(SIGPIPE, SIG_IGN);
  FILE* f;
  if (name[0] == '|') {
    f = Spawn(name);
  } else if (std::strcmp(name, "-") == 0) {
    if (printer.console < 0) return Cannotopen(name, EBADF);
    f = fdopen(printer.console, "wb");
    if (!f) return Cannotopen(name);
    printer.console = -1;
  } else {
    f = Openfile(name);
  }
  if (!f) return nullptr;
  std::setvbuf(f, printer.buffer, _IOFBF, sizeof printer.buffer);
  printer.stream = f;
  printer.owned = true;
  return f;
}

void Setprinterstream(FILE* stream) {
  Closeprinter();
  printer.stream = stream;
}

namespace {

// Waits for the printer command: 0 when it ended well, else -1, after saying how it failed
// when say is set.
int Waitcommand(const char* name, bool say) {
  int status = 0;
  while (waitpid(std::exchange(printer.command, 0), &status, 0) < 0 && errno == EINTR) {
  }
  const bool good = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (good || !say) return good ? 0 : -1;
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "Printer command %s killed by signal %d\n", name + 1, WTERMSIG(status));
    return -1;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "Printer command %s ended with status %d\n", name + 1,
                 WEXITSTATUS(status));
    return -1;
  }
  return 0;
}

}  // namespace

int Closeprinter() {
  FILE* f = std::exchange(printer.stream, nullptr);
  if (!f) return 0;
  if (!std::exchange(printer.owned, false)) return std::fflush(f) == 0 && !std::ferror(f) ? 0 : -1;
  const char* name = Printername();
  bool ok = std::fflush(f) == 0;
  int err = errno;
  // A refused write drops its bytes from the buffer, so the last flush can succeed after
  // output was lost; the stream's error flag remembers it.
  const bool lost = ok && std::ferror(f);
  if (std::fclose(f) != 0 && ok) ok = false, err = errno;
  const int command = printer.command ? Waitcommand(name, ok) : 0;
  if (ok && command != 0) return -1;
  if (ok && lost) {
    std::fprintf(stderr, "Cannot write to printer %s: part of the output was lost\n", name);
    return -1;
  }
  if (ok) return 0;
  std::fprintf(stderr, "Cannot write to printer %s: %s\n", name, std::strerror(err));
  return -1;
}
