#pragma once
// The printer application's system running in this process for a test: state in a fresh
// directory, listening on localhost at a port the test picked, DNS-SD and TLS off, printers on
// file devices in the directory (a job's stream lands in DIR/out-NAME/JOBID-JOBNAME.prn). Clients
// are real programs (ipptool, chromium) run with a time limit; every wait is bounded.
#include <arpa/inet.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <iostream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/system.h"
#include "tests/support/tempdir.h"

// A port nobody listens on now, from the kernel.
inline int Freeport() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Whether a socket listens on a loopback address at port, read from the kernel's tables
// rather than by connecting: a connection still being closed when the server is told to stop
// races with PAPPL's shutdown.
inline bool Listens(int port) {
  const struct {
    const char* table;
    const char* loopback;
  } kinds[] = {{"/proc/net/tcp", "0100007F"},
               {"/proc/net/tcp6", "00000000000000000000000001000000"}};
  for (const auto& kind : kinds) {
    FILE* f = std::fopen(kind.table, "r");
    if (!f) continue;
    char line[512], address[40];
    unsigned local = 0, state = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
      found = std::sscanf(line, " %*u: %39[0-9A-F]:%X %*s %X", address, &local, &state) == 3 &&
              local == static_cast<unsigned>(port) && state == 0x0A &&
              std::strcmp(address, kind.loopback) == 0;
    std::fclose(f);
    if (found) return true;
  }
  return false;
}

inline bool Connects(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

struct Ran {
  int status;
  std::string out;
};

// Runs a shell command, its standard error joined to its output, killed after seconds.
inline Ran Shell(const std::string& command, int seconds = 30) {
  const std::string line = "timeout " + std::to_string(seconds) + " " + command + " 2>&1";
  FILE* p = popen(line.c_str(), "r");
  Ran r{-1, ""};
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline bool Installed(const std::string& program) {
  return Shell("sh -c 'command -v " + program + "' >/dev/null", 5).status == 0;
}

// A network printer on a loopback port that takes everything sent to it, one connection
// after another, until it is stopped; every wait is 100 ms at most. It keeps what it took. A
// slow one pauses after every read, with a receive buffer of 64 KiB. It takes a port of the
// kernel's, or the one given.
class Sink {
 public:
  explicit Sink(std::chrono::milliseconds pause = std::chrono::milliseconds(0), int port = 0)
      : pause_(pause) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (pause.count() > 0) {
      const int small = 65536;
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Take(); });
  }
  ~Sink() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  std::string Uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  size_t Taken() const { return taken_; }
  // Everything taken so far, the connections one after the other, and how many there were.
  std::string Bytes() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return bytes_;
  }
  int Connections() const { return connections_; }

 private:
  bool Wait(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_)
      if (poll(&p, 1, 100) == 1) return true;
    return false;
  }
  void Take() {
    while (Wait(fd_)) {
      const int c = accept(fd_, nullptr, nullptr);
      ++connections_;
      char buf[65536];
      ssize_t n = 1;
      while (n > 0 && Wait(c)) {
        if ((n = read(c, buf, sizeof buf)) > 0) {
          const std::lock_guard<std::mutex> hold(lock_);
          bytes_.append(buf, static_cast<size_t>(n));
          taken_ += static_cast<size_t>(n);
        }
        if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
      }
      close(c);
    }
  }
  std::chrono::milliseconds pause_;
  int fd_, port_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> taken_{0};
  std::atomic<int> connections_{0};
  mutable std::mutex lock_;
  std::string bytes_;
  std::thread thread_;
};

// Ends a child process: SIGTERM, then SIGKILL if it has not ended after five seconds.
inline void Stopchild(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  if (waitpid(pid, &status, WNOHANG) == 0) kill(pid, SIGKILL), waitpid(pid, &status, 0);
}

// Headless chromium's flags, its profile in dir (as root it runs without its sandbox).
inline std::string Chromiumflags(const std::string& dir) {
  return "--headless --disable-gpu --no-first-run --disable-background-networking "
         "--disable-component-update --disable-sync --user-data-dir=" + dir +
         (getuid() == 0 ? " --no-sandbox" : "");
}

// A Print-Job request as ipptool sends it.
struct Submission {
  std::string job = "job", format, file;
  std::vector<std::string> attributes;  // job attributes, "ATTR ..." lines
  std::string status = "successful-ok";
  bool gzip = false;
};

// The system for every test of a suite: PAPPL keeps process-wide state, so a process runs one
// system (ctest runs each test in a process of its own anyway).
struct Running {
  Tempdir dir;
  int port = 0;
  App* app = nullptr;
  std::thread runner;
};

