// The installed tree: `cmake --install` into a fresh DESTDIR, then the installed programs run
// from there, every installed header compiles on its own, and a project outside the tree
// builds against the installed package both ways a user would (find_package and pkg-config)
// and draws exactly what the same program built in the tree draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/toolrun.h"
#include "version.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Each line of text, with the given prefix taken off those that have it (others left out).
std::set<std::string> Lines(const std::string& text, const std::string& prefix = "") {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.insert(line.substr(prefix.size()));
  return lines;
}

// text with each run of blanks and line ends as one blank: CMake wraps its warnings.
std::string Oneline(const std::string& text) {
  std::istringstream words(text);
  std::string line, word;
  while (words >> word) line += (line.empty() ? "" : " ") + word;
  return line;
}

// Without unifont or scdoc the build says so and goes on without the font set or the manual
// pages, whose targets are then absent.
TEST(Configure, WithoutTheSourceFontOrScdoc) {
  Tempdir build;
  const Ran r = Runshell(
      build, GP_CMAKE " -S " GP_SOURCE_DIR " -B " + Quote(build.path()) +
                 " -G Ninja -DCMAKE_CXX_COMPILER=" GP_CXX
                 " -DGP_FONT_SOURCE=/nonexistent/unifont.hex -DGP_OUTLINE_SOURCE=/nonexistent/uming.ttc"
                 " -DGP_SCDOC=GP_SCDOC-NOTFOUND");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string said = Oneline(r.out + r.err);  // CMake warns on standard error
  EXPECT_NE(said.find("/nonexistent/unifont.hex is missing (Debian package unifont): building "
                      "without the default font set."),
            std::string::npos)
      << r.out << r.err;
  EXPECT_NE(said.find("/nonexistent/uming.ttc is missing (Debian package fonts-arphic-uming): "
                      "building without the sets of the finer printers"),
            std::string::npos)
      << r.out << r.err;
  EXPECT_NE(said.find("scdoc is missing (Debian package scdoc): building without the manual "
                      "pages."),
            std::string::npos)
      << r.out << r.err;
  const std::set<std::string> targets =
      Lines(Runshell(build, "ninja -t targets all | cut -d: -f1").out);
  EXPECT_TRUE(targets.count("glyphprint")) << "the programs are still built";
  EXPECT_FALSE(targets.count("fontset"));
  EXPECT_FALSE(targets.count("manpages"));
}

