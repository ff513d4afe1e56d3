// The set for documents follows the source font, size and face that a set's map names, and
// falls back to the font given when the map names none.
#include "fontsrc/documentset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "fontsrc/buildset.h"
#include "tests/support/tempdir.h"

namespace {

// 16 rows of row, as a .hex line.
std::string Hexline(char32_t c, const char* row) {
  char head[16];
  std::snprintf(head, sizeof head, "%04X:", static_cast<unsigned>(c));
  std::string line = head;
  for (int r = 0; r < 16; ++r) line += row;
  return line + "\n";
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
    Textset* set = Newdocumentset(named ? dir / "set" : dir / "none", dir / "fallback.hex",
                                  {dir / "doc.txt"}, error);
    ASSERT_NE(set, nullptr) << error;
    EXPECT_EQ(set->map.code.count(U'中'), named ? 1u : 0u);
    const GlyphCode code = set->map.code.at(U'啊');
    const Font* f = set->fonts.table[code >> 8 & 0x3F];
    EXPECT_EQ(f->widths[code & 0xFF], named ? 16 : 8) << "the named font's 16 columns or the other's 8";
    Freetextset(set);
  }
}

// The glyph of c as strip rows, '#' for ink.
std::string Glyph(const FontSet& fonts, const Charmap& map, char32_t c) {
  const GlyphCode code = map.code.at(c);
  const Font* f = code & 0x8000 ? fonts.pinyin : fonts.table[code >> 8 & 0x3F];
  std::string rows;
  for (int y = 0; y < f->height; ++y)
    for (int x = f->locns[code & 0xFF]; x < f->locns[code & 0xFF] + f->widths[code & 0xFF]; ++x)
      rows += f->bits[y * f->rowbytes + x / 8] >> (7 - x % 8) & 1 ? '#' : '.';
  return rows;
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
  Textset* set = Newdocumentset(dir / "set", "/none", {dir / "doc.txt"}, error);
  ASSERT_NE(set, nullptr) << error;
  EXPECT_EQ(Glyph(set->fonts, set->map, U'田'), faces[2]);
  Freetextset(set);
}

}  // namespace
