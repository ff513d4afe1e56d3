#include "base/stops.h"

#include <csignal>

std::atomic<int> stopsignal = 0;

namespace {

void Askstop(int signal) { stopsignal = signal; }

}  // namespace

void Catchstops() {
  struct sigaction ask {};
  ask.sa_handler = Askstop;
  sigemptyset(&ask.sa_mask);
  ask.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction was;
    if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler != SIG_IGN)
      sigaction(signal, &ask, nullptr);
  }
}

void Reportfilelimit() { std::signal(SIGXFSZ, SIG_IGN); }

namespace {

sigset_t Stopset() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

}  // namespace

void Holdstops() {
  const sigset_t set = Stopset();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void Releasestops() {
  const sigset_t set = Stopset();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
