#include "text/charmap.h"

#include <gtest/gtest.h>

#include "tests/printers/tempdir.h"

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
  };
  for (const auto& c : cases) {
    Charmap map;
    std::string error;
    EXPECT_FALSE(Readmap(c.path, map, error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
