// The set builder: places the wanted characters in the 23 fonts and draws the fonts in memory.
#include "fontsrc/buildset.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "fonts/font.h"
#include "fontsrc/legacy.h"
#include "fontsrc/sourcefont.h"
#include "graphics/graphics.h"
#include "text/fontset.h"
#include "text/normalise.h"
#include "text/utf8.h"

namespace {

constexpr long maximage = 0xFFFF;   // the largest block
constexpr int maxstrip = 4095 * 8;  // strip pixels, so that locns and the strip's width fit 16 bits
constexpr int numbered = setsize - 2;

// A glyph in its font: its cell, the source glyph with left blank columns before it, width
// wide.
struct Placed {
  int glyph;
  char32_t c;
  int left, width;
  int mark = 0;  // a combining mark: how far left of the pen its glyph begins
};

struct Fontplan {
  std::vector<Placed> glyphs;
  int stripwidth = 0;
};

struct Planner {
  explicit Planner(const Sourcefont& s) : source(s) {}
  const Sourcefont& source;
  int gap = 0, height = 0, ascent = 0;
  // Where a combining mark centres its ink, in half pixels left of the pen after the letter it
  // marks: the middle of 'n''s ink in its cell, the set's typical lower-case letter; -1 without
  // one, when a mark overlays a cell as wide as its own source cell, as unifont's do.
  int markcentre = -1;
  // In a set for Chinese text, the width of its ideographs, and the full-width glyphs made for
  // the ambiguous-width characters the source has narrow.
  int fullwidth = 0;
  std::unordered_map<char32_t, Sourceglyph> widened;
  const Sourceglyph& Glyph(char32_t c) const {
    const auto it = widened.find(c);
    return it != widened.end() ? it->second : source.glyphs.at(c);
  }
  std::unordered_set<char32_t> taken;
  Fontplan fonts[setsize];
  std::vector<int> free[2];  // the unused glyphs of the pinyin and punctuation fonts, in order
  std::size_t nextfree[2] = {0, 0};
  std::vector<char32_t> missing, leftout;
};

// The first and last inked columns of a glyph; false when it has no ink.
bool Inkspan(const Sourceglyph& g, int& first, int& last) {
  const int stride = (g.width + 7) / 8, rows = g.above + g.below;
  first = g.width, last = -1;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.bits[static_cast<std::size_t>(y) * stride + x / 8] >> (7 - x % 8) & 1)
        first = std::min(first, x), last = std::max(last, x);
  return last >= 0;
}

