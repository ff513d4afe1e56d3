#include "app/clients.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace {

std::atomic<int> timeout{defaultclienttimeout};

// The clients' connections now open, and whether PAPPL has had as many as it takes.
std::mutex lock;
std::unordered_set<http_t*> clients;
std::atomic<bool> full{false};
std::atomic<int> most{0};  // PAPPL's number, 0 until watched

// Asked when a read or write has waited the timeout: give up.
int Giveup(http_t*, void*) { return 0; }

void Nothing(int) {}

}  // namespace

extern "C" http_t* httpAcceptConnection(int fd, int blocking) {
  using Acceptfn = http_t* (*)(int, int);
  static const auto real = reinterpret_cast<Acceptfn>(dlsym(RTLD_NEXT, "httpAcceptConnection"));
  http_t* http = real ? real(fd, blocking) : nullptr;
  if (!http) return http;
  httpSetTimeout(http, timeout, Giveup, nullptr);
  const std::lock_guard<std::mutex> hold(lock);
  clients.insert(http);
  if (most > 0 && static_cast<int>(clients.size()) >= most) full = true;
  return http;
}

extern "C" void httpClose(http_t* http) {
  using Closefn = void (*)(http_t*);
  static const auto real = reinterpret_cast<Closefn>(dlsym(RTLD_NEXT, "httpClose"));
  {
    const std::lock_guard<std::mutex> hold(lock);
    clients.erase(http);
  }
  if (real) real(http);
}

std::string Boundclients(int seconds) {
  if (dlsym(RTLD_DEFAULT, "httpAcceptConnection") != reinterpret_cast<void*>(&httpAcceptConnection) ||
      dlsym(RTLD_DEFAULT, "httpClose") != reinterpret_cast<void*>(&httpClose))
    return "the program does not take PAPPL's clients through its own functions";
  timeout = seconds;
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    constexpr rlim_t wanted = 65536;
    if (geteuid() == 0 && files.rlim_max != RLIM_INFINITY)
      files.rlim_max = std::max(files.rlim_max, wanted);
    files.rlim_cur = files.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) {
      getrlimit(RLIMIT_NOFILE, &files);
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
    }
  }
  return "";
}

void Watchclients(pappl_system_t* system, pthread_t runner) {
  struct sigaction action {};
  action.sa_handler = Nothing;  // no SA_RESTART: the signal ends PAPPL's poll
  sigaction(wakesignal, &action, nullptr);
  most = papplSystemGetMaxClients(system);
  std::thread([runner] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      bool room = false;
      {
        const std::lock_guard<std::mutex> hold(lock);
        room = full && static_cast<int>(clients.size()) < most;
        if (room) full = false;
      }
      if (room) pthread_kill(runner, wakesignal);
    }
  }).detach();
}
