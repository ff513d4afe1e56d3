// The set for documents follows the source font, size and face that a set's map names, takes
// what it lacks from the fallbacks in order, and a box for what none has.
#include "fontsrc/documentset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "fontsrc/buildset.h"
#include "tests/support/tempdir.h"
#include "text/utf8.h"

namespace {

// 16 rows of row, as a .hex line.
std::string Hexline(char32_t c, const char* row) {
  char head[16];
  std::snprintf(head, sizeof head, "%04X:", static_cast<unsigned>(c));
  std::string line = head;
  for (int r = 0; r < 16; ++r) line += row;
  return line + "\n";
}

// The glyph of code as strip rows, '#' for ink.
std::string Glyphat(const FontSet& fonts, GlyphCode code) {
  const Font* f = code & 0x8000 ? fonts.pinyin : fonts.table[code >> 8 & 0x3F];
  std::string rows;
  for (int y = 0; y < f->height; ++y)
    for (int x = f->locns[code & 0xFF]; x < f->locns[code & 0xFF] + f->widths[code & 0xFF]; ++x)
      rows += f->bits[y * f->rowbytes + x / 8] >> (7 - x % 8) & 1 ? '#' : '.';
  return rows;
}

std::string Glyph(const FontSet& fonts, const Charmap& map, char32_t c) {
  return Glyphat(fonts, map.code.at(c));
}

// The look of a set whose map names source as its source font.
Setidentity Sourced(const std::string& source) {
  Setidentity look;
  look.source = source;
  return look;
}

// What a set's map names as its look.
Setidentity Look(const std::string& dir) {
  Charmap map;
  std::string error;
  EXPECT_TRUE(Readmap(dir + "/qlm.map", map, error)) << error;
  return map.identity;
}

TEST(Documentset, FollowsTheSetsSource) {
  Tempdir dir;
  // The named source has 中 and a 16-pixel 啊; the fallback only an 8-pixel 啊.
  Spill(dir / "named.hex", Hexline(U'A', "7E") + Hexline(U'啊', "7FFE") + Hexline(U'中', "0180"));
  Spill(dir / "fallback.hex", Hexline(U'A', "7E") + Hexline(U'啊', "3C"));
  Spill(dir / "doc.txt", "A啊\n");
  Buildoptions options;
  options.chars.documents = {dir / "doc.txt"};
  Builtset built;
  std::string error;
  ASSERT_TRUE(Newbuiltset(dir / "named.hex", options, built, error)) << error;
  ASSERT_TRUE(Writeset(built, dir / "set", error)) << error;
  Freebuiltset(built);

  Spill(dir / "doc.txt", "A啊中\n");
  for (const bool named : {true, false}) {
    Documentset d;
    ASSERT_TRUE(Newdocumentset(named ? Look(dir / "set") : Setidentity{}, {dir / "fallback.hex"},
                               {dir / "doc.txt"}, d, error))
        << error;
    Textset* set = d.set;
    EXPECT_EQ(set->map.code.count(U'中'), named ? 1u : 0u);
    const GlyphCode code = set->map.code.at(U'啊');
    const Font* f = set->fonts.table[code >> 8 & 0x3F];
    EXPECT_EQ(f->widths[code & 0xFF], named ? 16 : 8) << "the named font's 16 columns or the other's 8";
    Freetextset(set);
  }
}

// Each character from the first font that has it: the set's source, then the fallbacks in
// order; one that none has prints as the box, a hollow rectangle no character maps to.
TEST(Documentset, FallbacksInOrderThenTheBox) {
  Tempdir dir;
  Spill(dir / "named.hex", Hexline(U'A', "7E") + Hexline(U'啊', "7FFE"));
  Spill(dir / "first.hex", Hexline(U'啊', "3C") + Hexline(U'中', "0180"));
  Spill(dir / "second.hex", Hexline(U'中', "FFFF") + Hexline(U'文', "0FF0"));
  Spill(dir / "doc.txt", "A啊中文\U0010FFFD\n");
  Setidentity look = Sourced(dir / "named.hex");
  Documentset d;
  std::string error;
  ASSERT_TRUE(Newdocumentset(look, {dir / "first.hex", dir / "second.hex"}, {dir / "doc.txt"}, d, error))
      << error;
  const auto ink = [&](char32_t c) {
    const std::string g = Glyph(d.set->fonts, d.set->map, c);
    return std::count(g.begin(), g.end(), '#');
  };
  EXPECT_EQ(ink(U'啊'), 14 * 16);  // the source's, not the first fallback's 4 columns
  EXPECT_EQ(ink(U'中'), 2 * 16);   // the first fallback's, not the second's 16 columns
  EXPECT_EQ(ink(U'文'), 8 * 16);
  EXPECT_EQ(d.fonts, (std::vector<std::string>{dir / "named.hex", dir / "first.hex", dir / "second.hex"}));
  EXPECT_EQ(Codeof(d.set->encoding, U'\U0010FFFD'), 0);
  const GlyphCode box = d.set->encoding.replacement;
  ASSERT_NE(box, 0);
  for (const auto& [c, code] : d.set->map.code) EXPECT_TRUE(code != box || c >= 0xFDD0) << "the box is no character";
  // Its rows, top to bottom: blank, one full row, rows inked at their two ends only, a full
  // row on the baseline, blank below it.
  const Font* f = box & 0x8000 ? d.set->fonts.pinyin : d.set->fonts.table[box >> 8 & 0x3F];
  const std::string rows = Glyphat(d.set->fonts, box);
  const int w = f->widths[box & 0xFF];
  std::string shape;
  for (int y = 0; y < f->height; ++y) {
    const std::string row = rows.substr(static_cast<size_t>(y * w), static_cast<size_t>(w));
    const size_t first = row.find('#'), last = row.rfind('#');
    shape += first == std::string::npos ? ' '
             : row.find('.', first) > last ? '='
             : row.substr(first + 1, last - first - 1).find('#') == std::string::npos ? '|' : '?';
  }
  EXPECT_EQ(shape.substr(shape.find('=')), "=" + std::string(10, '|') + "=  ") << shape;
  Freetextset(d.set);
  // A fallback that cannot be read is named, once a character sends the search there.
  EXPECT_FALSE(Newdocumentset(look, {dir / "first.hex", dir / "none.hex"}, {dir / "doc.txt"}, d, error));
  EXPECT_EQ(error, dir / "none.hex" + ": cannot open: No such file or directory");
}

// Characters meant to show nothing (default ignorable: the soft hyphen, zero-width space and
// joiners, the word joiner, a variation selector, U+FEFF, a tag) print as nothing: a glyph of
// no width and no ink, whatever the font draws for them (unifont draws a dotted box named SHY,
// ZWSP, WJ ..., once printed in the middle of words), and also where no font has them (U+FEFF
// and the tag here), in place of the box. A visible format sign (U+2028 is a line end, not
// ignorable) and the box itself are untouched.
TEST(Documentset, WhatShowsNothingPrintsAsNothing) {
  Tempdir dir;
  const char32_t drawn[] = {0x00AD, 0x200B, 0x200C, 0x200D, 0x2060, 0xFE0F};
  std::string hex = Hexline(U'A', "7E");
  for (char32_t c : drawn) hex += Hexline(c, "FF");
  Spill(dir / "named.hex", hex);
  std::string doc = "A";
  for (char32_t c : {drawn[0], drawn[1], drawn[2], drawn[3], drawn[4], drawn[5], char32_t{0xFEFF},
                     char32_t{0xE0041}, char32_t{0x10FFFD}}) {
    Appendutf8(doc, c);
    doc += "A";
  }
  doc += "\n";
  Spill(dir / "doc.txt", doc);
  Setidentity look = Sourced(dir / "named.hex");
  Documentset d;
  std::string error;
  ASSERT_TRUE(Newdocumentset(look, {}, {dir / "doc.txt"}, d, error)) << error;
  const auto width = [&](char32_t c) {
    const GlyphCode code = d.set->map.code.at(c);
    const Font* f = code & 0x8000 ? d.set->fonts.pinyin : d.set->fonts.table[code >> 8 & 0x3F];
    return f->widths[code & 0xFF];
  };
  for (char32_t c : drawn) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_EQ(width(c), 0);
    EXPECT_EQ(Glyph(d.set->fonts, d.set->map, c), "");
  }
  for (char32_t c : {char32_t{0xFEFF}, char32_t{0xE0041}}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    ASSERT_NE(Codeof(d.set->encoding, c), 0);
    EXPECT_NE(Codeof(d.set->encoding, c), d.set->encoding.replacement);
    EXPECT_EQ(width(c), 0);
  }
  EXPECT_EQ(width(U'A'), 8);
  EXPECT_EQ(Codeof(d.set->encoding, U'\U0010FFFD'), 0);  // still the box
  Freetextset(d.set);
}

