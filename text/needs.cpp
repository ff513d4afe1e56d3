#include "text/needs.h"

#include <unordered_map>

#include "text/textread.h"

bool Readneeds(std::FILE* f, bool pagebreaks, Needs& needs, int& error) {
  Textreader r;
  Openreader(r, f);
  std::vector<Textchar> piece;
  std::unordered_map<char32_t, std::size_t> seen;
  Piece got;
  while ((got = Readpiece(r, piece)) == Piece::line || got == Piece::part) {
    for (const Textchar& t : piece) {
      if (t.c >= notutf8) {
        if (needs.badbytes.size() < maxfaults) needs.badbytes.push_back({r.line, t.column, t.c});
        ++needs.bad;
        continue;
      }
      if (t.c == U'\t' || (t.c == U'\f' && pagebreaks)) continue;
      const auto [it, fresh] = seen.emplace(t.c, needs.chars.size());
      if (fresh)
        needs.chars.push_back({t.c, r.line, t.column, 1});
      else
        ++needs.chars[it->second].uses;
    }
  }
  error = r.error;
  return got == Piece::end;
}

std::vector<Needed> Lacking(const Needs& needs, const Encoding& e) {
  std::vector<Needed> lacking;
  for (const Needed& n : needs.chars)
    if (Codeof(e, n.c) == 0) lacking.push_back(n);
  return lacking;
}