// The blank columns between the ink of the source's letters and digits (both sides added), the
// middle value of them: what its text reads evenly with. At least 1, so that ink never touches;
// at most a quarter of the em across (4 for a 16-pixel em: a gap that grows with the glyphs).
int Sourcegap(const Sourcefont& source, int emx) {
  std::vector<int> gaps;
  for (char32_t c = U'0'; c <= U'z'; ++c) {
    const auto g = source.glyphs.find(c);
    int first, last;
    const bool alnum = (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || c >= U'a';
    if (alnum && g != source.glyphs.end() &&
        Inkspan(g->second, first, last))
      gaps.push_back(first + g->second.width - 1 - last);
  }
  const int most = std::max(4, emx / 4);
  if (gaps.empty()) return std::clamp(emx / 8, 1, most);
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  return std::clamp(gaps[gaps.size() / 2], 1, most);
}

// Characters whose East Asian width is Ambiguous (made by widthgen from ICU's tables).
struct Range {
  char32_t from, to;
};
constexpr Range ambiguousranges[] = {
#include "ambiguous.inc"
};

bool Ambiguouswidth(char32_t c) {
  const Range* r = std::upper_bound(std::begin(ambiguousranges), std::end(ambiguousranges), c,
                                    [](char32_t c, const Range& r) { return c < r.from; });
  return r != std::begin(ambiguousranges) && c <= r[-1].to;
}

// The characters of GBK's two-byte codes: what Chinese fonts carry, all full-width.
const std::unordered_set<char32_t>& Gbkchars() {
  static const std::unordered_set<char32_t> chars = [] {
    std::unordered_set<char32_t> set;
    Decoder d;
    if (!Newdecoder("GBK", 0, d)) return set;
    for (uint32_t lead = 0x81; lead <= 0xFE; ++lead)
      for (uint32_t trail = 0x40; trail <= 0xFE; ++trail)
        if (trail != 0x7F)
          if (const char32_t c = Tounicode(d, lead << 8 | trail)) set.insert(c);
    Freedecoder(d);
    return set;
  }();
  return chars;
}

// The characters set full-width in a set for Chinese text: ambiguous-width signs (not
// letters, which Latin, Greek and pinyin text needs narrow, nor marks) that Chinese fonts have.
bool Setwide(char32_t c) {
  return Ambiguouswidth(c) && !Unicodeletter(c) && !Combiningmark(c) && Gbkchars().count(c);
}

// Dashes and box drawings, whose strokes run on into their neighbours'.
bool Dash(char32_t c) { return c == 0x2014 || c == 0x2015 || c == 0x2E3A || c == 0x2E3B; }
bool Connector(char32_t c) { return (c >= 0x2500 && c <= 0x257F) || Dash(c); }

bool Inked(const Sourceglyph& g, int x, int y) {
  return g.bits[static_cast<std::size_t>(y) * ((g.width + 7) / 8) + x / 8] >> (7 - x % 8) & 1;
}

void Setink(Sourceglyph& g, int x, int y) {
  g.bits[static_cast<std::size_t>(y) * ((g.width + 7) / 8) + x / 8] |=
      static_cast<uint8_t>(0x80 >> x % 8);
}

// The glyph g of c in a full-width cell, as Chinese fonts draw it: a dash or box drawing
// stretched to the cell's edges (its edge columns repeated), so that "——" is one line; an
// ellipsis with its dots spread evenly across the cell, so that "……" reads as six; an opening
// quote against the right of the cell and a closing one against the left, beside the text
// they enclose; anything else centred.
Sourceglyph Widecell(const Planner& p, char32_t c, const Sourceglyph& g) {
  const int w = p.fullwidth, rows = g.above + g.below;
  Sourceglyph out{w, g.above, g.below,
                  std::vector<uint8_t>(static_cast<std::size_t>((w + 7) / 8) * rows)};
  int first, last;
  if (!Inkspan(g, first, last)) return out;
  const auto copy = [&](int from, int to, int at) {
    for (int y = 0; y < rows; ++y)
      for (int x = from; x <= to; ++x)
        if (Inked(g, x, y)) Setink(out, at + x - from, y);
  };
  if (Dash(c)) {
    // The rows of the dash's stroke, through its middle, across the whole cell.
    for (int y = 0; y < rows; ++y)
      if (Inked(g, (first + last) / 2, y))
        for (int x = 0; x < w; ++x) Setink(out, x, y);
    return out;
  }
  if (Connector(c)) {
    const int at = (w - g.width) / 2;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w; ++x)
        if (Inked(g, std::clamp(x - at, 0, g.width - 1), y)) Setink(out, x, y);
    return out;
  }
  if (c == 0x2026 || c == 0x2025 || c == 0x22EF) {
    std::vector<std::pair<int, int>> runs;  // columns with ink, in runs
    for (int x = first; x <= last; ++x) {
      bool ink = false;
      for (int y = 0; y < rows && !ink; ++y) ink = Inked(g, x, y);
      if (!ink) continue;
      if (!runs.empty() && runs.back().second == x - 1)
        runs.back().second = x;
      else
        runs.emplace_back(x, x);
    }
    const int n = static_cast<int>(runs.size());
    for (int j = 0; j < n; ++j) {
      const int size = runs[j].second - runs[j].first + 1;
      copy(runs[j].first, runs[j].second, std::clamp(((2 * j + 1) * w / n - size) / 2, 0, w - size));
    }
    return out;
  }
  const int ink = last - first + 1;
  const int at = c == 0x2018 || c == 0x201C   ? w - (p.gap - p.gap / 2) - ink
                 : c == 0x2019 || c == 0x201D ? p.gap / 2
                                              : (w - ink) / 2;
  copy(first, last, std::clamp(at, 0, std::max(0, w - ink)));
  return out;
}

Placed Cell(const Planner& p, int glyph, char32_t c);

