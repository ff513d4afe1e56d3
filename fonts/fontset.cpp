#include "fonts/fontset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

std::FILE* Openfontfile(const std::string& path, std::string& error) {
  // Not a FIFO or a device, which would block the open or the reads and might never end.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  std::FILE* f = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "rb") : nullptr;
  if (!f) {
    error = path + ": cannot open the font: " +
            (fd >= 0 && errno != ENOMEM ? std::string("not a regular file") : std::strerror(errno));
    if (fd >= 0) close(fd);
  }
  return f;
}

bool Loadset(const std::string& dir, FontSet& set, std::string& error) {
  set = FontSet{};
  for (int k = 0; k < setsize; ++k) {
    const std::string path = (std::filesystem::path(dir) / Fontfile(k)).string();
    std::FILE* file = Openfontfile(path, error);
    bool failed = false;
    Font* f = file ? Readfont(file, path.c_str(), failed) : nullptr;
    if (file) std::fclose(file);
    // A damaged file loads with blank glyphs (Readfont has said why): not a set to print with.
    if (!f || failed) {
      if (file) error = path + (f ? ": a damaged font file" : ": not a font file");
      Freefont(f);
      Freeset(set);
      return false;
    }
    Fontat(set, k) = f;
  }
  return true;
}

void Freeset(FontSet& set) {
  for (int k = 0; k < setsize; ++k) Freefont(Fontat(set, k));
  set = FontSet{};
}
