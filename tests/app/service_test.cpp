// The system service the build installs: the unit runs the server as a user of its own, in the
// groups it needs, with settings the server takes; the sysusers.d file makes that user; the
// server runs by hand as an unprivileged user with the unit's settings and stops on SIGTERM.
#include <fstream>
#include <sstream>

#include "tests/app/process.h"
#include "tests/app/server.h"

namespace {

std::string Valueof(const std::string& unit, const std::string& key) {
  std::istringstream lines(unit);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

class Service : public testing::Test {
 protected:
  void SetUp() override {
    const Ran installed =
        Shell("env DESTDIR=" + dest.path() + " " GP_CMAKE " --install " GP_BUILD_DIR " >/dev/null", 120);
    ASSERT_EQ(installed.status, 0) << installed.out;
    const auto ends = [](const std::string& path, const std::string& end) {
      return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    for (const auto& e : std::filesystem::recursive_directory_iterator(dest.path())) {
      const std::string path = e.path();
      if (ends(path, "/lib/systemd/system/glyphprint-app.service")) unit = Slurp(path);
      if (ends(path, "/lib/sysusers.d/glyphprint-app.conf")) sysusers = path;
      if (ends(path, "/pam.d/glyphprint-app")) pam = Slurp(path);
    }
    ASSERT_FALSE(unit.empty()) << "no unit installed";
  }
  Tempdir dest, dir;
  std::string unit, sysusers, pam;
};

TEST_F(Service, TheUnitRunsTheServerAsAUserOfItsOwn) {
  EXPECT_EQ(Valueof(unit, "User"), "glyphprint-app");
  EXPECT_EQ(Valueof(unit, "Group"), "glyphprint-app");
  EXPECT_NE((" " + Valueof(unit, "SupplementaryGroups") + " ").find(" lp "), std::string::npos);
  EXPECT_EQ(Valueof(unit, "StateDirectory"), "glyphprint-app");
  EXPECT_EQ(Valueof(unit, "StateDirectoryMode"), "0700");
  const std::string exec = Valueof(unit, "ExecStart");
  EXPECT_EQ(exec.substr(0, exec.find(' ')), GP_PREFIX "/bin/glyphprint-app");
  EXPECT_NE(exec.find(" server "), std::string::npos);
  EXPECT_NE(exec.find("-o auth=pam"), std::string::npos);
  EXPECT_NE(pam.find("@include common-auth"), std::string::npos);
}

TEST_F(Service, TheSysusersFileMakesTheUserInTheGroupsItNeeds) {
  if (geteuid() != 0) GTEST_SKIP() << "systemd-sysusers --root makes files as root";
  if (!Installed("systemd-sysusers")) GTEST_SKIP() << "systemd-sysusers is not installed";
  ASSERT_FALSE(sysusers.empty());
  const std::string root = dir / "root";
  std::filesystem::create_directories(root + "/etc");
  for (const char* file : {"passwd", "group", "shadow", "gshadow"})
    std::filesystem::copy_file(std::string("/etc/") + file, root + "/etc/" + file);
  const Ran made = Shell("systemd-sysusers --root=" + root + " " + sysusers);
  ASSERT_EQ(made.status, 0) << made.out;
  const std::string passwd = Slurp(root + "/etc/passwd"), group = Slurp(root + "/etc/group");
  EXPECT_NE(passwd.find("\nglyphprint-app:x:"), std::string::npos) << passwd;
  for (const char* g : {"lp", "shadow"}) {
    std::istringstream lines(group);
    bool member = false;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(std::string(g) + ":", 0) == 0) member = line.find("glyphprint-app") != std::string::npos;
    EXPECT_TRUE(member) << g << "\n" << group;
  }
}

// As the README says to run it by hand: the unit's command as an unprivileged user, in a state
// directory of that user's.
TEST_F(Service, TheServerRunsByHandAsAnUnprivilegedUser) {
  if (geteuid() != 0) GTEST_SKIP() << "running the server as another user needs root";
  if (!Installed("setpriv")) GTEST_SKIP() << "setpriv is not installed";
  // Sticky, as a state directory in it is refused otherwise.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  const std::string state = dir / "state";
  ASSERT_EQ(Shell("install -d -o nobody -g nogroup -m 700 " + state).status, 0);
  std::istringstream words(Valueof(unit, "ExecStart"));
  // setpriv starts the server in its own place (the signal goes to it).
  std::vector<std::string> command = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                      "--clear-groups", "env", "ASAN_OPTIONS=detect_leaks=0"};
  for (std::string w; words >> w;) {
    if (command.size() == 6) w = GP_BUILD_DIR "/glyphprint-app";
    if (w.rfind("state-directory=", 0) == 0) w = "state-directory=" + state;
    command.push_back(w);
  }
  const int port = Freeport();
  command.insert(command.end(), {"-o", "listen-hostname=localhost", "-o",
                                 "server-port=" + std::to_string(port), "-o", "dnssd=off"});
  Process server(command, dir / "server.out");
  const std::string client = "setpriv --reuid=nobody --regid=nogroup --clear-groups env "
                             "ASAN_OPTIONS=detect_leaks=0 " GP_BUILD_DIR
                             "/glyphprint-app printers -o state-directory=" + state;
  bool up = false;
  for (int i = 0; i < 200 && !(up = Shell(client).status == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(up) << Slurp(dir / "server.out");
  kill(server.Pid(), SIGTERM);
  const int status = server.Wait(10);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Slurp(dir / "server.out");
}

}  // namespace
