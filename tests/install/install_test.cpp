// The installed tree: `cmake --install` into a fresh DESTDIR, then the installed programs run
// from there, every installed header compiles on its own, and a project outside the tree
// builds against the installed package both ways a user would (find_package and pkg-config)
// and draws exactly what the same program built in the tree draws.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/printers/tempdir.h"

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
  // The .pc files name the real prefix; the sysroot puts the DESTDIR in front of it.
  const std::string env = "PKG_CONFIG_PATH=" + Quote(prefix + "/" GP_LIBDIR "/pkgconfig") +
                          " PKG_CONFIG_SYSROOT_DIR=" + Quote(dest.path()) + " ";
  const Ran flags = Shell(env + "pkg-config --cflags --libs glyphprint-windows glyphprint-printers");
  ASSERT_EQ(flags.status, 0) << flags.out;
  const std::string program = work / "bitmapdemo";
  const Ran build = Shell(GP_CXX " -std=c++20 " GP_SANITIZE_FLAGS " -o " + Quote(program) + " " +
                          GP_SOURCE_DIR "/examples/installed/bitmapdemo.cpp " + flags.out);
  ASSERT_EQ(build.status, 0) << build.out;
  Expectsame(program);
}

}  // namespace