// A package build turns the tests off: it configures without GoogleTest, and builds the
// programs and libraries without a test among them.
TEST(Configure, WithoutTheTests) {
  Tempdir build;
  const Ran r = Runshell(build, GP_CMAKE " -S " GP_SOURCE_DIR " -B " + Quote(build.path()) +
                                    " -G Ninja -DCMAKE_CXX_COMPILER=" GP_CXX
                                    " -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::set<std::string> targets =
      Lines(Runshell(build, "ninja -t targets all | cut -d: -f1").out);
  EXPECT_TRUE(targets.count("glyphprint"));
  EXPECT_TRUE(targets.count("glyphlp"));
  EXPECT_FALSE(targets.count("printjob_test"));
  EXPECT_FALSE(targets.count("layout_test"));
}

// One DESTDIR install of the build, made afresh for each test.
class Installed : public testing::Test {
 protected:
  void SetUp() override {
    const Ran r = Runshell(
        work, "DESTDIR=" + Quote(dest.path()) + " " GP_CMAKE " --install " + Quote(GP_BUILD_DIR));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  Tempdir dest, work;
  const std::string prefix = dest.path() + GP_PREFIX;
};

// The sample printed on both printer kinds with the installed programs and the installed
// font set, from a directory of their own: encoded and printed in two steps, the same stream
// as the build's programs send with the set in the build; in one step with glyphlp, the same
// stream again; and a page the installed preview renders.
class Sample : public Installed {
 protected:
  const std::string sample = GP_SOURCE_DIR "/demo/sample.txt";
  const std::string fonts = prefix + "/" GP_FONTSDIR, bin = prefix + "/bin/";

  // glyphcode encode, then glyphprint in the font set's directory.
  std::string Twosteps(const std::string& at, const std::string& set, const std::string& kind) {
    const std::string cod = work / "sample.cod", prn = work / (kind + "-2.prn");
    const Ran encode =
        Runshell(work, Quote(at + "glyphcode") + " encode --printer " +
                           (kind == "laser" ? "laser" : "dots") + " --map " +
                           Quote(set + "/qlm.map") + " " + sample + " " + Quote(cod));
    EXPECT_EQ(encode.status, 0) << encode.out << encode.err;
    const Ran print =
        Runshell(work, "cd " + Quote(set) + " && GLYPHPRINT_PRINTER=" + Quote(prn) + " " +
                           Quote(at + "glyphprint") + " -" + kind + " " + Quote(cod));
    EXPECT_EQ(print.status, 0) << print.out << print.err;
    return Slurp(prn);
  }

  std::string Onestep(const std::string& kind) {
    const std::string prn = work / (kind + "-1.prn");
    const Ran print =
        Runshell(work, "GLYPHPRINT_FONTS=" + Quote(fonts) + " " + Quote(bin + "glyphlp") + " -P " +
                           kind + " -o " + Quote(prn) + " " + sample);
    EXPECT_EQ(print.status, 0) << print.out << print.err;
    return Slurp(prn);
  }
};

TEST_F(Sample, PrintsWithTheInstalledSet) {
  if (std::string(GP_FONTSET).empty()) GTEST_SKIP() << "this build has no default font set";
  for (const std::string kind : {"laser", "pro"}) {
    const std::string built = Twosteps(GP_BUILD_DIR "/", GP_FONTSET, kind);
    EXPECT_GT(built.size(), 10000u) << kind;
    EXPECT_EQ(Twosteps(bin, fonts, kind), built) << kind;
    EXPECT_EQ(Onestep(kind), built) << kind;
    const Ran preview =
        Runshell(work, Quote(bin + "glyphpreview") + " --png " + Quote(work / kind) + " " +
                           Quote(work / (kind + "-1.prn")));
    EXPECT_EQ(preview.status, 0) << preview.out << preview.err;
    EXPECT_TRUE(fs::exists(work / (kind + "-1.png"))) << preview.out << preview.err;
  }
}

// Installed under another prefix than the build's, then moved whole, glyphlp finds the set
// installed with it from its own place, from a directory of its own and with no setting, and
// so do the finer printers theirs; with the set gone it names every place it looked and the
// ways to give one.
TEST_F(Sample, InstalledProgramsFindTheirSet) {
  if (std::string(GP_FONTSET).empty()) GTEST_SKIP() << "this build has no default font set";
  const std::string built = Twosteps(GP_BUILD_DIR "/", GP_FONTSET, "laser");
  const std::string elsewhere = work / "elsewhere", moved = work / "moved";
  const Ran install = Runshell(work, GP_CMAKE " --install " + Quote(GP_BUILD_DIR) + " --prefix " + Quote(elsewhere));
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  fs::create_directory(work / "empty");
  const auto print = [&](const std::string& root) {
    return Runshell(work, "cd empty && env -u GLYPHPRINT_FONTS " + Quote(root + "/bin/glyphlp") +
                              " -P laser -o ../out.prn " + sample);
  };
  for (const std::string& root : {elsewhere, prefix}) {
    const Ran r = print(root);
    EXPECT_EQ(r.status, 0) << root << r.err;
    EXPECT_EQ(Slurp(work / "out.prn"), built) << root;
  }
  fs::rename(elsewhere, moved);
  Ran r = print(moved);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(work / "out.prn"), built);
  // The finer printers' sets are installed beside it and found the same way: the same stream
  // as the build's programs send with the build's sets.
  if (fs::exists(GP_FONTSET "/300dpi/qlm.map"))
    for (const std::string args : {"-P laser --resolution 300", "-P dots24"}) {
      const Ran found = Runshell(work, "cd empty && env -u GLYPHPRINT_FONTS " + Quote(moved + "/bin/glyphlp") +
                                           " " + args + " -o ../finer.prn " + sample);
      EXPECT_EQ(found.status, 0) << args << ": " << found.err;
      const Ran here = Runshell(work, "GLYPHPRINT_FONTS=" + Quote(GP_FONTSET) + " " +
                                          Quote(GP_BUILD_DIR "/glyphlp") + " " + args + " -o built.prn " + sample);
      EXPECT_EQ(here.status, 0) << args << ": " << here.err;
      EXPECT_GT(Slurp(work / "built.prn").size(), 10000u) << args;
      EXPECT_EQ(Slurp(work / "finer.prn"), Slurp(work / "built.prn")) << args;
    }
  // No set there, nor where this build installs one.
  if (fs::exists(GP_PREFIX "/" GP_FONTSDIR "/qlm.map")) GTEST_SKIP() << "a set is installed in " GP_PREFIX;
  fs::remove_all(moved + "/" GP_FONTSDIR);
  r = print(moved);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyphlp: no font set found (no qlm.map) in " + moved + "/" GP_FONTSDIR ", " GP_PREFIX
                   "/" GP_FONTSDIR ", nor in the current directory " + (work / "empty") +
                   "; name one with --fonts DIR or GLYPHPRINT_FONTS=DIR, or run in its directory "
                   "(glyphfont build FONT DIR makes one)\n");
}

// Every installed program answers --version with its name and the one version number.
TEST_F(Installed, ProgramsTellTheirVersion) {
  std::istringstream programs(GP_PROGRAMS);
  for (std::string program; programs >> program;) {
    const Ran r = Runshell(work, Quote(prefix + "/bin/" + program) + " --version");
    EXPECT_EQ(r.status, 0) << program;
    EXPECT_EQ(r.out, program + " " + glyphprint_version + "\n") << program;
  }
}

TEST_F(Installed, EveryHeaderCompilesOnItsOwn) {
  const std::string root = prefix + "/" GP_INCLUDEDIR;
  int headers = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().extension() != ".h") continue;
    ++headers;
    const std::string rel = fs::relative(e.path(), root).string();
    Spill(work / "one.cpp", "#include \"" + rel + "\"\n");
    const Ran r = Runshell(
        work, GP_CXX " -std=c++20 -fsyntax-only -I" + Quote(root) + " " + Quote(work / "one.cpp"));
    EXPECT_EQ(r.status, 0) << rel << ":\n" << r.out << r.err;
  }
  EXPECT_GT(headers, 0) << "no headers under " << root;
}

