#include "base/outfile.h"
#include <thread>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

bool Write(const std::string& name, const std::string& bytes) {
  Outfile out;
  if (!Openout(out, name)) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.f) != bytes.size()) {
    Dropout(out);
    return false;
  }
  return Closeout(out);
}

mode_t Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(Outfile, NewFileGetsTheUmaskMode) {
  Tempdir dir;
  const mode_t mask = umask(022);
  EXPECT_TRUE(Write(dir / "new", "abc"));
  umask(mask);
  EXPECT_EQ(Slurp(dir / "new"), "abc");
  EXPECT_EQ(Mode(dir / "new") & 0777, 0644u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Outfile, ReplacedFileKeepsItsMode) {
  Tempdir dir;
  Spill(dir / "old", "old bytes");
  chmod((dir / "old").c_str(), 0600);
  EXPECT_TRUE(Write(dir / "old", "new"));
  EXPECT_EQ(Slurp(dir / "old"), "new");
  EXPECT_EQ(Mode(dir / "old") & 0777, 0600u);
}

// A file root replaces keeps its owner and group, as it keeps its mode (it once became root's,
// and its owner could then no longer write it in place).
TEST(Outfile, ReplacedFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  Tempdir dir;
  Spill(dir / "theirs", "old");
  ASSERT_EQ(chown((dir / "theirs").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((dir / "theirs").c_str(), 0640), 0);
  EXPECT_TRUE(Write(dir / "theirs", "new"));
  struct stat st;
  ASSERT_EQ(stat((dir / "theirs").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Slurp(dir / "theirs"), "new");
}

TEST(Outfile, SymlinkIsFollowedAndStays) {
  Tempdir dir;
  Spill(dir / "real", "old");
  ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  EXPECT_TRUE(Write(dir / "link", "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_EQ(Slurp(dir / "real"), "new");
}

TEST(Outfile, FifoIsWrittenInPlace) {
  Tempdir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = Slurp(fifo); });
  EXPECT_TRUE(Write(fifo, "through"));
  reader.join();
  EXPECT_EQ(got, "through");
  EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
}

TEST(Outfile, DevicesStayDevices) {
  EXPECT_TRUE(Write("/dev/null", "gone"));
  EXPECT_TRUE(S_ISCHR(Mode("/dev/null")));
  EXPECT_FALSE(Write("/dev/full", std::string(1 << 16, 'x')));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(S_ISCHR(Mode("/dev/full")));
}

TEST(Outfile, DashIsStandardOutput) {
  Outfile out;
  ASSERT_TRUE(Openout(out, "-"));
  EXPECT_EQ(out.f, stdout);
  EXPECT_TRUE(Closeout(out));
  EXPECT_FALSE(std::filesystem::exists("-"));
}

// Standard output as an output of its own: its bytes reach descriptor 1 when it is closed (not
// before: its buffer is a file's), descriptor 1 stays open, and a full device is reported.
TEST(Outfile, StandardOutputOfItsOwn) {
  Tempdir dir;
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  struct Case {
    std::string device;
    bool closes;
  } cases[] = {{dir / "out", true}, {"/dev/full", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    std::FILE* to = std::fopen(c.device.c_str(), "wb");
    ASSERT_NE(to, nullptr);
    dup2(fileno(to), STDOUT_FILENO);
    std::fclose(to);
    Outfile out;
    const bool opened = Openstandard(out);
    const std::string bytes(100000, 'x');
    const bool written = opened && std::fwrite(bytes.data(), 1, 50000, out.f) == 50000;
    const bool held = c.device != dir / "out" || std::filesystem::file_size(c.device) == 0;
    const bool second = written && std::fwrite(bytes.data(), 1, 50000, out.f) == 50000;
    const bool closed = Closeout(out) && second;  // closes the stream whatever the writes did
    const int err = errno;
    const bool stillopen = fcntl(STDOUT_FILENO, F_GETFD) != -1;
    dup2(saved, STDOUT_FILENO);
    ASSERT_TRUE(opened && written);
    EXPECT_TRUE(held);  // 50,000 bytes wait in the 64 KiB buffer
    EXPECT_EQ(closed, c.closes);
    EXPECT_TRUE(stillopen);
    if (c.closes)
      EXPECT_EQ(std::filesystem::file_size(c.device), 100000u);
    else
      EXPECT_EQ(err, ENOSPC);
  }
  close(saved);
}

TEST(Outfile, DroppedOutputLeavesTheOldFile) {
  Tempdir dir;
  Spill(dir / "keep", "old");
  Outfile out;
  ASSERT_TRUE(Openout(out, dir / "keep"));
  std::fputs("half", out.f);
  Dropout(out);
  EXPECT_EQ(Slurp(dir / "keep"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// While it is written the new file has no name: a run killed then leaves nothing beside the
// target (the file system here takes unnamed files, as ext4, xfs, btrfs and tmpfs do).
TEST(Outfile, NothingNamedUntilItIsWhole) {
  Tempdir dir;
  Spill(dir / "old", "old");
  const auto names = [&] {
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) all.push_back(e.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  };
  for (const std::string name : {"new", "old"}) {
    const std::vector<std::string> before = names();
    Outfile out;
    ASSERT_TRUE(Openout(out, dir / name));
    if (!out.unnamed) GTEST_SKIP() << dir.path() << " takes no unnamed files (O_TMPFILE)";
    std::fputs("written", out.f);
    ASSERT_EQ(std::fflush(out.f), 0);
    EXPECT_EQ(names(), before) << name;
    EXPECT_TRUE(Closeout(out));
    EXPECT_EQ(Slurp(dir / name), "written");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(Outfile, UnwritableDirectoryFailsCleanly) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  Tempdir dir;
  chmod(dir.path().c_str(), 0500);
  EXPECT_FALSE(Write(dir / "x", "y"));
  chmod(dir.path().c_str(), 0700);
}

// Another user's file, and a link to it, in a directory this user may write: the shell's >
// refuses both, and so does an output (it once renamed its temporary over the file, which asks
// only for the directory's write permission). A new file there is still made. The run as an
// unprivileged user (nobody's ids) is a child process, which only root can start.
TEST(Outfile, FileTheUserMayNotWriteIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  Tempdir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  Spill(dir / "theirs", "theirs");
  ASSERT_EQ(chmod((dir / "theirs").c_str(), 0644), 0);
  ASSERT_EQ(symlink("theirs", (dir / "link").c_str()), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(64);
    int wrong = 0;
    for (const char* name : {"theirs", "link"}) {
      Outfile out;
      errno = 0;
      const bool opened = Openout(out, dir / name);
      if (opened || errno != EACCES) wrong |= name[0] == 't' ? 1 : 2;
      if (opened) Closeout(out);
    }
    if (!Write(dir / "mine", "mine")) wrong |= 4;
    _exit(wrong);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the file was taken, 2: the link, 4: a new file was refused";
  EXPECT_EQ(Slurp(dir / "theirs"), "theirs");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_EQ(Slurp(dir / "mine"), "mine");
}

// Another user's link in a sticky directory (as in /tmp), naming a file of root's: where the
// kernel refuses to follow such links (fs.protected_symlinks = 1, Debian's default), the output
// is refused too, even for root, rather than resolved by hand and renamed over the file.
TEST(Outfile, LinkTheKernelWouldNotFollowIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the link to another user";
  if (Slurp("/proc/sys/fs/protected_symlinks") != "1\n")
    GTEST_SKIP() << "fs.protected_symlinks is not 1: the kernel follows such links here";
  Tempdir dir;
  Spill(dir / "victim", "precious");
  const std::string sticky = dir / "sticky";
  ASSERT_EQ(mkdir(sticky.c_str(), 0777), 0);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  const std::string link = sticky + "/page-1.png";
  ASSERT_EQ(symlink((dir / "victim").c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
  Outfile out;
  errno = 0;
  EXPECT_FALSE(Openout(out, link));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Slurp(dir / "victim"), "precious");
}

}  // namespace
