#include "text/fontset.h"

#include <string>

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