// The same program built in the tree and against the installed package: one picture, one
// printer stream.
class Outside : public Installed {
 protected:
  void Expectsame(const std::string& program) {
    for (const char* what : {"pbm", "laser"}) {
      const Ran want = Runshell(work, GP_BUILD_DIR "/examples/bitmapdemo " + std::string(what));
      const Ran got = Runshell(work, Quote(program) + " " + what);
      ASSERT_EQ(want.status, 0) << want.out << want.err;
      EXPECT_EQ(got.status, 0);
      EXPECT_EQ(got.out, want.out) << what;
    }
  }
};

TEST_F(Outside, BuildsWithFindPackage) {
  const std::string out = work / "out";
  const Ran configure = Runshell(
      work, GP_CMAKE " -S " GP_SOURCE_DIR "/examples/installed -B " + Quote(out) +
                " -G Ninja -DCMAKE_CXX_COMPILER=" GP_CXX " '-DCMAKE_CXX_FLAGS=" GP_SANITIZE_FLAGS
                "'"
                " -DCMAKE_PREFIX_PATH=" +
                Quote(prefix));
  ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
  const Ran build = Runshell(work, GP_CMAKE " --build " + Quote(out));
  ASSERT_EQ(build.status, 0) << build.out << build.err;
  Expectsame(out + "/bitmapdemo");
}

TEST_F(Outside, BuildsWithPkgConfig) {
  // The .pc files find the prefix from their own place, inside the DESTDIR.
  const std::string env = "PKG_CONFIG_PATH=" + Quote(prefix + "/" GP_LIBDIR "/pkgconfig") + " ";
  const Ran flags =
      Runshell(work, env + "pkg-config --cflags --libs glyphprint-windows glyphprint-printers");
  ASSERT_EQ(flags.status, 0) << flags.out << flags.err;
  const std::string program = work / "bitmapdemo";
  std::string link = flags.out;
  link.erase(link.find_last_not_of(" \n") + 1);  // one command line
  const Ran build =
      Runshell(work, GP_CXX " -std=c++20 " GP_SANITIZE_FLAGS " -o " + Quote(program) +
                         " " GP_SOURCE_DIR "/examples/installed/bitmapdemo.cpp " + link);
  ASSERT_EQ(build.status, 0) << build.out << build.err;
  Expectsame(program);
}

// The Debian package made by cpack holds exactly what the install puts in place, recommends
// the default sets' source fonts, and depends on the package of every shared library an
// installed program needs.
TEST_F(Installed, DebianPackage) {
  if (Runshell(work, "command -v dpkg-shlibdeps").status != 0)
    GTEST_SKIP() << "dpkg-shlibdeps is missing (Debian package dpkg-dev)";
  const Ran pack = Runshell(
      work, "cd " + Quote(GP_BUILD_DIR) + " && " GP_CPACK " -G DEB -B " + Quote(work / "deb"));
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  const Ran deb = Runshell(work, "ls " + Quote(work / "deb") + "/glyphprint_*.deb");
  ASSERT_EQ(deb.status, 0) << deb.out << deb.err;
  const std::string file = Quote(*Lines(deb.out).begin());

  std::set<std::string> installed;
  for (const auto& e : fs::recursive_directory_iterator(dest.path()))
    if (!e.is_directory()) installed.insert("./" + fs::relative(e.path(), dest.path()).string());
  const Ran list = Runshell(work, "dpkg-deb --fsys-tarfile " + file + " | tar -t | grep -v '/$'");
  EXPECT_EQ(Lines(list.out), installed);

  // The default sets' source fonts, which sets built for texts read again.
  EXPECT_EQ(Runshell(work, "dpkg-deb -f " + file + " Recommends").out, "unifont, fonts-arphic-uming\n");
  const std::string depends = Runshell(work, "dpkg-deb -f " + file + " Depends").out;
  std::set<std::string> names;  // "libc6 (>= 2.34), libasan8" gives libc6 and libasan8
  std::istringstream items(depends);
  for (std::string item; std::getline(items, item, ',');) {
    std::istringstream words(item);
    std::string name;
    words >> name;
    names.insert(name);
  }
  const Ran needed = Runshell(
      work, "readelf -d " + Quote(prefix) + "/bin/* | sed -n 's/.*NEEDED.*\\[\\(.*\\)\\]/\\1/p'");
  ASSERT_FALSE(needed.out.empty()) << needed.out << needed.err;
  for (const std::string& soname : Lines(needed.out)) {
    bool declared = false;
    for (std::string owner : Lines(Runshell(work, "dpkg -S '*/" + soname + "'").out)) {
      owner = owner.substr(0, owner.find_first_of(":,"));
      declared = declared || names.count(owner) > 0;
    }
    EXPECT_TRUE(declared) << soname << " is needed; the package depends on " << depends;
  }
}

}  // namespace