// In a set for Chinese text, full-width glyphs for the ambiguous-width characters the source
// has narrower than its ideographs; kept where the source is a CJK font that has them wide.
void Widen(Planner& p, const std::vector<char32_t>& all) {
  for (char32_t ideograph : {U'中', U'一', U'国'})
    if (p.source.glyphs.count(ideograph)) {
      p.fullwidth = Cell(p, 0, ideograph).width;
      break;
    }
  if (p.fullwidth == 0) return;  // no ideographs to be as wide as
  for (char32_t c : all) {
    const Sourceglyph& g = p.source.glyphs.at(c);
    // A wide dash of the source's own is drawn again all the same, to reach its cell's edges.
    if ((p.fullwidth > g.width || Dash(c)) && Setwide(c)) p.widened.emplace(c, Widecell(p, c, g));
  }
}

// A combining mark: its ink alone, placed to centre over the letter before it.
Placed Markcell(const Planner& p, int glyph, char32_t c, const Sourceglyph& g) {
  int first, last;
  if (!Inkspan(g, first, last)) return {glyph, c, 0, 0};
  const int width = last - first + 1;
  const int k = p.markcentre < 0 ? g.width - first : (p.markcentre + width) / 2;
  return {glyph, c, -first, width, std::clamp(k, width, 255)};
}

// The glyph of c widened to keep gap / 2 blank columns left of its ink and the rest right.
Placed Cell(const Planner& p, int glyph, char32_t c) {
  // What is meant to show nothing takes no room and no ink, whatever the source draws for it
  // (unifont draws a dotted box with the character's abbreviation in it: SHY, ZWSP, WJ).
  if (Defaultignorable(c)) return {glyph, c, 0, 0};
  const Sourceglyph& g = p.Glyph(c);
  if (Combiningmark(c)) return Markcell(p, glyph, c, g);
  int first, last;
  // A dash or a box drawing joins its neighbours of the same kind: no gap of its own.
  if (!Inkspan(g, first, last) || Connector(c)) return {glyph, c, 0, g.width};
  const int left = std::max(0, p.gap / 2 - first);
  const int right = std::max(0, p.gap - p.gap / 2 - (g.width - 1 - last));
  return {glyph, c, left, left + g.width + right};
}

// The wanted characters that the source has and no font holds yet, in order, each once.
std::vector<char32_t> Available(Planner& p, const std::vector<char32_t>& wanted) {
  std::vector<char32_t> out;
  for (char32_t c : wanted) {
    if (!p.taken.insert(c).second) continue;
    if (p.source.glyphs.count(c))
      out.push_back(c);
    else
      p.missing.push_back(c);
  }
  return out;
}

// Adds the glyph to font k unless its strip image would pass the largest block or a signed
// 16-bit width.
bool Place(Planner& p, int k, int glyph, char32_t c) {
  Fontplan& f = p.fonts[k];
  const Placed cell = Cell(p, glyph, c);
  const long rowbytes = std::max(1, (f.stripwidth + cell.width + 7) / 8);
  if (f.stripwidth + cell.width > maxstrip || rowbytes * p.height > maximage) return false;
  f.glyphs.push_back(cell);
  f.stripwidth += cell.width;
  return true;
}

// Places c at the next free glyph of the pinyin (k 0) or punctuation font (k 1).
bool Placefree(Planner& p, int k, char32_t c) {
  while (p.nextfree[k] < p.free[k].size())
    if (Place(p, k, p.free[k][p.nextfree[k]++], c)) return true;
  return false;
}

// Fills the numbered fonts in order; a font is full at glyph 255 or when its strip image is.
// What does not fit goes to the free glyphs of the other two fonts, then is left out.
void Placenumbered(Planner& p, const std::vector<char32_t>& chars) {
  int k = 2, glyph = 1;
  for (char32_t c : chars) {
    while (k < setsize && (glyph > 255 || !Place(p, k, glyph, c))) ++k, glyph = 1;
    if (k < setsize)
      ++glyph;
    else if (!Placefree(p, 0, c) && !Placefree(p, 1, c))
      p.leftout.push_back(c);
  }
}

