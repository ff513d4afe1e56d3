// The installed tree: `cmake --install` into a fresh DESTDIR, then the installed programs run
// from there, every installed header compiles on its own, and a project outside the tree
// builds against the installed package both ways a user would (find_package and pkg-config)
// and draws exactly what the same program built in the tree draws.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/printers/tempdir.h"
#include "version.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
  int status;
  std::string out;  // standard output and standard error together
};

Ran Shell(const std::string& command) {
  Ran r{-1, ""};
  FILE* p = popen(("(" + command + ") 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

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
  const Ran r = Shell(GP_CMAKE " -S " GP_SOURCE_DIR " -B " + Quote(build.path()) +
                      " -G Ninja -DCMAKE_CXX_COMPILER=" GP_CXX
                      " -DGP_FONT_SOURCE=/nonexistent/unifont.hex -DGP_SCDOC=GP_SCDOC-NOTFOUND");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string said = Oneline(r.out);
  EXPECT_NE(said.find("/nonexistent/unifont.hex is missing (Debian package unifont): building "
                      "without the default font set."),
            std::string::npos)
      << r.out;
  EXPECT_NE(said.find("scdoc is missing (Debian package scdoc): building without the manual "
                      "pages."),
            std::string::npos)
      << r.out;
  const std::set<std::string> targets =
      Lines(Shell("ninja -C " + Quote(build.path()) + " -t targets all | cut -d: -f1").out);
  EXPECT_TRUE(targets.count("glyphprint")) << "the programs are still built";
  EXPECT_FALSE(targets.count("fontset"));
  EXPECT_FALSE(targets.count("manpages"));
}

// One DESTDIR install of the build, made afresh for each test.
class Installed : public testing::Test {
 protected:
  void SetUp() override {
    const Ran r = Shell("DESTDIR=" + Quote(dest.path()) + " " GP_CMAKE " --install " +
                        Quote(GP_BUILD_DIR));
    ASSERT_EQ(r.status, 0) << r.out;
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
    const Ran encode = Shell(Quote(at + "glyphcode") + " encode --printer " +
                             (kind == "laser" ? "laser" : "dots") + " --map " +
                             Quote(set + "/qlm.map") + " " + sample + " " + Quote(cod));
    EXPECT_EQ(encode.status, 0) << encode.out;
    const Ran print = Shell("cd " + Quote(set) + " && GLYPHPRINT_PRINTER=" + Quote(prn) + " " +
                            Quote(at + "glyphprint") + " -" + kind + " " + Quote(cod));
    EXPECT_EQ(print.status, 0) << print.out;
    return Slurp(prn);
  }

  std::string Onestep(const std::string& kind) {
    const std::string prn = work / (kind + "-1.prn");
    const Ran print = Shell("cd " + Quote(work.path()) + " && GLYPHPRINT_FONTS=" + Quote(fonts) +
                            " " + Quote(bin + "glyphlp") + " -P " + kind + " -o " + Quote(prn) +
                            " " + sample);
    EXPECT_EQ(print.status, 0) << print.out;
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
    const Ran preview = Shell(Quote(bin + "glyphpreview") + " --png " + Quote(work / kind) + " " +
                              Quote(work / (kind + "-1.prn")));
    EXPECT_EQ(preview.status, 0) << preview.out;
    EXPECT_TRUE(fs::exists(work / (kind + "-1.png"))) << preview.out;
  }
}

// Every installed program answers --version with its name and the one version number.
TEST_F(Installed, ProgramsTellTheirVersion) {
  std::istringstream programs(GP_PROGRAMS);
  for (std::string program; programs >> program;) {
    const Ran r = Shell(Quote(prefix + "/bin/" + program) + " --version");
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
    const Ran r = Shell(GP_CXX " -std=c++20 -fsyntax-only -I" + Quote(root) + " " +
                        Quote(work / "one.cpp"));
    EXPECT_EQ(r.status, 0) << rel << ":\n" << r.out;
  }
  EXPECT_GT(headers, 0) << "no headers under " << root;
}

// The same program built in the tree and against the installed package: one picture, one
// printer stream.
class Outside : public Installed {
 protected:
  void Expectsame(const std::string& program) {
    for (const char* what : {"pbm", "laser"}) {
      const Ran want = Shell(GP_BUILD_DIR "/examples/bitmapdemo " + std::string(what));
      const Ran got = Shell(Quote(program) + " " + what);
      ASSERT_EQ(want.status, 0) << want.out;
      EXPECT_EQ(got.status, 0);
      EXPECT_EQ(got.out, want.out) << what;
    }
  }
};

TEST_F(Outside, BuildsWithFindPackage) {
  const std::string out = work / "out";
  const Ran configure = Shell(GP_CMAKE " -S " GP_SOURCE_DIR "/examples/installed -B " +
                              Quote(out) + " -G Ninja -DCMAKE_CXX_COMPILER=" GP_CXX
                              " '-DCMAKE_CXX_FLAGS=" GP_SANITIZE_FLAGS "'"
                              " -DCMAKE_PREFIX_PATH=" + Quote(prefix));
  ASSERT_EQ(configure.status, 0) << configure.out;
  const Ran build = Shell(GP_CMAKE " --build " + Quote(out));
  ASSERT_EQ(build.status, 0) << build.out;
  Expectsame(out + "/bitmapdemo");
}

TEST_F(Outside, BuildsWithPkgConfig) {
  // The .pc files find the prefix from their own place, inside the DESTDIR.
  const std::string env = "PKG_CONFIG_PATH=" + Quote(prefix + "/" GP_LIBDIR "/pkgconfig") + " ";
  const Ran flags =
      Shell(env + "pkg-config --cflags --libs glyphprint-windows glyphprint-printers");
  ASSERT_EQ(flags.status, 0) << flags.out;
  const std::string program = work / "bitmapdemo";
  const Ran build = Shell(GP_CXX " -std=c++20 " GP_SANITIZE_FLAGS " -o " + Quote(program) + " " +
                          GP_SOURCE_DIR "/examples/installed/bitmapdemo.cpp " + flags.out);
  ASSERT_EQ(build.status, 0) << build.out;
  Expectsame(program);
}

// The Debian package made by cpack holds exactly what the install puts in place, and depends
// on the package of every shared library an installed program needs.
TEST_F(Installed, DebianPackage) {
  if (Shell("command -v dpkg-shlibdeps").status != 0)
    GTEST_SKIP() << "dpkg-shlibdeps is missing (Debian package dpkg-dev)";
  const Ran pack = Shell("cd " + Quote(GP_BUILD_DIR) + " && " GP_CPACK " -G DEB -B " +
                         Quote(work / "deb"));
  ASSERT_EQ(pack.status, 0) << pack.out;
  const Ran deb = Shell("ls " + Quote(work / "deb") + "/glyphprint_*.deb");
  ASSERT_EQ(deb.status, 0) << deb.out;
  const std::string file = Quote(*Lines(deb.out).begin());

  std::set<std::string> installed;
  for (const auto& e : fs::recursive_directory_iterator(dest.path()))
    if (!e.is_directory()) installed.insert("./" + fs::relative(e.path(), dest.path()).string());
  const Ran list = Shell("dpkg-deb --fsys-tarfile " + file + " | tar -t | grep -v '/$'");
  EXPECT_EQ(Lines(list.out), installed);

  const std::string depends = Shell("dpkg-deb -f " + file + " Depends").out;
  std::set<std::string> names;  // "libc6 (>= 2.34), libasan8" gives libc6 and libasan8
  std::istringstream items(depends);
  for (std::string item; std::getline(items, item, ',');) {
    std::istringstream words(item);
    std::string name;
    words >> name;
    names.insert(name);
  }
  const Ran needed = Shell("readelf -d " + Quote(prefix) +
                           "/bin/* | sed -n 's/.*NEEDED.*\\[\\(.*\\)\\]/\\1/p'");
  ASSERT_FALSE(needed.out.empty()) << needed.out;
  for (const std::string& soname : Lines(needed.out)) {
    bool declared = false;
    for (std::string owner : Lines(Shell("dpkg -S '*/" + soname + "'").out)) {
      owner = owner.substr(0, owner.find_first_of(":,"));
      declared = declared || names.count(owner) > 0;
    }
    EXPECT_TRUE(declared) << soname << " is needed; the package depends on " << depends;
  }
}

}  // namespace
