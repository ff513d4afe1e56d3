#include "text/needs.h"

#include <unordered_map>

#include "text/textread.h"

bool Readneeds(std::FILE* f, bool pagebreaks, Needs& needs, int& error) {
  Textreader r;
  Openreader(r, f);
  std::vector<Textchar> piece;
  // Where each character stands in needs.chars: a table for U+0000 to U+FFFF, a map beyond.
  std::vector<int32_t> bmp(0x10000, -1);
  std::unordered_map<char32_t, std::size_t> beyond;
  Piece got;
  while ((got = Readpiece(r, piece)) == Piece::line || got == Piece::part) {
    for (const Textchar& t : piece) {
      if (t.c >= notutf8) {
        if (needs.badbytes.size() < maxfaults) needs.badbytes.push_back({r.line, t.column, t.c});
        ++needs.bad;
        continue;
      }
      if (t.c == U'\t' || (t.c == U'\f' && pagebreaks)) continue;
      std::size_t at = needs.chars.size();
      if (t.c < 0x10000) {
        if (bmp[t.c] < 0) bmp[t.c] = static_cast<int32_t>(at);
        at = bmp[t.c];
      } else {
        at = beyond.emplace(t.c, at).first->second;
      }
      if (at == needs.chars.size())
        needs.chars.push_back({t.c, r.line, t.column, 1});
      else
        ++needs.chars[at].uses;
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
