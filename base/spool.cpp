#include "base/spool.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

std::FILE* Spool(std::FILE* f, const std::string& name, long cap, std::string& error) {
  const auto failed = [&](const char* what) {
    return name + ": " + what + ": " + std::strerror(errno);
  };
  std::FILE* copy = std::tmpfile();
  if (!copy) return error = failed("cannot keep"), nullptr;
  char chunk[1 << 16];
  std::size_t n;
  long total = 0;
  while (error.empty() && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    total += static_cast<long>(n);
    if (total > cap)
      error = name + ": larger than " + std::to_string(cap >> 20) + " MiB";
    else if (std::fwrite(chunk, 1, n, copy) != n)
      error = failed("cannot keep");
  }
  if (error.empty() && std::ferror(f)) error = failed("cannot read");
  if (error.empty() && (std::fflush(copy) != 0 || std::fseek(copy, 0, SEEK_SET) != 0))
    error = failed("cannot keep");
  if (error.empty()) return copy;
  std::fclose(copy);
  return nullptr;
}

std::FILE* Rereadable(std::FILE* f, const std::string& name, long cap, std::string& error) {
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) return f;
  return Spool(f, name, cap, error);
}
