#include "text/encode.h"

#include <utility>

#include "text/utf8.h"

namespace {

// Longer line pieces are wrapped as they come, not kept whole.
constexpr std::size_t holdcodes = 4096;

void Fault(Encoder& e, const Textchar& t) {
  if (e.first.size() < maxfaults) e.first.push_back({e.in.line, t.column, t.c});
  ++e.faults;
}

// The lines that wrapping settles of the codes so far; all of them when last.
void Settle(const Encoding& encoding, Encoder& e, bool last) {
  e.cuts.clear();
  const std::size_t taken = Wrapsome(encoding.wrapping, e.pending, last, e.cuts, e.dropping);
  for (const std::span<const GlyphCode> codes : e.cuts) {
    e.ready.push_back({e.readycodes.size(), codes.size(), e.newpage});
    e.readycodes.insert(e.readycodes.end(), codes.begin(), codes.end());
    e.newpage = false;
  }
  if (!e.cuts.empty()) e.made = true;
  e.pending.erase(e.pending.begin(), e.pending.begin() + taken);
}

// The line so far ends here: at a line end, or at a form feed.
void Endline(const Encoding& encoding, Encoder& e) {
  Settle(encoding, e, true);
  e.pending.clear();
  e.dropping = false;
}

// The code of a character that is no form feed starting a page; 0 for a fault.
GlyphCode Encodechar(const Encoding& encoding, Encoder& e, const Textchar& t) {
  if (t.c == U'\t') return tabcode;
  GlyphCode code = t.c < notutf8 ? Codeof(encoding, t.c) : 0;
  if (code == 0 && t.c < notutf8 && encoding.replacement) {
    code = encoding.replacement;
    ++e.replaced;
  }
  if (code == 0) Fault(e, t);
  return code;
}

// Takes the characters of the piece from k on that the map has and that are neither tab nor
// form feed (below U+000D), as most are, up to the first other; returns where it stopped.
std::size_t Takeplain(const Encoding& encoding, Encoder& e, std::size_t k) {
  const std::size_t from = k;
  for (; k < e.piece.size(); ++k) {
    const char32_t c = e.piece[k].c;
    const GlyphCode code = c > U'\f' && c < 0x10000 ? encoding.bmp[c] : 0;
    if (code == 0) break;
    e.pending.push_back(code);
  }
  if (k > from) e.started = true;
  return k;
}

// The end of a line of text. The line end right after a form feed goes with it.
void Lineend(const Encoding& encoding, Encoder& e) {
  if (e.started || !e.afterbreak) Endline(encoding, e);
  e.started = false, e.afterbreak = false;
}

// Takes one piece of text; lineend when it ends its line.
void Take(const Encoding& encoding, Encoder& e, bool lineend) {
  e.pending.reserve(e.pending.size() + e.piece.size());
  for (std::size_t k = Takeplain(encoding, e, 0); k < e.piece.size(); k = Takeplain(encoding, e, k + 1)) {
    const Textchar& t = e.piece[k];
    if (t.c == U'\f' && encoding.pagebreaks) {
      if (e.started) Endline(encoding, e);
      e.newpage = e.newpage || e.made;
      e.started = false, e.afterbreak = true;
      continue;
    }
    e.started = true;
    if (const GlyphCode code = Encodechar(encoding, e, t)) e.pending.push_back(code);
  }
  if (lineend)
    Lineend(encoding, e);
  else if (e.pending.size() >= holdcodes)
    Settle(encoding, e, false);
}

// The codes of a whole line straight from its bytes, when each of its characters is stable, in
// the map, and neither tab nor form feed (below U+000D), as in most lines: then neither NFC nor
// a fault can touch it. False, with nothing taken, for any other line.
bool Takequick(const Encoding& encoding, Encoder& e) {
  std::string_view line;
  if (!Peekline(e.in, line)) return false;
  const std::size_t from = e.pending.size();
  const GlyphCode* bmp = encoding.bmp.data();
  e.pending.reserve(from + line.size());  // a code a byte at most
  const bool plain = Eachstable(line, [&](char32_t c) {
    const GlyphCode code = c > U'\f' && c < 0x10000 ? bmp[c] : 0;
    if (code != 0) e.pending.push_back(code);
    return code != 0;
  });
  if (!plain) {
    e.pending.resize(from);
    return false;
  }
  Passline(e.in, line);
  if (!line.empty()) e.started = true;
  Lineend(encoding, e);
  return true;
}

// Whether a line is made and not taken yet; the room of those taken is used again.
bool Readylines(Encoder& e) {
  if (e.next < e.ready.size()) return true;
  e.ready.clear(), e.readycodes.clear(), e.next = 0;
  return false;
}

}  // namespace

void Setencoding(Encoding& e, const Charmap& map) {
  e.bmp.assign(0x10000, 0);
  e.beyond.clear();
  for (const auto& [c, code] : map.code) {
    if (c < 0x10000)
      e.bmp[c] = code;
    else
      e.beyond.emplace(c, code);
  }
  Setbreaks(e.wrapping, map);
}

std::string Describe(const std::string& name, const Textfault& fault) {
  std::string text = name + ":" + std::to_string(fault.line) + ":" +
                     std::to_string(fault.column) + ": ";
  if (fault.c >= notutf8) {
    char what[32];
    std::snprintf(what, sizeof what, "not UTF-8 (byte 0x%02X)",
                  static_cast<unsigned>(fault.c - notutf8));
    return text + what;
  }
  return text + Describe(fault.c) + " is not in the character map";
}

void Openencoder(Encoder& e, std::FILE* f, std::size_t bufsize) {
  e = Encoder{};
  Openreader(e.in, f, bufsize);
}

Next Nextline(const Encoding& encoding, Encoder& e, Codeline& line) {
  while (!Readylines(e)) {
    if (e.ended) return Next::end;
    if (Takequick(encoding, e)) continue;
    switch (Readpiece(e.in, e.piece)) {
      case Piece::failed:
        return Next::failed;
      case Piece::end:
        e.ended = true;
        break;
      case Piece::line:
        Take(encoding, e, true);
        break;
      case Piece::part:
        Take(encoding, e, false);
        break;
    }
  }
  const Readyline& r = e.ready[e.next++];
  const auto codes = e.readycodes.begin() + static_cast<std::ptrdiff_t>(r.begin);
  line.codes.assign(codes, codes + static_cast<std::ptrdiff_t>(r.size));
  line.newpage = r.newpage;
  return Next::line;
}
