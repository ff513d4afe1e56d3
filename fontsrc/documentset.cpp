#include "fontsrc/documentset.h"

#include <filesystem>
#include <utility>

#include "fontsrc/buildset.h"
#include "text/fontset.h"

Textset* Newdocumentset(const std::string& setdir, const std::string& fallback,
                        const std::vector<std::string>& documents, std::string& error) {
  Buildoptions options;
  options.chars.documents = documents;
  Charmap named;
  std::string source = fallback, unread;
  if (Readmap((std::filesystem::path(setdir) / mapfile).string(), named, unread) &&
      !named.identity.source.empty()) {
    source = named.identity.source;
    if (named.identity.size > 0) options.size = named.identity.size;
    options.face = named.identity.face;
  }
  Builtset built;
  if (!Newbuiltset(source, options, built, error)) return nullptr;
  Charmap map;
  for (const Mapentry& e : built.entries) {
    map.code.emplace(e.character, e.code);
    map.character.emplace(e.code, e.character);
  }
  Textset* set = Newtextset(built.fonts, std::move(map));
  built.fonts = FontSet{};  // the set has them now
  Freebuiltset(built);
  return set;
}
