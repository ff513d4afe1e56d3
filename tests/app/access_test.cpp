// The readers of the application's access rules: HTTP Basic credentials, and the owner of the
// other end of a local TCP connection, as the kernel's socket table gives it (a client run as
// another user shows as that user).
#include "app/access.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

TEST(Basiccredentials, TakesUserAndPasswordAndNothingElse) {
  struct Case {
    const char* field;
    bool taken;
    const char* user;
    const char* password;
  };
  const Case cases[] = {
      {"Basic bm9ib2R5OnNlc2FtZQ==", true, "nobody", "sesame"},         // nobody:sesame
      {"Basic bm9ib2R5Og==", true, "nobody", ""},                       // nobody:
      {"Basic dTpwOnE=", true, "u", "p:q"},                             // u:p:q
      {"Basic  bm9ib2R5OnNlc2FtZQ==", true, "nobody", "sesame"},        // two spaces
      {"Basic bm9ib2R5", false, "", ""},                                // nobody
      {"Basic OnB3", false, "", ""},                                    // :pw
      {"Basic bm8Ab25lOnB3", false, "", ""},                            // no\0one:pw
      {"Bearer bm9ib2R5OnNlc2FtZQ==", false, "", ""},
      {"basic bm9ib2R5OnNlc2FtZQ==", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string user = "left", password = "left";
    EXPECT_EQ(Basiccredentials(c.field, user, password), c.taken);
    if (c.taken) {
      EXPECT_EQ(user, c.user);
      EXPECT_EQ(password, c.password);
    }
  }
  std::string user, password;
  EXPECT_FALSE(Basiccredentials(nullptr, user, password));
  // More than 1,024 bytes decoded.
  EXPECT_FALSE(Basiccredentials(("Basic " + std::string(1400, 'A')).c_str(), user, password));
}

// A listening socket on a loopback port of the kernel's.
int Listener(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(fd, 1);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// The uid Peeruid gives for a connection made by a child running as uid, -1 for none.
long Ownerof(uid_t uid) {
  int port = 0;
  const int listener = Listener(port);
  int ready[2];
  if (pipe(ready) != 0) return -2;
  const pid_t child = fork();
  if (child == 0) {
    if (uid != geteuid() && setuid(uid) != 0) _exit(1);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(1);
    char go;
    if (read(ready[0], &go, 1) < 0) _exit(1);  // keeps the connection until asked
    _exit(0);
  }
  const int fd = accept(listener, nullptr, nullptr);
  uid_t owner = 0;
  const bool found = Peeruid(fd, owner);
  if (write(ready[1], "x", 1) < 0) return -2;
  waitpid(child, nullptr, 0);
  close(fd);
  close(listener);
  close(ready[0]);
  close(ready[1]);
  return found ? static_cast<long>(owner) : -1;
}

TEST(Peeruid, GivesTheUserOfTheOtherEnd) {
  EXPECT_EQ(Ownerof(geteuid()), static_cast<long>(geteuid()));
  if (geteuid() == 0) {
    EXPECT_EQ(Ownerof(65534), 65534);
  }
  // A socket that is no TCP connection has no such owner.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  uid_t owner = 0;
  EXPECT_FALSE(Peeruid(pair[0], owner));
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
