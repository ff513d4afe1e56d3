// Drawglyph against a per-pixel expectation, on fonts built here record by record.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "fonts/font.h"
#include "graphics/graphics.h"
#include "tests/graphics/picture.h"

namespace {

// A font whose glyph for code c is a (c mod 7 + 1)-wide pseudo-random block pattern, laid side
// by side in the strip image; tables with the extra element past the last code.
struct Testfont {
  Font f{};
  std::vector<uint8_t> offsets, widths, bits;
  std::vector<int16_t> locns;

  Testfont(int first, int last, int height, int ascent, int bearing, bool fixed, int cellwidth) {
    const int n = last - first + 1;
    offsets.assign(n + 1, 0);
    widths.assign(n + 1, 0);
    locns.assign(n + 1, 0);
    int x = 0;
    for (int i = 0; i < n; ++i) {
      widths[i] = static_cast<uint8_t>((first + i) % 7 + 1);
      locns[i] = static_cast<int16_t>(x);
      x += widths[i];
    }
    widths[n] = 3;  // the element past the last code: drawn for widths of 0xFF
    locns[n] = static_cast<int16_t>(x);
    x += 3;
    f.rowbytes = static_cast<uint16_t>((x + 7) / 8);
    bits.assign(f.rowbytes * height, 0);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 37 + 11);
    f.fixed = fixed;
    f.first = static_cast<uint16_t>(first);
    f.last = static_cast<uint16_t>(last);
    f.cellwidth = static_cast<uint8_t>(cellwidth);
    f.bearing = static_cast<uint8_t>(bearing);
    f.height = static_cast<uint8_t>(height);
    f.ascent = static_cast<uint8_t>(ascent);
    f.offsets = offsets.data();
    f.widths = widths.data();
    f.bits = bits.data();
    f.locns = locns.data();
  }
  int strip(int x, int y) const { return (bits[y * f.rowbytes + x / 8] >> (7 - x % 8)) & 1; }
};

// What Drawglyph must leave on dst for style (after taking out the underline bit).
void Expect(const Testfont& t, Picture& want, Point pen, int c, unsigned style, bool underline) {
  unsigned i = c - t.f.first;
  if (t.f.widths[i] == 0xFF) i = t.f.last - t.f.first + 1;
  const int w = static_cast<int8_t>(t.f.widths[i]);
  const int gx = pen.x - t.f.bearing, gy = pen.y - t.f.ascent;
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < want.bm.width && y < want.bm.height; };
  for (int r = 0; r < t.f.height; ++r)
    for (int k = 0; k < w; ++k) {
      const int sx = t.locns[i] + k;
      if (!inside(gx + k, gy + r) || sx < 0 || sx >= t.f.rowbytes * 8) continue;
      const int v = t.strip(sx, r);
      want.set(gx + k, gy + r, style == 1 ? !v : v);
    }
  if (underline)
    for (int k = 0; k < w; ++k)
      if (inside(gx + k, pen.y) && pen.x + k < want.bm.width)
        want.set(gx + k, pen.y, style == 1 || style == 3 ? 0 : 1);
}

TEST(Drawglyph, ProportionalGlyphWithBearing) {
  Testfont t(0, 80, 12, 9, 1, false, 0);
  t.widths[0x41] = 10;
  Picture dst(200, 25), want(200, 25);
  Point pen{100, 17};
  curstyle = 0;
  Expect(t, want, pen, 0x41, 0, false);
  EXPECT_EQ(Drawglyph(dst.bm, t.f, pen, 0x141), 11);  // only the low 8 bits count
  EXPECT_EQ(pen.x, 111);
  EXPECT_EQ(pen.y, 17);
  EXPECT_TRUE(dst == want) << "expected:\n" << Dump(want) << "actual:\n" << Dump(dst);
  for (int x = 0; x < 200; ++x) {
    if (x < 99 || x > 108)
      for (int y = 0; y < 25; ++y) { ASSERT_EQ(dst.get(x, y), 0) << x << "," << y; }
  }
}

TEST(Drawglyph, FixedPitchAdvancesByTheCell) {
  Testfont t(0, 40, 8, 6, 0, true, 24);
  Picture dst(300, 16);
  Point pen{0, 10};
  for (int c = 1; c < 10; ++c) EXPECT_EQ(Drawglyph(dst.bm, t.f, pen, static_cast<uint16_t>(c)), 24);
  EXPECT_EQ(pen.x, 9 * 24);
}

