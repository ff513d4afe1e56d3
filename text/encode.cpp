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
  std::vector<std::vector<GlyphCode>> lines;
  const std::size_t taken = Wrapsome(encoding.wrapping, e.pending, last, lines, e.dropping);
  e.pending.erase(e.pending.begin(), e.pending.begin() + taken);
  for (auto& codes : lines) {
    e.ready.push_back({std::move(codes), e.newpage});
    e.newpage = false;
  }
  if (!lines.empty()) e.made = true;
}

// The line so far ends here: at a line end, or at a form feed.
void Endline(const Encoding& encoding, Encoder& e) {
  Settle(encoding, e, true);
  e.pending.clear();
  e.dropping = false;
}

// Takes one piece of text; lineend when it ends its line.
void Take(const Encoding& encoding, Encoder& e, bool lineend) {
  for (const Textchar& t : e.piece) {
    if (t.c == U'\f' && encoding.pagebreaks) {
      if (e.started) Endline(encoding, e);
      e.newpage = e.newpage || e.made;
      e.started = false, e.afterbreak = true;
      continue;
    }
    e.started = true;
    GlyphCode code = t.c == U'\t' ? tabcode : t.c < notutf8 ? Codeof(encoding, t.c) : 0;
    if (code == 0 && t.c < notutf8 && encoding.replacement) {
      code = encoding.replacement;
      ++e.replaced;
    }
    if (code == 0)
      Fault(e, t);
    else
      e.pending.push_back(code);
  }
  if (lineend) {
    // The line end right after a form feed goes with it.
    if (e.started || !e.afterbreak) Endline(encoding, e);
    e.started = false, e.afterbreak = false;
  } else if (e.pending.size() >= holdcodes) {
    Settle(encoding, e, false);
  }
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
  e.wrapping.blanks.reset(), e.wrapping.openers.reset(), e.wrapping.closers.reset();
  Setbreaks(e.wrapping, map);
}

GlyphCode Codeof(const Encoding& e, char32_t c) {
  if (c < 0x10000) return e.bmp[c];
  const auto it = e.beyond.find(c);
  return it == e.beyond.end() ? 0 : it->second;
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
  while (e.ready.empty()) {
    if (e.ended) return Next::end;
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
  line = std::move(e.ready.front());
  e.ready.pop_front();
  return Next::line;
}