// The numbered fonts' characters, in their order: the room there (and in the free glyphs left
// in the other fonts) goes to the first w.always, then to the heaviest, when they do not all fit.
std::vector<char32_t> Chosen(Planner& p, const Wanted& w, std::vector<char32_t> chars,
                             std::size_t others) {
  const std::size_t room = numbered * 255 + (p.free[0].size() - p.nextfree[0]) +
                           (p.free[1].size() - p.nextfree[1]);
  const std::size_t keep = room > others ? room - others : 0;
  if (chars.size() <= keep) return chars;
  const std::size_t always = std::min(w.always, chars.size());
  std::vector<std::size_t> order(chars.size() - always);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = always + i;
  const auto weight = [&](std::size_t i) {
    const auto it = w.weight.find(chars[i]);
    return it == w.weight.end() ? 0L : it->second;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return weight(a) > weight(b); });
  std::vector<bool> kept(chars.size());
  for (std::size_t i = 0; i < always; ++i) kept[i] = true;
  for (std::size_t i = 0; always + i < keep && i < order.size(); ++i) kept[order[i]] = true;
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < chars.size(); ++i)
    (kept[i] ? out : p.leftout).push_back(chars[i]);
  return out;
}

void Freeglyphs(Planner& p) {
  for (int g = 0xA0; g <= 0xFE; ++g) p.free[0].push_back(g);
  for (int g = 0x80; g <= 0x9F; ++g) p.free[0].push_back(g);
  for (int g = 0x01; g <= 0x1F; ++g)
    if (g != 9 && g != 10) p.free[0].push_back(g);
  p.free[0].push_back(0x7F);
  for (int g = 1; g <= 255; ++g) p.free[1].push_back(g);
}

// Sets the common height and ascent from every glyph that may be placed.
void Measure(Planner& p, const std::vector<char32_t>& all) {
  int above = 1, below = 0;
  for (char32_t c : all) {
    const Sourceglyph& g = p.Glyph(c);
    above = std::max(above, g.above);
    below = std::max(below, g.below);
  }
  p.height = above + below;
  p.ascent = above;
}

std::string Listed(const std::vector<char32_t>& chars, std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < chars.size() && i < most; ++i)
    text += (i ? ", " : "") + Describe(chars[i]);
  if (chars.size() > most) text += " ...";
  return text;
}

bool Plan(Planner& p, const Wanted& w, std::string& error) {
  std::vector<char32_t> group[groups], all;
  for (int k = 0; k < groups; ++k) {
    group[k] = Available(p, w.group[k]);
    all.insert(all.end(), group[k].begin(), group[k].end());
  }
  if (all.empty()) {
    error = p.source.path + ": the font has none of the characters a set holds";
    return false;
  }
  if (w.wide) Widen(p, all);
  Measure(p, all);
  Freeglyphs(p);
  if (p.source.glyphs.count(U'n')) {
    const Placed n = Cell(p, 0, U'n');
    int first, last;
    if (Inkspan(p.source.glyphs.at(U'n'), first, last))
      p.markcentre = 2 * (n.width - n.left) - first - last - 1;
  }
  for (char32_t c : group[asciigroup]) Place(p, 0, static_cast<int>(c), c);
  // What finds no room in its own font goes after the numbered fonts' characters.
  std::vector<char32_t> overflow;
  for (char32_t c : group[pinyingroup])
    if (!Placefree(p, 0, c)) overflow.push_back(c);
  for (char32_t c : group[punctgroup])
    if (!Placefree(p, 1, c)) overflow.push_back(c);
  for (char32_t c : group[symbolgroup])
    if (!Placefree(p, 0, c) && !Placefree(p, 1, c)) overflow.push_back(c);
  std::vector<char32_t> chars = Chosen(p, w, group[numberedgroup], overflow.size());
  chars.insert(chars.end(), overflow.begin(), overflow.end());
  Placenumbered(p, chars);
  if (w.exact && !p.leftout.empty()) {
    // The documents' own characters are those beside ASCII and the pinyin letters; what no
    // font has takes no room, but is theirs all the same.
    std::unordered_set<char32_t> used(w.group[punctgroup].begin(), w.group[punctgroup].end());
    used.insert(w.group[numberedgroup].begin(), w.group[numberedgroup].end());
    const auto nofont = std::count_if(p.missing.begin(), p.missing.end(),
                                      [&](char32_t c) { return used.count(c) > 0; });
    error = "the documents use " + std::to_string(used.size()) + " distinct characters" +
            (nofont ? " (" + std::to_string(nofont) + " of them in no font)" : "") + ", " +
            std::to_string(p.leftout.size()) + " more than the 23 fonts hold; left out: " +
            Listed(p.leftout, 20);
    return false;
  }
  return true;
}