// A set whose source font is gone (removed or moved since the set was made; unifont
// uninstalled under the default set) still prints what it lacks: the source is passed over as
// if the map named none, and said so; once every such text was refused with "cannot open".
// Without a fallback either, the error says both; a source that opens but is no font is still
// an error.
TEST(Documentset, ASourceThatIsGoneIsPassedOver) {
  Tempdir dir;
  Spill(dir / "first.hex", Hexline(U'A', "7E") + Hexline(U'啊', "3C"));
  Spill(dir / "doc.txt", "A啊\n");
  Setidentity look = Sourced(dir / "gone.hex");
  Documentset d;
  std::string error;
  ASSERT_TRUE(Newdocumentset(look, {dir / "first.hex"}, {dir / "doc.txt"}, d, error)) << error;
  EXPECT_EQ(d.gone, dir / "gone.hex" + ": No such file or directory");
  EXPECT_EQ(d.fonts, (std::vector<std::string>{dir / "first.hex"}));
  const std::string g = Glyph(d.set->fonts, d.set->map, U'啊');
  EXPECT_EQ(std::count(g.begin(), g.end(), '#'), 4 * 16);  // first.hex's
  Freetextset(d.set);

  EXPECT_FALSE(Newdocumentset(look, {}, {dir / "doc.txt"}, d, error));
  EXPECT_EQ(error, "no font to build a set for the documents from: the set's source font " +
                       dir / "gone.hex" + ": No such file or directory, and no fallback font is "
                       "installed (Debian's unifont and fonts-unifont) or named");
  Spill(dir / "text.hex", "not a font\n");
  look.source = dir / "text.hex";
  EXPECT_FALSE(Newdocumentset(look, {dir / "first.hex"}, {dir / "doc.txt"}, d, error));
  EXPECT_NE(error.find(dir / "text.hex"), std::string::npos) << error;
}