class Server : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    running = new Running;
    running->port = Freeport();
    Appconfig config;
    config.statedir = running->dir.path();
    config.listen = "localhost";
    config.port = running->port;
    config.dnssd = false;
    config.tls = false;
    config.logfile = running->dir / "log";
    config.loglevel = PAPPL_LOGLEVEL_DEBUG;
    config.fonts = fonts;
    config.filedir = running->dir.path();
    config.auth = Auth::owner;  // the tests' clients are this process's user
    running->app = Newapp(config);
    if (!running->app) return;
    Addprinter("laser", "laser-300");
    Addprinter("dots", "dots");
    Addprinter("dots24", "dots24");
    running->runner = std::thread([] { papplSystemRun(running->app->system); });
    for (int i = 0; i < 200 && !Connects(running->port); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // The system is stopped but not deleted: PAPPL's client threads are detached and may still
  // be closing connections (a browser's) when papplSystemRun returns, and deleting the system
  // under them corrupted the heap now and then. The process ends right after.
  static void TearDownTestSuite() {
    if (!running->app) return;
    papplSystemShutdown(running->app->system);
    // The server notices the shutdown when its wait for clients ends: one connection ends it.
    Connects(running->port);
    if (running->runner.joinable()) running->runner.join();
    std::error_code ec;
    std::filesystem::remove_all(running->dir.path(), ec);
  }
  void SetUp() override {
    ASSERT_NE(running->app, nullptr);
    ASSERT_TRUE(Connects(port)) << "the server does not listen on port " << port;
  }
  void TearDown() override {
    if (HasFailure() || getenv("GP_LOG")) std::cerr << "server log:\n" << Slurp(dir / "log");
  }

  // A printer on a file device whose jobs land in DIR/out-NAME, or on the device uri given.
  static pappl_printer_t* Addprinter(const std::string& name, const char* driver,
                                     std::string uri = "") {
    if (uri.empty()) {
      std::filesystem::create_directory(running->dir / ("out-" + name));
      uri = "file://" + running->dir / ("out-" + name);
    }
    return papplPrinterCreate(running->app->system, 0, name.c_str(), driver,
                              "MFG:Test;MDL:Test;", uri.c_str());
  }
  pappl_printer_t* Printer(const std::string& name) {
    return papplSystemFindPrinter(app->system, ("/ipp/print/" + name).c_str(), 0, nullptr);
  }
  std::string Uri(const std::string& name) const {
    return "ipp://localhost:" + std::to_string(port) + "/ipp/print/" + name;
  }
  // What the newest job of that name left in the printer's directory (JOBID-NAME.prn), empty
  // when none left anything.
  std::string Landed(const std::string& printer, const std::string& job) const {
    const std::string suffix = "-" + job + ".prn";
    std::string newest;
    int newestid = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / ("out-" + printer))) {
      const std::string name = entry.path().filename();
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
          std::atoi(name.c_str()) > newestid) {
        newestid = std::atoi(name.c_str());
        newest = entry.path();
      }
    }
    return newest.empty() ? "" : Slurp(newest);
  }

  // Sends one Print-Job request with ipptool and checks its status.
  Ran Submit(const std::string& printer, const Submission& s) {
    std::string t = "{\n NAME \"Print " + s.job + "\"\n OPERATION Print-Job\n";
    if (s.gzip) t += " COMPRESSION gzip\n";
    t += " GROUP operation-attributes-tag\n"
         " ATTR charset attributes-charset utf-8\n"
         " ATTR naturalLanguage attributes-natural-language en\n"
         " ATTR uri printer-uri $uri\n"
         " ATTR name requesting-user-name $user\n"
         " ATTR name job-name " + s.job + "\n"
         " ATTR mimeMediaType document-format " + s.format + "\n"
         " GROUP job-attributes-tag\n";
    for (const std::string& a : s.attributes) t += " " + a + "\n";
    t += " FILE " + s.file + "\n STATUS " + s.status + "\n}\n";
    Spill(dir / "print.test", t);
    return Shell("ipptool -T 30 -t " + Uri(printer) + " " + dir / "print.test", 60);
  }
  bool Answers(const std::string& printer) {
    return Shell("ipptool -T 10 -t " + Uri(printer) + " get-printer-attributes.test").status == 0;
  }

  // The newest job of the printer once it has ended (completed, aborted or canceled), or
  // null when none has after ten seconds.
  pappl_job_t* Endedjob(pappl_printer_t* printer) {
    for (int i = 0; i < 400; ++i) {
      pappl_job_t* job = nullptr;
      papplPrinterIterateAllJobs(
          printer,
          [](pappl_job_t* j, void* data) {
            auto*& newest = *static_cast<pappl_job_t**>(data);
            if (!newest || papplJobGetID(j) > papplJobGetID(newest)) newest = j;
          },
          &job, 1, 0);
      if (job && papplJobGetState(job) >= IPP_JSTATE_CANCELED) return job;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return nullptr;
  }

  static inline Running* running = nullptr;
  // The font sets of text jobs: the build's (unifont for the 75-dpi line, AR PL UMing for the
  // finer ones) unless a suite names others before the system starts.
  static inline std::string fonts = GP_BUILD_DIR "/fontset";
  const Tempdir& dir = running->dir;
  const int& port = running->port;
  App* const& app = running->app;
};