// The font of a plan: proportional, bearing 0, every glyph at the common baseline; the
// elements past the last glyph width 0, locn 0, as a loaded font has.
// An empty font takes the set's widest glyph as its cell width. Null when memory runs out, with
// failure saying for what.
Font* Drawfont(const Planner& p, int k, int widest, const char*& failure) {
  const Fontplan& plan = p.fonts[k];
  int last = 0, cellwidth = plan.glyphs.empty() ? widest : 1;
  for (const Placed& g : plan.glyphs) {
    last = std::max(last, g.glyph);
    cellwidth = std::max(cellwidth, g.width);
  }
  const int rowbytes = std::max(1, (plan.stripwidth + 7) / 8);
  Font* f = Newfont(8, static_cast<int16_t>(p.height), static_cast<int16_t>(rowbytes), failure);
  if (!f) return nullptr;
  f->fixed = 0;
  // Only a font that holds marks says so: every other font stays as it always was.
  if (std::any_of(plan.glyphs.begin(), plan.glyphs.end(), [](const Placed& g) { return g.mark; }))
    f->spare = markfont;
  f->last = static_cast<uint16_t>(last);
  f->cellwidth = static_cast<uint8_t>(cellwidth);
  f->ascent = static_cast<uint8_t>(p.ascent);
  f->descent = static_cast<uint8_t>(p.height - p.ascent);
  for (int c = 0; c <= 256; ++c) {
    f->widths[c] = c <= last ? 0xFF : 0;
    f->locns[c] = 0;
  }
  Bitmap strip{static_cast<int16_t>(rowbytes * 8), static_cast<int16_t>(p.height), f->bits};
  int16_t x = 0;
  for (const Placed& g : plan.glyphs) {
    const Sourceglyph& s = p.Glyph(g.c);
    const Bitmap cell{static_cast<int16_t>(s.width), static_cast<int16_t>(s.above + s.below),
                      const_cast<uint8_t*>(s.bits.data())};
    const Rect to{static_cast<int16_t>(x + g.left), static_cast<int16_t>(p.ascent - s.above),
                  cell.width, cell.height};
    // Only the glyph's own columns: a mark's source cell begins before its ink.
    const Rect own{x, 0, static_cast<int16_t>(g.width), static_cast<int16_t>(p.height)};
    Copybits(&cell, Point{0, 0}, strip, to, own);
    f->widths[g.glyph] = static_cast<uint8_t>(g.width);
    f->locns[g.glyph] = x;
    f->offsets[g.glyph] = static_cast<uint8_t>(g.mark);
    x = static_cast<int16_t>(x + g.width);
  }
  return f;
}

bool Checkwidths(const Planner& p, std::string& error) {
  for (const Fontplan& f : p.fonts)
    for (const Placed& g : f.glyphs)
      if (g.width > maxglyphwidth) {
        error = p.source.path + ": " + Describe(g.c) + " is " + std::to_string(g.width) +
                " pixels wide with the gap; a glyph may be at most 127";
        return false;
      }
  return true;
}

std::unordered_set<char32_t> Wantedset(const Wanted& w) {
  std::unordered_set<char32_t> all;
  for (const auto& g : w.group) all.insert(g.begin(), g.end());
  return all;
}

std::string Joined(const std::string& head, const std::vector<std::string>& paths) {
  std::string text = head;
  for (const std::string& p : paths) text += " " + p;
  return text;
}

Setidentity Identity(const Sourcefont& font, const Buildoptions& options) {
  Setidentity id = Askedlook(options);
  std::error_code ec;
  const std::filesystem::path source = std::filesystem::absolute(font.path, ec);
  id.source = ec ? font.path : source.lexically_normal().string();
  id.size = font.size;
  const Charsource& chars = options.chars;
  id.chars = !chars.documents.empty() ? Joined("for", chars.documents)
             : !chars.chars.empty()   ? "list " + chars.chars
                                      : "default";
  return id;
}