TEST(Drawglyph, WidthFFDrawsTheElementPastTheLastCode) {
  Testfont t(32, 90, 10, 8, 0, false, 0);
  t.widths[0x50 - 32] = 0xFF;
  Picture dst(64, 16), want(64, 16);
  Point pen{5, 10};
  curstyle = 0;
  Expect(t, want, pen, 0x50, 0, false);
  EXPECT_EQ(Drawglyph(dst.bm, t.f, pen, 0x50), 3);
  EXPECT_TRUE(dst == want) << "expected:\n" << Dump(want) << "actual:\n" << Dump(dst);
}

TEST(Drawglyph, CodesOutsideTheFontDrawNothing) {
  Testfont t(32, 90, 10, 8, 0, false, 0);
  Picture dst(64, 16);
  for (uint16_t code : {31, 91, 255, 0x100 + 20}) {
    Point pen{5, 10};
    curstyle = 0x80;
    EXPECT_EQ(Drawglyph(dst.bm, t.f, pen, code), -1);
    EXPECT_EQ(pen.x, 5);
    EXPECT_EQ(curstyle, 0x80);
  }
  for (std::size_t i = 0; i < dst.bytes(); ++i) EXPECT_EQ(dst.bm.bits[i], 0);
  curstyle = 0;
}

TEST(Drawglyph, Styles) {
  struct {
    uint16_t before;
    uint16_t after;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0x80, 0}, {0x81, 1}, {0x83, 3}, {0x82, 2}};
  Testfont t(0, 60, 12, 9, 2, false, 0);
  for (auto& c : cases) {
    Picture dst(64, 25), want(64, 25);
    dst.set(0, 0, 1);
    want.set(0, 0, 1);
    Point pen{20, 17};
    curstyle = c.before;
    Expect(t, want, pen, 0x33, c.before & 0x7F, c.before & 0x80);
    Drawglyph(dst.bm, t.f, pen, 0x33);
    EXPECT_EQ(curstyle, c.after) << c.before;
    EXPECT_TRUE(dst == want) << "style " << c.before << "\nexpected:\n" << Dump(want) << "actual:\n" << Dump(dst);
  }
  // The underline bit is taken out: a second glyph without resetting draws no underline.
  Picture dst(64, 25), want(64, 25);
  curstyle = 0x80;
  Point pen{10, 17};
  Point wpen = pen;
  Expect(t, want, wpen, 0x30, 0, true);
  wpen.x = static_cast<int16_t>(wpen.x + t.widths[0x30] + 2);
  Expect(t, want, wpen, 0x31, 0, false);
  Drawglyph(dst.bm, t.f, pen, 0x30);
  Drawglyph(dst.bm, t.f, pen, 0x31);
  EXPECT_TRUE(dst == want) << "expected:\n" << Dump(want) << "actual:\n" << Dump(dst);
  curstyle = 0;
}

// A glyph hanging over any edge is cut at the destination's bounds (nothing of it wraps into
// another row) and the pen still advances.
TEST(Drawglyph, GlyphsOverTheEdgesAreClipped) {
  Testfont t(0, 60, 20, 15, 3, false, 0);
  const Point pens[] = {{1, 17}, {-4, 17}, {60, 17}, {62, 17}, {30, 3}, {30, 26}, {30, -2}, {30, 40}, {100, 100}};
  for (unsigned style : {0u, 1u, 0x80u}) {
    for (Point start : pens) {
      Picture dst(64, 25), want(64, 25);
      Point pen = start;
      curstyle = static_cast<uint16_t>(style);
      Expect(t, want, pen, 0x37, style & 0x7F, style & 0x80);
      const int adv = Drawglyph(dst.bm, t.f, pen, 0x37);
      EXPECT_EQ(adv, t.widths[0x37] + 3);
      EXPECT_EQ(pen.x, start.x + adv);
      EXPECT_TRUE(dst == want) << "pen " << start.x << "," << start.y << " style " << style
                               << "\nexpected:\n" << Dump(want) << "actual:\n" << Dump(dst);
    }
  }
  curstyle = 0;
}

