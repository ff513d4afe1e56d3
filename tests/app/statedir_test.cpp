// The server's own directories: made for its user alone, an existing one left as it is, and
// refused where someone else could put things in the server's way.
#include "app/statedir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/tempdir.h"

namespace {

unsigned Mode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(Privatedir, AMissingDirectoryIsMadeForItsUserAlone) {
  Tempdir dir;
  const std::string made = dir / "a/b/state";
  EXPECT_EQ(Privatedir(made), "");
  EXPECT_EQ(Mode(made), 0700u);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b"));
}

TEST(Privatedir, AnExistingDirectoryIsLeftAsItIs) {
  Tempdir dir;
  for (const unsigned mode : {0755u, 0750u, 0700u, 01775u}) {
    SCOPED_TRACE(mode);
    const std::string path = dir / ("m" + std::to_string(mode));
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    EXPECT_EQ(Privatedir(path), "");
    EXPECT_EQ(Mode(path), mode);
  }
  // A link to a directory is the directory.
  std::filesystem::create_directory_symlink(dir / ("m" + std::to_string(0755u)), dir / "link");
  EXPECT_EQ(Privatedir(dir / "link"), "");
}

TEST(Privatedir, ADirectoryOthersCanWriteInIsRefused) {
  Tempdir dir;
  struct Case {
    const char* name;
    unsigned mode;
    const char* error;
  };
  const Case cases[] = {{"open", 0777, "anyone may write in "}, {"tmp", 01777, "anyone may write in "}};
  for (const Case& c : cases) {
    const std::string path = dir / c.name;
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(Privatedir(path), c.error + path);
    EXPECT_EQ(Mode(path), c.mode) << "it is left as it is";
  }
  Spill(dir / "file", "");
  EXPECT_EQ(Privatedir(dir / "file"), dir / "file" + " is not a directory");
}

// Under a directory anyone may write in without the sticky bit, anyone could rename the
// directory, or one on the way to it, and put their own in its place: refused, new or not,
// and nothing is made. The sticky bit (as on /tmp) makes such a directory safe.
TEST(Privatedir, ADirectoryOthersCanMoveAwayIsRefused) {
  Tempdir dir;
  const std::string open = dir / "open", sticky = dir / "sticky", safe = dir / "safe";
  for (const auto& [path, mode] : {std::pair{open, 0777u}, {sticky, 01777u}, {safe, 0755u}}) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  ASSERT_EQ(mkdir((open + "/old").c_str(), 0700), 0);
  std::filesystem::create_directory_symlink(open + "/old", safe + "/into-open");
  std::filesystem::create_directory_symlink(safe, open + "/to-safe");
  const std::string why = " away: " + open + " is writable by all and not sticky";
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {open + "/new", "anyone may move " + open + "/new" + why},
      {open + "/a/b/new", "anyone may move " + open + "/a/b/new" + why},
      {open + "/old", "anyone may move " + open + "/old" + why},
      {safe + "/into-open", "anyone may move " + safe + "/into-open" + why},
      {open + "/to-safe", "anyone may move " + open + "/to-safe" + why},
      {sticky + "/new", ""},
      {sticky + "/a/new", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Privatedir(c.path), c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(open + "/new"));
  EXPECT_FALSE(std::filesystem::exists(open + "/a"));
  EXPECT_EQ(Mode(sticky + "/new"), 0700u);
}

TEST(Privatedir, AnotherUsersDirectoryIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  Tempdir dir;
  const std::string path = dir / "theirs";
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  EXPECT_EQ(Privatedir(path), path + " belongs to another user");
}

}  // namespace
