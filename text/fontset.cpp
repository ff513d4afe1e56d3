#include "text/fontset.h"

#include <cstdio>
#include <filesystem>

std::string Fontfile(int k) {
  if (k == 0) return "qlmpyin.fnt";
  if (k == 1) return "qlmpunc.fnt";
  return "qlm" + std::to_string(k - 1) + ".fnt";
}

bool Loadset(const std::string& dir, FontSet& set, std::string& error) {
  set = FontSet{};
  for (int k = 0; k < setsize; ++k) {
    const std::string path = (std::filesystem::path(dir) / Fontfile(k)).string();
    // Readfont ends the program on a file it cannot open; the tool names the file first.
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) {
      error = path + ": cannot open the font";
      Freeset(set);
      return false;
    }
    std::fclose(probe);
    Font* f = Readfont(path.c_str());
    if (!f) {
      error = path + ": not a font file";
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
