#include "text/charmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/tempdir.h"
#include "text/fontset.h"

namespace {

TEST(Charmap, ReadsWhatItWrites) {
  Tempdir dir;
  const std::vector<Mapentry> entries{{U' ', 0x8020}, {U'啊', 0x0101}, {U'\U00020000', 0x0102}};
  ASSERT_TRUE(Writemap(dir / "m.map", entries));
  const std::string text = Slurp(dir / "m.map");
  EXPECT_EQ(text.substr(text.find("\nU+") + 1),
            "U+0020 0x8020\nU+554A 0x0101 啊\nU+20000 0x0102 \xF0\xA0\x80\x80\n");
  Charmap map;
  std::string error;
  ASSERT_TRUE(Readmap(dir / "m.map", map, error)) << error;
  EXPECT_EQ(map.code.size(), 3u);
  for (const Mapentry& e : entries) {
    EXPECT_EQ(map.code.at(e.character), e.code);
    EXPECT_EQ(map.character.at(e.code), e.character);
  }
}

TEST(Charmap, RefusesBadLines) {
  const struct {
    std::string text, error;
  } cases[] = {
      {"U+0041 0x8041\n\n# note\n\tU+0042 0x8042 B\nU+0043\n",
       "m.map:5: expected \"U+XXXX 0xCCCC\""},
      {"U+41 0x8041\n", "m.map:1: expected \"U+XXXX 0xCCCC\""},
      {"U+0041 0x804\n", "m.map:1: expected \"U+XXXX 0xCCCC\""},
      {"U+0041 8041\n", "m.map:1: expected \"U+XXXX 0xCCCC\""},
      {"U+D800 0x8041\n", "m.map:1: not a Unicode character"},
      {"U+110000 0x8041\n", "m.map:1: not a Unicode character"},
      {"U+0041 0x8009\n", "m.map:1: code 0x8009 has a meaning of its own"},
      {"U+0041 0x800a\n", "m.map:1: code 0x800A has a meaning of its own"},
      {"U+0041 0x0000\n", "m.map:1: code 0x0000 has a meaning of its own"},
      {"U+0041 0xFFFF\n", "m.map:1: code 0xFFFF has a meaning of its own"},
      {"U+0041 0x8041\r\nU+0042 0x8041\r\n", "m.map:2: code 0x8041 stands twice"},
      {"\xEF\xBB\xBF# map\nU+0041 0x8041\n",
       "m.map:1: begins with a UTF-8 byte order mark; a character map is UTF-8 text without one"},
      {"\xFF\xFEU\0+\0", "m.map:1: begins with a UTF-16 byte order mark; a character map is "
                          "UTF-8 text without one"},
      {"U+0041 0x8041\n#" + std::string(4095, 'x') + "\n#" + std::string(4096, 'x') + "\n",
       "m.map:3: line longer than 4096 bytes"},
      {"", "m.map: no characters in the character map"},
      // Cut short, inside the note of an entry or before its line end.
      {"U+0067 0x8067 g\nU+0068 0x8068 ", "m.map:2: the map ends inside this line: it is cut short"},
      {"U+0067 0x8067 g\nU+0068 0x8068", "m.map:2: the map ends inside this line: it is cut short"},
      {"U+0067 0x8067 g\nU+00", "m.map:2: expected \"U+XXXX 0xCCCC\""},
      {"# only a note\n\n", "m.map: no characters in the character map"},
  };
  for (const auto& c : cases) {
    Tempdir dir;
    Spill(dir / "m.map", c.text);
    Charmap map;
    std::string error;
    EXPECT_FALSE(Readmap(dir / "m.map", map, error)) << c.text;
    EXPECT_EQ(error, dir / c.error);
  }
  // A character may have two codes; text takes the first.
  Tempdir dir;
  Spill(dir / "m.map", "U+0041 0x8041\nU+0041 0x0101\n");
  Charmap map;
  std::string error;
  ASSERT_TRUE(Readmap(dir / "m.map", map, error)) << error;
  EXPECT_EQ(map.code.at(U'A'), 0x8041);
  EXPECT_EQ(map.character.at(0x0101), U'A');
}

TEST(Charmap, NamesFilesThatDoNotRead) {
  Tempdir dir;
  const struct {
    std::string path, error;
  } cases[] = {
      {dir / "none.map", dir / "none.map: cannot open the character map: No such file or directory"},
      {dir.path(), dir.path() + ": is a directory, not a character map"},
      // Its first page is not mapped, so reading it fails.
      {"/proc/self/mem", "/proc/self/mem: cannot read the character map: Input/output error"},
      // A named pipe with no writer once held the open for good; a device may never end.
      {dir / "fifo", dir / "fifo: is not a regular file, not a character map"},
      {"/dev/zero", "/dev/zero: is not a regular file, not a character map"},
  };
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  alarm(60);  // a read that waits for good ends the test, not the run
  for (const auto& c : cases) {
    Charmap map;
    std::string error;
    EXPECT_FALSE(Readmap(c.path, map, error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
  alarm(0);
}

// The identity lines come back as written; lines old readers skip, so a map with damaged or
// unknown ones still reads, and a map without them has an empty identity.
TEST(Charmap, IdentityLines) {
  Tempdir dir;
  const Setidentity id{"/usr/share/fonts/a b.ttc", "for x.txt y.txt", 20, 2, 0x0123456789abcdefull,
                       true};
  ASSERT_TRUE(Writemap(dir / "m.map", {{U'A', 0x8041}}, id));
  const std::string text = Slurp(dir / "m.map");
  EXPECT_EQ(text.substr(text.find("\n#!") + 1),
            "#! source /usr/share/fonts/a b.ttc\n#! size 20\n#! face 2\n#! chars for x.txt y.txt\n"
            "#! fonts 0123456789abcdef\nU+0041 0x8041 A\n");
  const struct {
    std::string lines;
    Setidentity id;
  } cases[] = {
      {text.substr(0, text.find("U+0041")), id},
      {"", {}},
      {"#! fonts 0123456789abcde\n#! size x\n#! colour red\n", {}},
      {"#!fonts 00000000000000ff\n#! size 9999\n#! face x\n", {"", "", 0, 0, 0xff, true}},
  };
  for (const auto& c : cases) {
    Spill(dir / "r.map", c.lines + "U+0041 0x8041\n");
    Charmap map;
    std::string error;
    ASSERT_TRUE(Readmap(dir / "r.map", map, error)) << error;
    EXPECT_EQ(map.identity.source, c.id.source) << c.lines;
    EXPECT_EQ(map.identity.chars, c.id.chars) << c.lines;
    EXPECT_EQ(map.identity.size, c.id.size) << c.lines;
    EXPECT_EQ(map.identity.face, c.id.face) << c.lines;
    EXPECT_EQ(map.identity.fonts, c.id.fonts) << c.lines;
    EXPECT_EQ(map.identity.hasfonts, c.id.hasfonts) << c.lines;
  }
}

// A size in points and a resolution come back as written, with tenths and across x down; out
// of range or malformed (an em past what a set can be, a resolution of one number and a
// letter) they are skipped as unknown lines are.
TEST(Charmap, PointsAndResolution) {
  Tempdir dir;
  Setidentity id;
  id.size = 26, id.magnify = 1, id.points10 = 105, id.xdpi = 360, id.ydpi = 180;
  ASSERT_TRUE(Writemap(dir / "m.map", {{U'A', 0x8041}}, id));
  const std::string text = Slurp(dir / "m.map");
  EXPECT_EQ(text.substr(text.find("\n#!") + 1), "#! size 26\n#! points 10.5\n#! dpi 360x180\nU+0041 0x8041 A\n");
  const struct {
    std::string lines;
    int points10, xdpi, ydpi;
  } cases[] = {
      {text.substr(0, text.find("U+0041")), 105, 360, 180},
      {"#! points 12\n#! dpi 300\n", 120, 300, 300},
      {"#! points 9999.9\n#! dpi 9999\n", 0, 0, 0},
      {"#! points 3.9\n#! dpi 59\n", 0, 0, 0},
      {"#! points 10.25\n#! dpi 360x\n", 0, 0, 0},
      {"#! points pt\n#! dpi 300y\n", 0, 0, 0},
  };
  // 10.5 pt at 360 x 180 dpi: an em of 52.5 x 26.25 dots.
  EXPECT_EQ(Setem(id).x64, 3360);
  EXPECT_EQ(Setem(id).y64, 1680);
  for (const auto& c : cases) {
    Spill(dir / "r.map", c.lines + "U+0041 0x8041\n");
    Charmap map;
    std::string error;
    ASSERT_TRUE(Readmap(dir / "r.map", map, error)) << error;
    EXPECT_EQ(map.identity.points10, c.points10) << c.lines;
    EXPECT_EQ(map.identity.xdpi, c.xdpi) << c.lines;
    EXPECT_EQ(map.identity.ydpi, c.ydpi) << c.lines;
  }
}

// FNV-1a 64 over the 23 files in load order: moving a byte from one file to the next
// changes it, and a missing or unreadable file is named.
TEST(Charmap, SetDigest) {
  Tempdir dir;
  for (int k = 0; k < setsize; ++k) Spill(dir / Fontfile(k), k == 0 ? "ab" : "");
  uint64_t digest = 0;
  std::string error;
  ASSERT_TRUE(Setdigest(dir.path(), digest, error)) << error;
  EXPECT_EQ(digest, ((0xcbf29ce484222325ull ^ 'a') * 0x100000001b3ull ^ 'b') * 0x100000001b3ull);
  Spill(dir / Fontfile(0), "a");
  Spill(dir / Fontfile(1), "b");
  uint64_t moved = 0;
  ASSERT_TRUE(Setdigest(dir.path(), moved, error)) << error;
  EXPECT_EQ(moved, digest) << "the digest is of the bytes in order, as the map says";
  Spill(dir / Fontfile(1), "c");
  ASSERT_TRUE(Setdigest(dir.path(), moved, error)) << error;
  EXPECT_NE(moved, digest);
  EXPECT_EQ(Digesttext(0xabcull), "0000000000000abc");

  std::remove((dir / "qlm21.fnt").c_str());
  EXPECT_FALSE(Setdigest(dir.path(), digest, error));
  EXPECT_EQ(error, dir / "qlm21.fnt" + ": cannot open the font: No such file or directory");
  ASSERT_EQ(mkfifo((dir / "qlm21.fnt").c_str(), 0600), 0);
  EXPECT_FALSE(Setdigest(dir.path(), digest, error));
  EXPECT_EQ(error, dir / "qlm21.fnt" + ": cannot open the font: not a regular file");
}

}  // namespace