// A set from the bitmap face of a collection: the set for documents takes the same face.
TEST(Documentset, FollowsTheSetsFace) {
  const std::string ttc = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  if (access(ttc.c_str(), R_OK) != 0) GTEST_SKIP() << ttc << " missing: install fonts-wqy-zenhei";
  Tempdir dir;
  Spill(dir / "doc.txt", "田\n");
  std::string faces[3], error;
  for (int face : {0, 2}) {
    Buildoptions options;
    options.face = face;
    options.chars.documents = {dir / "doc.txt"};
    Builtset built;
    ASSERT_TRUE(Newbuiltset(ttc, options, built, error)) << error;
    Charmap map;
    for (const Mapentry& e : built.entries) map.code.emplace(e.character, e.code);
    faces[face] = Glyph(built.fonts, map, U'田');
    if (face == 2) {
      ASSERT_TRUE(Writeset(built, dir / "set", error)) << error;
    }
    Freebuiltset(built);
  }
  ASSERT_NE(faces[0], faces[2]) << "the outline and the strike differ";
  Documentset d;
  ASSERT_TRUE(Newdocumentset(Look(dir / "set"), {}, {dir / "doc.txt"}, d, error)) << error;
  EXPECT_EQ(Glyph(d.set->fonts, d.set->map, U'田'), faces[2]);
  Freetextset(d.set);
}

}  // namespace
