#pragma once
// Programs a test starts and stops: the application's server, daemons of the test's own.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A program started with its output in a file, stopped (SIGTERM, then SIGKILL) at the end.
class Process {
 public:
  Process(std::vector<std::string> words, const std::string& log,
          const std::vector<std::string>& environment = {}) {
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The environment, with the given settings in place of its own.
    std::vector<std::string> env(environment);
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& setting : environment)
        replaced = replaced || entry.compare(0, setting.find('=') + 1, setting, 0,
                                             setting.find('=') + 1) == 0;
      if (!replaced) env.push_back(entry);
    }
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(pid_, &status, WNOHANG) == 0) kill(pid_, SIGKILL), waitpid(pid_, &status, 0);
  }
  bool Running() { return pid_ > 0 && Wait(0) == -1; }
  pid_t Pid() const { return pid_; }
  // Waits up to seconds for the program to end; its wait status, or -1 when it runs still.
  int Wait(double seconds) {
    for (int i = 0; !ended_ && i <= seconds * 20; ++i) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ended_ ? status_ : -1;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

