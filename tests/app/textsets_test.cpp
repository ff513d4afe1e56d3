// The font sets of text jobs, one a printer kind the application prints on: from a set
// directory that keeps a folder for each finer resolution (as the build's and the installed
// sets are), from one that holds the 75-dpi set alone, and from one that is itself a finer set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/text.h"
#include "tests/support/tempdir.h"

namespace {

const std::string sets = GP_BUILD_DIR "/fontset";

int Row(const Printerkind& k) { return static_cast<int>(&k - printerkinds); }
const Printerkind& Laser(int dpi) { return *Rasterat(dpi); }

class Textsetstest : public testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    if (!std::filesystem::exists(sets + "/300dpi/qlm.map", ec) || !std::filesystem::exists(sets + "/qlm.map", ec))
      GTEST_SKIP() << "no font sets in " << sets << " (unifont and fonts-arphic-uming)";
  }
  // The files of a set directory copied, its folders left out.
  void Copyset(const std::string& from, const std::string& to) {
    std::filesystem::create_directory(to);
    for (const auto& e : std::filesystem::directory_iterator(from))
      if (e.is_regular_file()) std::filesystem::copy_file(e.path(), to + "/" + e.path().filename().string());
  }
  Tempdir dir;
};

TEST_F(Textsetstest, EachKindGetsTheSetMadeForIt) {
  std::string error;
  Textsets* t = Newtextsets(sets, error);
  ASSERT_NE(t, nullptr) << error;
  for (const Printerkind* k : {&laserkind, &dotskind, &Laser(150), &Laser(300), &dots24kind}) {
    SCOPED_TRACE(Dpiname(k->xdpi, k->ydpi));
    ASSERT_NE(t->of[Row(*k)], nullptr) << t->why[Row(*k)];
    EXPECT_EQ(Unfit(t->of[Row(*k)]->map.identity, *k), "");
  }
  // The 75-dpi set serves both of the print utility's kinds, loaded once.
  EXPECT_EQ(t->of[Row(laserkind)], t->of[Row(dotskind)]);
  EXPECT_EQ(t->of[Row(Laser(300))]->map.identity.xdpi, 300);
  EXPECT_EQ(t->of[Row(dots24kind)]->map.identity.xdpi, 180);
  EXPECT_EQ(t->owned.size(), 4u);
  Freetextsets(t);
}

TEST_F(Textsetstest, AKindWithNoSetForItSaysWhy) {
  Copyset(sets, dir / "only75");
  Copyset(sets + "/300dpi", dir / "only300");
  std::string error;
  Textsets* t = Newtextsets(dir / "only75", error);
  ASSERT_NE(t, nullptr) << error;
  EXPECT_NE(t->of[Row(laserkind)], nullptr);
  for (const Printerkind* k : {&Laser(150), &Laser(300), &dots24kind}) {
    SCOPED_TRACE(Dpiname(k->xdpi, k->ydpi));
    EXPECT_EQ(t->of[Row(*k)], nullptr);
    EXPECT_NE(t->why[Row(*k)].find("not the printer's " + Dpiname(k->xdpi, k->ydpi) + " dpi"), std::string::npos)
        << t->why[Row(*k)];
  }
  Freetextsets(t);
  t = Newtextsets(dir / "only300", error);
  ASSERT_NE(t, nullptr) << error;
  EXPECT_NE(t->of[Row(Laser(300))], nullptr);
  EXPECT_EQ(t->of[Row(laserkind)], nullptr);
  EXPECT_EQ(t->of[Row(dots24kind)], nullptr);
  EXPECT_FALSE(t->why[Row(laserkind)].empty());
  Freetextsets(t);
  // None at all: no sets, and the 75-dpi line's reason.
  std::filesystem::create_directory(dir / "empty");
  EXPECT_EQ(Newtextsets(dir / "empty", error), nullptr);
  EXPECT_NE(error.find("qlm"), std::string::npos) << error;
}

}  // namespace
