#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "display/syserror.h"
#include "printers/printer.h"

FILE* prnstream = nullptr;

namespace {

FILE* standard = nullptr;  // the standard printer stream, once opened or put in place
bool owned = false;        // opened here, so closed here
bool piped = false;        // opened with popen
std::string name;

const char* Printername() {
  // An empty setting counts as unset.
  const char* env = std::getenv("GLYPHPRINT_PRINTER");
  return env && *env ? env : "/dev/usb/lp0";
}

}  // namespace

FILE* Printerstream() {
  if (standard) return standard;
  name = Printername();
  piped = name[0] == '|';
  // A reader that goes away early (a spooler command, a named pipe) must show as a failed
  // write, not kill the run.
  std::signal(SIGPIPE, SIG_IGN);
  if (piped) {
    standard = popen(name.c_str() + 1, "w");
  } else {
    standard = std::fopen(name.c_str(), "wb");
  }
  if (!standard) {
    Syserror(("Cannot open printer " + name).c_str());
    std::exit(1);
  }
  std::setvbuf(standard, nullptr, _IOFBF, 1 << 16);
  owned = true;
  return standard;
}

void Setprinterstream(FILE* stream) {
  Closeprinter();
  standard = stream;
}

int Closeprinter() {
  FILE* f = std::exchange(standard, nullptr);
  if (!f) return 0;
  if (prnstream == f) prnstream = nullptr;
  if (!std::exchange(owned, false)) return std::fflush(f) == 0 && !std::ferror(f) ? 0 : -1;
  bool ok = std::fflush(f) == 0;
  int err = errno;
  // A refused write drops its bytes from the buffer, so the last flush can succeed after
  // output was lost; the stream's error flag remembers it.
  const bool lost = ok && std::ferror(f);
  const int status = piped ? pclose(f) : std::fclose(f);
  if (ok && piped && status > 0) {
    std::fprintf(stderr, "Printer command %s ended with status %d\n", name.c_str() + 1,
                 WIFEXITED(status) ? WEXITSTATUS(status) : status);
    return -1;
  }
  if (ok && status != 0) ok = false, err = errno;
  if (ok && lost) {
    std::fprintf(stderr, "Cannot write to printer %s: part of the output was lost\n", name.c_str());
    return -1;
  }
  if (ok) return 0;
  errno = err;
  Syserror(("Cannot write to printer " + name).c_str());
  return -1;
}