// Glyphs of every width around the 56 pixels that one 8-byte row access holds, from the start,
// the middle and the very end of the strip, at every place around and inside a destination
// whose rows end mid-byte: those fully inside take the drawer's unclipped path, those whose
// 8-byte accesses would pass the last bytes of either bitmap and those over an edge do not,
// and all must match the model.
TEST(Drawglyph, EveryWidthAndPlace) {
  Testfont t(0, 80, 16, 12, 0, false, 0);
  const int stripwidth = t.f.rowbytes * 8;
  curstyle = 0;
  for (int w : {1, 7, 8, 9, 31, 49, 55, 56, 57, 64}) {
    for (int locn : {0, 3, 61, stripwidth - w}) {
      t.widths[0x41] = static_cast<uint8_t>(w);
      t.locns[0x41] = static_cast<int16_t>(locn);
      for (int y = 10; y <= 17; ++y)
        for (int x = -3; x <= 64 - w; ++x) {
          Picture dst(61, 19), want(61, 19);
          Point pen{static_cast<int16_t>(x), static_cast<int16_t>(y)};
          Expect(t, want, pen, 0x41, 0, false);
          ASSERT_EQ(Drawglyph(dst.bm, t.f, pen, 0x41), w);
          ASSERT_TRUE(dst == want) << "width " << w << " locn " << locn << " pen " << x << "," << y
                                   << "\nexpected:\n" << Dump(want) << "actual:\n" << Dump(dst);
        }
    }
  }
}

// A strip of more than 4095 bytes a row is wider than a bitmap can be (its width is signed
// 16-bit): such a glyph draws nothing, however it could be reached, and the pen still moves.
TEST(Drawglyph, StripsWiderThanABitmapDrawNothing) {
  Testfont t(0, 80, 16, 12, 0, false, 0);
  for (int rowbytes : {4095, 4096}) {
    t.bits.assign(rowbytes * 16, 0xA5);
    t.f.bits = t.bits.data();
    t.f.rowbytes = static_cast<uint16_t>(rowbytes);
    Picture dst(64, 25), want(64, 25);
    Point pen{9, 17};
    curstyle = 0;
    if (rowbytes == 4095) Expect(t, want, pen, 0x41, 0, false);
    EXPECT_EQ(Drawglyph(dst.bm, t.f, pen, 0x41), t.widths[0x41]);
    EXPECT_TRUE(dst == want) << "rowbytes " << rowbytes << "\nexpected:\n" << Dump(want)
                             << "actual:\n" << Dump(dst);
  }
}

// Drawglyphs against Drawglyph called for each glyph in turn: random runs of glyphs from fonts
// of several heights, ascents, bearings and pitches (some taller than a window, some wider
// than 64 pixels, widths of 0, 0xFF and below 0, codes outside the font, glyphs that run past
// their strip's rows, combining marks), along lines that cross 64-pixel windows and run over
// the edges of destinations whose rows end mid-byte and mid-word, under every style, drawn
// through cells kept from run to run and without cells. Every byte of the destination, the
// pen and curstyle must come out the same.
TEST(Drawglyphs, SameAsDrawglyphInTurn) {
  std::vector<Testfont> fonts;
  fonts.emplace_back(0, 80, 16, 12, 0, false, 0);
  fonts.emplace_back(0, 80, 16, 14, 0, false, 0);  // another ascent: other rows of the line
  fonts.emplace_back(0, 80, 12, 9, 1, false, 0);
  fonts.emplace_back(20, 90, 16, 12, 2, true, 9);
  fonts.emplace_back(0, 80, 20, 15, 0, false, 0);  // taller than a window
  fonts.emplace_back(30, 60, 1, 1, 0, false, 0);
  fonts.emplace_back(0, 80, 16, 12, 0, false, 0);  // with combining marks
  fonts.back().f.spare = markfont;
  for (int c = 0; c < 81; c += 5) fonts.back().offsets[c] = static_cast<uint8_t>(c % 9 + 1);
  std::mt19937 rng(Testseed());
  auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (Testfont& t : fonts) {
    const int n = t.f.last - t.f.first + 2, stripwidth = t.f.rowbytes * 8;
    for (int i = 0; i < n; ++i) {
      if (r(0, 5) == 0) t.widths[i] = static_cast<uint8_t>(std::array{0, 0xFF, 0xF0, 56, 64, 65}[r(0, 5)]);
      if (r(0, 5) == 0) t.locns[i] = static_cast<int16_t>(r(-9, stripwidth));
    }
  }
  const Point sizes[] = {{656, 25}, {61, 19}, {200, 30}, {130, 16}, {64, 25}, {1, 1}};
  const uint16_t styles[] = {0, 0, 0, 0, 2, 3, 1, 0x80, 0x83};
  const std::unique_ptr<Glyphcells, void (*)(Glyphcells*)> cells(Newglyphcells(), Freeglyphcells);
  ASSERT_TRUE(cells);
  for (int run = 0; run < 3000; ++run) {
    const bool withcells = run % 4 != 3;
    const Point size = sizes[r(0, 5)];
    Picture dst(size.x, size.y);
    dst.randomize(rng);
    Picture want(dst);
    std::vector<Fontglyph> glyphs(r(0, 80));
    for (Fontglyph& g : glyphs) {
      const Testfont& t = fonts[r(0, 9) < 7 ? r(0, 1) : r(0, 6)];
      g = {&t.f, static_cast<uint16_t>(r(0, 3) == 0 ? r(0, 0x1FF) : r(t.f.first, t.f.last))};
    }
    const Point start{static_cast<int16_t>(r(-12, size.x + 4)), static_cast<int16_t>(r(-2, size.y + 16))};
    const uint16_t style = styles[r(0, 8)];
    Point pen = start, wantpen = start;
    curstyle = style;
    int inside = 0;
    for (const Fontglyph& g : glyphs) {
      Drawglyph(want.bm, *g.font, wantpen, g.code);  // its result is an advance, which may be -1
      inside += (g.code & 0xFF) >= g.font->first && (g.code & 0xFF) <= g.font->last;
    }
    const uint16_t wantstyle = curstyle;
    curstyle = style;
    EXPECT_EQ(Drawglyphs(dst.bm, pen, glyphs.data(), static_cast<int>(glyphs.size()),
                         withcells ? cells.get() : nullptr),
              inside ? inside : -1);
    const bool same = std::memcmp(dst.mem.get(), want.mem.get(), dst.bytes()) == 0;
    ASSERT_TRUE(same && pen.x == wantpen.x && pen.y == wantpen.y && curstyle == wantstyle)
        << "run " << run << (withcells ? "" : " without cells") << ": " << glyphs.size()
        << " glyphs on " << size.x << "x" << size.y
        << " from " << start.x << "," << start.y << " style " << style << " pen " << pen.x
        << " (want " << wantpen.x << ") curstyle " << curstyle << " (want " << wantstyle << ")\n"
        << "expected:\n" << Dump(want) << "actual:\n" << Dump(dst);
  }
  curstyle = 0;
}