// The set's glyphs against the line of its em: the tallest above and below the baseline.
bool Checkheight(const Planner& p, const Setidentity& look, std::string& error) {
  const Linegeometry line = Setline(look);
  if (p.ascent <= Roomabove(line) && p.height - p.ascent <= Roombelow(line)) return true;
  error = p.source.path + ": its glyphs reach " + std::to_string(p.ascent) +
          " rows above the baseline and " + std::to_string(p.height - p.ascent) +
          " below; the line of its size has room for " + std::to_string(Roomabove(line)) +
          " and " + std::to_string(Roombelow(line));
  return false;
}

}  // namespace

Setidentity Askedlook(const Buildoptions& options) {
  Setidentity id;
  id.size = options.points10 > 0 && options.ydpi > 0 ? (options.points10 * options.ydpi + 360) / 720
                                                      : options.size;
  id.face = options.face;
  id.magnify = options.magnify;
  id.points10 = options.points10;
  id.xdpi = options.xdpi, id.ydpi = options.ydpi;
  return id;
}

int Magnifyfor(const Sourcefont& font, const Buildoptions& options) {
  if (options.points10 <= 0 || font.outline || font.size <= 0) return options.magnify;
  return std::max(1, Setem(Askedlook(options)).y64 / 64 / font.size);
}

Linegeometry Setline(const Setidentity& look) {
  const Em em = Setem(look);
  return Linefor(em.x64, em.y64, INT16_MAX);
}

bool Newbuiltset(const std::string& source, const Buildoptions& options, Builtset& set,
                 std::string& error) {
  set = Builtset{};
  Wanted w;
  if (!Wantedchars(options.chars, w, error)) return false;
  const std::unordered_set<char32_t> wanted = Wantedset(w);
  if (options.points10 > 0 && (options.xdpi <= 0 || options.ydpi <= 0)) {
    error = "a size in points is for a printer resolution: name it (--dpi 300, or 180 for a 24-pin printer)";
    return false;
  }
  if (options.points10 > 0 && options.magnify != 1) {
    error = "--magnify is for a size in pixels; a size in points is drawn at that size";
    return false;
  }
  const Setidentity look = Askedlook(options);
  const Em em = Setem(look);
  const int pixels = look.points10 > 0 ? (std::max(em.x64, em.y64) + 32) / 64 : look.size * look.magnify;
  if (pixels > maxsize) {
    error = "glyphs of " + std::to_string(pixels) +
            " pixels (the size, times --magnify): the largest a set holds are " + std::to_string(maxsize);
    return false;
  }
  Sourcefont font;
  const Linegeometry line = Setline(look);
  const Sourceoptions read{options.size, options.face, &wanted, line, options.points10, options.xdpi,
                           options.ydpi};
  if (!Readsource(source, read, font, error) || !Magnify(font, Magnifyfor(font, options), line, error))
    return false;
  return Newbuiltset(font, w, options, set, error);
}

bool Newbuiltset(const Sourcefont& font, const Wanted& w, const Buildoptions& options,
                 Builtset& set, std::string& error) {
  set = Builtset{};
  Planner p(font);
  const Setidentity look = Identity(font, options);
  p.gap = options.gap >= 0 ? options.gap : Sourcegap(font, Setem(look).x64 / 64);
  if (!Plan(p, w, error) || !Checkwidths(p, error) || !Checkheight(p, look, error)) return false;
  int widest = 1;
  for (const Fontplan& f : p.fonts)
    for (const Placed& g : f.glyphs) widest = std::max(widest, g.width);
  for (int k = 0; k < setsize; ++k) {
    const char* failure = nullptr;
    if (!(Fontat(set.fonts, k) = Drawfont(p, k, widest, failure))) {
      error = std::string("out of memory: ") + failure;
      error.pop_back();  // the line end
      Freebuiltset(set);
      return false;
    }
    for (const Placed& g : p.fonts[k].glyphs)
      set.entries.push_back({g.c, Codeat(k, static_cast<uint8_t>(g.glyph))});
  }
  std::sort(set.entries.begin(), set.entries.end(),
            [](const Mapentry& a, const Mapentry& b) { return a.code < b.code; });
  set.missing = std::move(p.missing);
  set.leftout = std::move(p.leftout);
  set.height = p.height, set.ascent = p.ascent, set.gap = p.gap;
  set.note = w.note;
  set.identity = look;
  return true;
}

void Freebuiltset(Builtset& set) {
  Freeset(set.fonts);
  set = Builtset{};
}
