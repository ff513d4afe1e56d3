#include "text/samefile.h"

#include <sys/stat.h>
#include <unistd.h>

bool Samefile(const std::string& out, std::FILE* in) {
  struct stat o, i;
  const bool found = out == "-" ? fstat(STDOUT_FILENO, &o) == 0 : stat(out.c_str(), &o) == 0;
  // Devices and pipes are written in place and read as they come: /dev/null may be both.
  return found && S_ISREG(o.st_mode) && fstat(fileno(in), &i) == 0 && o.st_dev == i.st_dev &&
         o.st_ino == i.st_ino;
}
