#include "text/fontset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

std::string Fontfile(int k) {
  if (k == 0) return "qlmpyin.fnt";
  if (k == 1) return "qlmpunc.fnt";
  return "qlm" + std::to_string(k - 1) + ".fnt";
}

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
    (k == 0 ? set.pinyin : set.table[k - 1]) = f;
  }
  return true;
}

void Freeset(FontSet& set) {
  Freefont(set.pinyin);
  for (Font*& f : set.table) Freefont(f);
  set = FontSet{};
}

bool Matchset(const Charmap& map, const std::string& mappath, const std::string& dir,
              std::string& error) {
  if (!map.identity.hasfonts) return true;
  uint64_t digest;
  if (!Setdigest(dir, digest, error)) return false;
  if (digest == map.identity.fonts) return true;
  error = dir + ": not the fonts " + mappath + " was made with (their digest is " +
          Digesttext(digest) + ", the map's " + Digesttext(map.identity.fonts) +
          "); name the set's own directory";
  return false;
}
