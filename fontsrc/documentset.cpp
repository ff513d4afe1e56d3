#include "fontsrc/documentset.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <utility>

#include "fontsrc/buildset.h"
#include "fontsrc/sourcefont.h"
#include "paths.h"
#include "text/fontset.h"
#include "text/normalise.h"

namespace {

// Noncharacters: no document means anything by them, so one that the documents do not use
// can stand for the box.
char32_t Boxcharacter(const std::unordered_set<char32_t>& wanted) {
  for (char32_t c = 0xFDD0; c <= 0xFDEF; ++c)
    if (!wanted.count(c)) return c;
  return 0;
}

// A hollow rectangle as wide as the font is high above the baseline, from the baseline up to
// three quarters of the em: seen at once for what it is, whatever the script around it.
Sourceglyph Box(const Setidentity& look) {
  const int size = look.points10 > 0 ? Setem(look).y64 / 64 : look.size * look.magnify;
  Sourceglyph g;
  g.above = std::clamp(size * 3 / 4, 4, Roomabove(Setline(look)));
  g.width = g.above * 3 / 4 + 1;
  g.below = 0;
  const int stride = (g.width + 7) / 8;
  g.bits.assign(static_cast<std::size_t>(stride) * g.above, 0);
  for (int y = 0; y < g.above; ++y)
    for (int x = 0; x < g.width; ++x)
      if (y == 0 || y == g.above - 1 || x == 0 || x == g.width - 1)
        g.bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> x % 8);
  return g;
}

std::string Samepath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

}  // namespace

std::vector<std::string> Defaultfallbacks() {
  std::vector<std::string> fonts;
  std::error_code ec;
  for (const char* font : {unifontsource, unifontupper})
    if (std::filesystem::is_regular_file(font, ec)) fonts.push_back(font);
  return fonts;
}

bool Newdocumentset(const Setidentity& look, const std::vector<std::string>& fallbacks,
                    const std::vector<std::string>& documents, Documentset& out,
                    std::string& error) {
  out = Documentset{};
  Buildoptions options;
  options.chars.documents = documents;
  std::vector<std::string> fonts = fallbacks;
  bool named = !look.source.empty();
  if (named) {
    // Only a source that is gone is passed over; one that opens and is damaged is an error.
    if (std::FILE* f = std::fopen(look.source.c_str(), "rb")) {
      std::fclose(f);
    } else {
      out.gone = look.source + ": " + std::strerror(errno);
      named = false;
    }
  }
  if (named) {
    fonts.insert(fonts.begin(), look.source);
    if (look.size > 0) options.size = look.size;
    options.face = look.face;
    options.magnify = look.magnify;
  }
  // The fallbacks are drawn at the look's size and for its printer whether or not its source
  // font is there.
  options.points10 = look.points10;
  options.xdpi = look.xdpi, options.ydpi = look.ydpi;
  if (!named && look.points10 == 0 && look.size > 0) options.size = look.size * look.magnify;
  if (fonts.empty()) {
    error = "no font to build a set for the documents from" +
            (out.gone.empty() ? std::string()
                              : ": the set's source font " + out.gone +
                                    ", and no fallback font is installed (Debian's unifont and fonts-unifont) or named");
    return false;
  }
  Wanted w;
  if (!Wantedchars(options.chars, w, error)) return false;
  std::unordered_set<char32_t> wanted;
  for (const auto& g : w.group) wanted.insert(g.begin(), g.end());
  // Each font is read for what the ones before it lack; the first gives the set its name.
  Sourcefont font;
  std::unordered_set<std::string> read;
  for (std::size_t k = 0; k < fonts.size() && !wanted.empty(); ++k) {
    if (!read.insert(Samepath(fonts[k])).second) continue;
    Sourcefont part;
    const int face = k == 0 && named ? options.face : 0;
    // Every font of the set is drawn as large as the look's, for the line of its em.
    const Linegeometry line = Setline(Askedlook(options));
    const Sourceoptions read{options.size, face, &wanted, line, options.points10, options.xdpi,
                             options.ydpi};
    if (!Readsource(fonts[k], read, part, error) || !Magnify(part, Magnifyfor(part, options), line, error))
      return false;
    if (k == 0) font.path = part.path, font.size = part.size;
    if (!part.glyphs.empty()) out.fonts.push_back(fonts[k]);
    for (auto& [c, g] : part.glyphs) {
      wanted.erase(c);
      font.glyphs.emplace(c, std::move(g));
    }
  }
  // What shows nothing needs no font: a format character none has (U+FEFF in a FreeType font,
  // a tag) prints as nothing, not as the box.
  for (char32_t c : wanted)
    if (Defaultignorable(c)) font.glyphs.emplace(c, Sourceglyph{});
  std::unordered_set<char32_t> all;
  for (const auto& g : w.group) all.insert(g.begin(), g.end());
  const char32_t box = Boxcharacter(all);
  if (box) {
    Setidentity look = Askedlook(options);
    if (font.size) look.size = font.size;
    font.glyphs.emplace(box, Box(look));
    w.group[symbolgroup].push_back(box);
  }
  Builtset built;
  if (!Newbuiltset(font, w, options, built, error)) return false;
  Charmap map;
  map.identity = built.identity;  // the set's scale among it
  GlyphCode boxcode = 0;
  for (const Mapentry& e : built.entries) {
    if (e.character == box) boxcode = e.code;
    map.code.emplace(e.character, e.code);
    map.character.emplace(e.code, e.character);
  }
  out.set = Newtextset(built.fonts, std::move(map));
  out.set->encoding.replacement = boxcode;
  built.fonts = FontSet{};  // the set has them now
  Freebuiltset(built);
  return true;
}
