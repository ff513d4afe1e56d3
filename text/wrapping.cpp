#include "text/wrapping.h"

#include <linebreak.h>
#include <linebreakdef.h>

#include <algorithm>
#include <mutex>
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
  int16_t pen = w.line.penx;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const GlyphCode code = codes[i];
    if (code == tabcode) {
      pen = Tabstop(pen, w.line);
      if (pen < 0) return i;
      continue;
    }
    const Codestep s = steps[code];
    if (pen + s.right > last) return i;
    pen = static_cast<int16_t>(pen + s.advance);
  }
  return codes.size();
}

// libunibreak's class of c, from its own table.
int Breakclass(char32_t c) {
  for (const LineBreakProperties* p = lb_prop_default; p->prop != LBP_Undefined; ++p)
    if (c >= p->start && c <= p->end) return p->prop;
  return LBP_XX;
}

bool Hangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
         (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xD7B0 && c <= 0xD7FF);
}

// The character the breaker is given for c: the ideographic space as a space (both are
// dropped at a break); Hangul as a letter, so that Korean breaks between words, as it is set;
// a conditional Japanese starter (small kana, ー) as a non-starter, the strict Japanese rule,
// where libunibreak would take it for an ideograph.
char32_t Breakchar(char32_t c) {
  if (c == 0x3000) return U' ';
  if (Hangul(c)) return U'a';
  if (c >= 0x3000 && c <= 0x31FF && Breakclass(c) == LBP_CJ) return 0x3005;
  return c;
}

bool Letter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0x24F);
}

// For each k from start + 1 to e - 1 whether the line may break before code k, as allowed[k -
// start - 1]: libunibreak over the codes' characters from start to e.
void Breaks(const Wrapping& w, std::span<const GlyphCode> line, std::size_t start,
            std::size_t e, std::vector<char>& allowed) {
  static std::once_flag started;
  std::call_once(started, init_linebreak);
  thread_local std::vector<utf32_t> text;
  text.resize(e - start);
  for (std::size_t k = start; k < e; ++k) text[k - start] = w.breakchars[line[k]];
  // A right quote between letters is an apostrophe (don’t), which no language breaks at.
  for (std::size_t k = 1; k + 1 < text.size(); ++k)
    if (text[k] == 0x2019 && Letter(text[k - 1]) && Letter(text[k + 1])) text[k] = U'\'';
  const bool chinese = w.quote && w.ideograph && !w.steps.empty() &&
                       w.steps[w.quote].advance >= w.steps[w.ideograph].advance;
  allowed.resize(text.size());
  set_linebreaks_utf32(text.data(), text.size(), chinese ? "zh" : nullptr, allowed.data());
  for (char& b : allowed) b = b == LINEBREAK_ALLOWBREAK || b == LINEBREAK_MUSTBREAK;
}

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
  wrapping.breakchars.assign(0x10000, 0xFFFD);
  for (const auto& [code, c] : map.character) wrapping.breakchars[code] = Breakchar(c);
  wrapping.breakchars[tabcode] = U' ';
  wrapping.blanks.reset();
  wrapping.blanks.set(tabcode);
  for (char32_t c : {U' ', U'\u3000'})
    if (auto it = map.code.find(c); it != map.code.end()) wrapping.blanks.set(it->second);
  const auto code = [&](char32_t c) -> GlyphCode {
    const auto it = map.code.find(c);
    return it == map.code.end() ? 0 : it->second;
  };
  wrapping.quote = code(U'“');
  wrapping.ideograph = code(U'中') ? code(U'中') : code(U'一');
}

std::size_t Wrapsome(const Wrapping& wrapping, std::span<const GlyphCode> line, bool last,
                     std::vector<std::span<const GlyphCode>>& out, bool& dropping) {
  const std::size_t n = line.size();
  const auto blank = [&](std::size_t k) { return wrapping.blanks[line[k]]; };
  thread_local std::vector<char> allowed;
  std::size_t from = 0, end = 0;  // the codes allowed covers
  // Whether a line may break before code k (from < k < end); before a run of blanks when the
  // break after the run is allowed, the blanks then dropped.
  const auto breakable = [&](std::size_t k) {
    if (blank(k - 1)) return false;
    std::size_t m = k;
    while (m < n && blank(m)) ++m;
    return m >= end || allowed[m - from - 1] != 0;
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
      // What the breaker must see: up to the first code that does not fit, the blanks after
      // it and one more.
      from = start, end = i;
      while (end < n && blank(end)) ++end;
      end = std::min(n, end + 1);
      Breaks(wrapping, line, from, end, allowed);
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
