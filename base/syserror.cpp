#include "base/syserror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void Syserror(const char* text) {
  const int e = errno;
  std::fprintf(stderr, "%s: %s\n", text, std::strerror(e));
}
