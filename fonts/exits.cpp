#include "fonts/exits.h"

#include <cstdio>
#include <cstdlib>

#include "display/modes.h"

Font* Readfont(const char* name) {
  bool failed = false;
  return Readfont(name, failed);
}

Font* Readfont(const char* name, bool& failed) {
  std::FILE* f = Openfont(name);
  if (!f) std::exit(1);
  Font* font = Readfont(f, name, failed);
  std::fclose(f);
  return font;
}

Font* Newfont(int16_t cellwidth, int16_t height, int16_t last) {
  const char* failure = nullptr;
  Font* font = Newfont(cellwidth, height, last, failure);
  if (!font) {
    Textmode();
    std::fputs(failure, stderr);
    std::exit(1);
  }
  return font;
}
