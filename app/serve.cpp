#include "app/serve.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/clients.h"
#include "app/gate.h"

namespace {

std::mutex lock;
std::condition_variable ended;
bool ran = false;  // papplSystemRun has returned

// Waits up to the time for papplSystemRun to return; whether it has.
bool Waitrun(std::chrono::milliseconds time) {
  std::unique_lock<std::mutex> hold(lock);
  return ended.wait_for(hold, time, [] { return ran; });
}

// Connects to the control socket and goes.
void Wake(const std::string& control) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", control.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
}

// The end of a server told to stop (a signal, Shutdown-All-Printers): PAPPL's own, once it
// notices, when no job is waiting; else the job printing is given its grace, then the state
// is saved and the process ends.
void Stop(App& app) {
  Wake(app.control);
  if (Waitrun(std::chrono::seconds(1))) return;
  for (int i = 0; i < grace * 10 && Printing(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::unique_lock<std::mutex> hold(lock);
  if (ran) return;
  papplLog(app.system, PAPPL_LOGLEVEL_INFO, "Stopped, the jobs not printed kept for the next start.");
  papplSystemSaveState(app.system, app.statefile.c_str());
  unlink(app.control.c_str());
  // Not every stream: a job's printer stream is locked by its thread, which may be waiting on
  // the printer.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

}  // namespace

int Serve(const Appconfig& config) {
  // The signals go to the thread that waits for them, PAPPL's threads included.
  sigset_t signals;
  sigemptyset(&signals);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  App* app = Newapp(config);
  if (!app) return 1;
  std::thread([app, signals] {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) return;
    papplLog(app->system, PAPPL_LOGLEVEL_INFO, "Stopping on signal %d.", signal);
    papplSystemShutdown(app->system);
  }).detach();
  std::thread([app] {
    while (!papplSystemIsRunning(app->system))
      if (Waitrun(std::chrono::milliseconds(50))) return;
    Startwaiting(app->system);
    // PAPPL notices a shutdown (Shutdown-All-Printers, a signal) only when its wait for
    // clients ends, 30 s at most when it has nothing to do, and then waits up to 60 s for
    // the jobs pending or held.
    while (!Waitrun(std::chrono::milliseconds(200)))
      if (papplSystemIsShutdown(app->system)) return Stop(*app);
  }).detach();
  Watchclients(app->system, pthread_self());
  papplSystemRun(app->system);
  {
    const std::lock_guard<std::mutex> hold(lock);
    ran = true;
    ended.notify_all();
  }
  unlink(app->control.c_str());
  // PAPPL's client threads may still be closing connections: the process ends without
  // deleting the system under them.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}
