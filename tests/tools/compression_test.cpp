// glyphlp's finer laser streams packed: by default and with --compression tiff the rows go in
// PCL's methods 2 and 3 (blank rows skipped), and the preview renders them dot for dot as the
// rows sent as they are (--compression none); the 75-dpi stream stays glyphprint's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/tutorsets.h"

namespace {

class Compression : public Tutorsets {
 protected:
  // The tutor printed with args into NAME.prn, previewed as NAME-1.png ...; the stream.
  std::string Print(const std::string& name, const std::string& args) {
    const Ran r = Runtool(dir, "glyphlp", args + " -o " + name + ".prn '" + tutor + "'");
    EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    const Ran shown = Runtool(dir, "glyphpreview", "--png " + name + " " + name + ".prn");
    EXPECT_EQ(shown.status, 0) << args << "\n" << shown.err;
    return Slurp(dir / (name + ".prn"));
  }
  int Sheets(const std::string& name) {
    int n = 0;
    while (std::filesystem::exists(dir / (name + "-" + std::to_string(n + 1) + ".png"))) ++n;
    return n;
  }
};

TEST_F(Compression, PackedRowsPreviewAsTheRowsAsTheyAre) {
  for (int magnify : {2, 4}) {
    Build(magnify);
    const std::string dpi = std::to_string(75 * magnify);
    SCOPED_TRACE(dpi + " dpi");
    const std::string base = "-P laser --resolution " + dpi + " --fonts set" + std::to_string(magnify);
    const std::string plain = Print("none" + dpi, base + " --compression none");
    const std::string delta = Print("delta" + dpi, base);
    const std::string tiff = Print("tiff" + dpi, base + " --compression tiff");
    // Method 0 only, as the print utility sends rows; the packed streams set their method.
    EXPECT_EQ(plain.find("\x1B*b2m"), std::string::npos);
    EXPECT_EQ(plain.find("\x1B*b3m"), std::string::npos);
    EXPECT_NE(delta.find("\x1B*b3m"), std::string::npos);
    EXPECT_EQ(tiff.find("\x1B*b3m"), std::string::npos);
    EXPECT_NE(tiff.find("\x1B*b2m"), std::string::npos);
    EXPECT_LT(delta.size() * 8, plain.size());
    EXPECT_LT(tiff.size() * 4, plain.size());
    const int sheets = Sheets("none" + dpi);
    EXPECT_GT(sheets, 20);
    for (const char* packed : {"delta", "tiff"}) {
      ASSERT_EQ(Sheets(packed + dpi), sheets) << packed;
      for (int n = 1; n <= sheets; ++n) {
        const std::string page = "-" + std::to_string(n) + ".png";
        ASSERT_TRUE(Slurp(dir / (packed + dpi + page)) == Slurp(dir / ("none" + dpi + page)))
            << packed << " page " << n;
      }
    }
  }
}

TEST_F(Compression, TheSeventyFiveDpiStreamStaysAsItIs) {
  Build(1);
  const std::string usual = Print("usual", "-P laser --fonts set1");
  EXPECT_TRUE(Print("none", "-P laser --compression none --fonts set1") == usual);
  EXPECT_EQ(usual.find("\x1B*b2m"), std::string::npos);
  EXPECT_EQ(usual.find("\x1B*b3m"), std::string::npos);
  const struct {
    std::string args;
    std::string err;
  } cases[] = {
      {"-P laser --compression tiff",
       "glyphlp: the 75-dpi stream is sent as it is; --compression tiff is for --resolution 150 or 300\n"},
      {"-P laser --resolution 75 --compression delta-row",
       "glyphlp: the 75-dpi stream is sent as it is; --compression delta-row is for --resolution 150 or 300\n"},
      {"-P pro --compression none", "glyphlp: --compression is for -P laser\n"},
      {"-P laser --compression lzw", "glyphlp: --compression: is delta-row, tiff or none, not lzw\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Ran r = Runtool(dir, "glyphlp", c.args + " --fonts set1 -o out.prn '" + tutor + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.prn"));
  }
}

}  // namespace
