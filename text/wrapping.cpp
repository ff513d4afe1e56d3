#include "text/wrapping.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// What the print job does with code: its glyph's rectangle runs from pen - bearing, glyph
// width wide (none for a width of 0 or less), and the pen moves by the advance, in 16 bits.
Codestep Measure(const Font* f, unsigned c) {
  if (!f || c < f->first || c > f->last) return {};
  const unsigned i = Glyphindex(*f, c);
  const int width = static_cast<int8_t>(f->widths[i]);
  // A combining mark lies over the character before it and does not move the pen.
  const int mark = static_cast<int>(Markoffset(*f, i));
  const int advance = mark ? 0 : (f->fixed ? f->cellwidth : width) + f->bearing;
  return {static_cast<int16_t>(width > 0 ? width - 1 - f->bearing - mark : nowhere),
          static_cast<int16_t>(advance)};
}

// How many of the codes fit from the start of a line, as the print job draws them: up to the
// first whose glyph would reach past the last column, or a tab right of the last stop, where
// the print job leaves the pen, which would run the text after the tab into the text before.
std::size_t Fitting(const Wrapping& w, std::span<const GlyphCode> codes) {
  const Codestep* steps = w.steps.data();
  const int last = w.lastcolumn;
  int16_t pen = startx;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const GlyphCode code = codes[i];
    if (code == tabcode) {
      pen = Tabstop(pen);
      if (pen < 0) return i;
      continue;
    }
    const Codestep s = steps[code];
    if (pen + s.right > last) return i;
    pen = static_cast<int16_t>(pen + s.advance);
  }
  return codes.size();
}

// Codes of the numbered fonts, and of the punctuation font.
bool Chinese(GlyphCode code) { return !(code & 0x8000) && (code >> 8 & 0x3F) != 0; }
bool Punctuation(GlyphCode code) { return !(code & 0x8000) && (code >> 8 & 0x3F) == 0; }

}  // namespace

void Measurewith(Wrapping& wrapping, const FontSet* set) {
  wrapping.steps.clear();
  if (!set) return;
  wrapping.steps.resize(0x10000);
  // A code's high byte picks its font, its low byte the glyph: the 256 codes of a high byte
  // are measured once for each font, and copied for the other high bytes with that font.
  std::vector<std::pair<const Font*, const Codestep*>> measured;
  for (unsigned high = 0; high < 0x100; ++high) {
    Codestep* steps = &wrapping.steps[high << 8];
    const Font* f = Fontof(*set, static_cast<GlyphCode>(high << 8));
    const auto same = std::find_if(measured.begin(), measured.end(),
                                   [f](const auto& m) { return m.first == f; });
    if (same != measured.end()) {
      std::copy_n(same->second, 0x100, steps);
      continue;
    }
    for (unsigned c = 0; c < 0x100; ++c) steps[c] = Measure(f, c);
    measured.emplace_back(f, steps);
  }
}

void Setbreaks(Wrapping& wrapping, const Charmap& map) {
  const auto codes = [&](std::u32string_view chars, std::bitset<0x10000>& set) {
    for (char32_t c : chars)
      if (auto it = map.code.find(c); it != map.code.end()) set.set(it->second);
  };
  codes(U" \u3000", wrapping.blanks);
  codes(U"([{‘“（［｛〈《「『【〔〖〘〚〝｟｢", wrapping.openers);
  codes(U")]}!,.:;?%’”…·、。，．：；？！）］｝〉》」』】〕〗〙〛〞〟｠｣％～", wrapping.closers);
}

std::size_t Wrapsome(const Wrapping& wrapping, std::span<const GlyphCode> line, bool last,
                     std::vector<std::span<const GlyphCode>>& out, bool& dropping) {
  const std::size_t n = line.size();
  const auto blank = [&](std::size_t k) {
    return line[k] == tabcode || wrapping.blanks[line[k]];
  };
  const auto wide = [&](std::size_t k) { return Chinese(line[k]) || Punctuation(line[k]); };
  // Whether a line may break before code k (start < k).
  const auto breakable = [&](std::size_t k) {
    if (blank(k)) return !blank(k - 1);
    if (wrapping.closers[line[k]] || wrapping.openers[line[k - 1]]) return false;
    return wide(k) || wide(k - 1);
  };
  const bool measured = !wrapping.steps.empty();
  std::size_t start = 0;
  if (dropping && measured) {
    while (start < n && blank(start)) ++start;
    if (start == n) return n;
  }
  dropping = false;
  do {
    const auto most = line.subspan(start, std::min<std::size_t>(n - start, maxcodes));
    const std::size_t i = start + (measured ? Fitting(wrapping, most) : most.size());
    if (i == n) {
      // What is left may still grow: it waits for the rest of the line.
      if (!last) return start;
      out.push_back(line.subspan(start));
      return n;
    }
    std::size_t cut = i, next = i;
    if (measured) {
      std::size_t k = i;
      while (k > start && !breakable(k)) --k;
      if (k > start)
        cut = next = k;
      else if (i == start)
        cut = next = i + 1;  // a glyph too wide for any line stands alone
      while (next < n && blank(next)) ++next;
      // The blanks at the break may go on past what there is so far.
      dropping = next == n && !last;
    }
    out.push_back(line.subspan(start, cut - start));
    start = next;
  } while (start < n);
  return n;
}
