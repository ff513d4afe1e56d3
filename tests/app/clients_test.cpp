// Clients that stall: a crowd of them, more than the server takes at once, some stopped two
// bytes into a request and some two bytes into its document, leaves room for a client that
// comes after them, and each is dropped after the client timeout. The server runs with a
// limit of 1,024 open files it cannot raise (as nobody when the test is root), which makes
// PAPPL take 512 clients at once.
#include <sys/resource.h>

#include "tests/app/process.h"
#include "tests/app/server.h"

namespace {

const std::string program = GP_BUILD_DIR "/glyphprint-app";

int Connectto(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(Clients, StalledClientsLeaveRoomAndAreDropped) {
  constexpr int stalled = 600, timeout = 3;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_max < 2 * stalled) GTEST_SKIP() << "this process may not open " << 2 * stalled << " files";
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  if (!Installed("prlimit")) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  Tempdir dir;
  const std::string state = dir / "state";
  std::vector<std::string> words = {"prlimit", "--nofile=1024:1024"};
  if (geteuid() == 0) {
    // Sticky, as a state directory in it is refused otherwise.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    ASSERT_EQ(Shell("install -d -o nobody -g nogroup -m 700 " + state).status, 0);
    words.insert(words.end(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  }
  const int port = Freeport();
  words.insert(words.end(), {"env", "ASAN_OPTIONS=detect_leaks=0", program, "server", "-o",
                             "state-directory=" + state, "-o", "listen-hostname=localhost",
                             "-o", "server-port=" + std::to_string(port), "-o", "dnssd=off",
                             "-o", "tls=off", "-o", "log-file=-", "-o",
                             "client-timeout=" + std::to_string(timeout)});
  Process server(words, dir / "server.out");
  const std::string client =
      "env ASAN_OPTIONS=detect_leaks=0 " + program + " printers -u ipp://localhost:" + std::to_string(port) + "/ipp/system";
  bool up = false;
  for (int i = 0; i < 200 && !(up = Shell(client).status == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(up) << Slurp(dir / "server.out");
  ASSERT_NE(Slurp(dir / "server.out").find("from up to 512 clients"), std::string::npos)
      << Slurp(dir / "server.out");
  const std::string head =
      "POST /ipp/system HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/ipp\r\n"
      "Content-Length: 1000\r\n\r\n\x02\x00";
  std::vector<int> fds;
  for (int i = 0; i < stalled; ++i) {
    const int fd = Connectto(port);
    ASSERT_GE(fd, 0);
    const std::string bytes = i % 2 ? head : "PO";
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    fds.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto start = std::chrono::steady_clock::now();
  const Ran served = Shell(client, 120);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(served.status, 0) << served.out;
  // Before: 58 s for stalled request lines, forever for stalled documents.
  EXPECT_LT(took, 15.0);
  // Every stalled client is dropped after the timeout (one stalled in its document is
  // answered first), its connection closed.
  int dropped = 0;
  for (const int fd : fds) {
    pollfd p{fd, POLLIN, 0};
    char buf[4096];
    ssize_t n = 1;
    while (n > 0 && poll(&p, 1, 1000 * (timeout + 30)) == 1) n = read(fd, buf, sizeof buf);
    dropped += n <= 0;
    close(fd);
  }
  EXPECT_EQ(dropped, stalled);
}

}  // namespace