// Cells for more fonts than they keep: the glyphs of the fonts past the 64th are drawn without
// them, and every font's glyphs come out as Drawglyph draws them, again and again.
TEST(Drawglyphs, MoreFontsThanCellsKeep) {
  std::deque<Testfont> fonts;
  for (int k = 0; k < 70; ++k) {
    fonts.emplace_back(0, 40, 16, 12, 0, false, 0);
    for (uint8_t& b : fonts.back().bits) b = static_cast<uint8_t>(b * (k + 3) + k);
  }
  const std::unique_ptr<Glyphcells, void (*)(Glyphcells*)> cells(Newglyphcells(), Freeglyphcells);
  ASSERT_TRUE(cells);
  curstyle = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < 70; ++k) {
      std::vector<Fontglyph> glyphs;
      for (int c = 0; c < 60; ++c)
        glyphs.push_back({&fonts[(k + c / 7) % 70].f, static_cast<uint16_t>((c * 11 + k) % 41)});
      Picture dst(656, 25), want(656, 25);
      Point pen{5, 17}, wantpen{5, 17};
      for (const Fontglyph& g : glyphs) Drawglyph(want.bm, *g.font, wantpen, g.code);
      EXPECT_EQ(Drawglyphs(dst.bm, pen, glyphs.data(), 60, cells.get()), 60);
      ASSERT_TRUE(dst == want && pen.x == wantpen.x) << "pass " << pass << " font " << k << "\n"
                                                     << "expected:\n" << Dump(want) << "actual:\n" << Dump(dst);
    }
}

}  // namespace

namespace {

// A font of two letters and two combining marks side by side in its strip: a letter inked
// above the baseline (code 1), a mark above (2) and one below it (3), both 5 left of the pen,
// and a letter that reaches below the baseline (4). Its glyphs are 8 rows, 6 above the baseline.
struct Markfont {
  Picture strip = Parse({
      "........................",
      "........................",
      "......####..............",
      ".####.........####......",
      ".####.........####......",
      ".####.........####......",
      "..............####......",
      "..........####..........",
  });
  uint8_t offsets[6] = {0, 0, 5, 5, 0, 0}, widths[6] = {0, 6, 4, 4, 6, 0};
  int16_t locns[6] = {0, 0, 6, 10, 14, 0};
  Font f{};
  Markfont() {
    f.last = 4, f.rowbytes = 3, f.height = 8, f.ascent = 6, f.descent = 2, f.spare = markfont;
    f.offsets = offsets, f.widths = widths, f.locns = locns, f.bits = strip.bm.bits;
  }
};

// Codes drawn one after another from pen x 2 on baseline row 8 of a 14 x 12 bitmap; each mark
// returns 0 and leaves the pen.
Picture Drawcodes(const Font& f, std::initializer_list<int> codes, uint16_t style = 0) {
  Picture dst(14, 12);
  Point pen{2, 8};
  for (int c : codes) {
    curstyle = style;
    const int16_t before = pen.x;
    const int16_t adv = Drawglyph(dst.bm, f, pen, static_cast<uint16_t>(c));
    if (Markoffset(f, static_cast<unsigned>(c))) {
      EXPECT_EQ(adv, 0) << c;
      EXPECT_EQ(pen.x, before) << c;
    }
  }
  curstyle = 0;
  return dst;
}

TEST(Drawglyph, MarksLieOverTheCharacterBefore) {
  const Markfont m;
  const struct {
    const char* name;
    std::initializer_list<int> codes;
    Picture want;
  } cases[] = {
      {"a mark with nothing before it, cut at the bitmap's left edge", {2},
       Parse({"..............", "..............", "..............", "..............",
              "#.............", "..............", "..............", "..............",
              "..............", "..............", "..............", "..............",})},
      {"a mark over a letter rises clear of its ink, the letter kept", {1, 2},
       Parse({"..............", "..............", "..............", "...####.......",
              "..............", "...####.......", "...####.......", "...####.......",
              "..............", "..............", "..............", "..............",})},
      {"marks stack, and stop at the bitmap's top", {1, 2, 2, 2},
       Parse({"...####.......", "...####.......", "..............", "...####.......",
              "..............", "...####.......", "...####.......", "...####.......",
              "..............", "..............", "..............", "..............",})},
      {"a mark below, nothing under the letter: where the font has it", {1, 3},
       Parse({"..............", "..............", "..............", "..............",
              "..............", "...####.......", "...####.......", "...####.......",
              "..............", "...####.......", "..............", "..............",})},
      {"a mark below a descender moves down", {4, 3},
       Parse({"..............", "..............", "..............", "..............",
              "..............", "..####........", "..####........", "..####........",
              "..####........", "..............", "...####.......", "..............",})},
      {"a letter after the mark draws beside the letter it marks", {1, 2, 1},
       Parse({"..............", "..............", "..............", "...####.......",
              "..............", "...####..####.", "...####..####.", "...####..####.",
              "..............", "..............", "..............", "..............",})},
  };
  for (const auto& c : cases) {
    const Picture got = Drawcodes(m.f, c.codes);
    EXPECT_TRUE(got == c.want) << c.name << "\n" << Dump(got);
  }
}

// The offsets mean nothing without the font's mark byte: the same glyphs draw and advance as
// any glyph does, so fonts made before marks draw as they always did.
TEST(Drawglyph, OffsetsWithoutTheMarkByteChangeNothing) {
  Markfont m;
  for (uint8_t spare : {0, 1, 0xFF}) {
    m.f.spare = spare;
    Picture dst(14, 12);
    Point pen{2, 8};
    EXPECT_EQ(Drawglyph(dst.bm, m.f, pen, 1), 6);
    EXPECT_EQ(Drawglyph(dst.bm, m.f, pen, 2), 4);
    EXPECT_EQ(pen.x, 12);
    const Picture want = Parse({
        "..............", "..............", "..............", "..............",
        "........####..", "...####.......", "...####.......", "...####.......",
        "..............", "..............", "..............", "..............",
    });
    EXPECT_TRUE(dst == want) << int{spare} << "\n" << Dump(dst);
  }
}

// Inverted, a mark clears its own pixels on the letter's dark cell and does not move.
TEST(Drawglyph, InvertedMarksClearTheirPixels) {
  const Markfont m;
  const Picture got = Drawcodes(m.f, {1, 2}, 1);
  const Picture want = Parse({
      "..............", "..............", "..######......", "..######......",
      "..#....#......", "..#....#......", "..#....#......", "..#....#......",
      "..######......", "..######......", "..............", "..............",
  });
  EXPECT_TRUE(got == want) << Dump(got);
}

}  // namespace
