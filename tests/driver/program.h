#pragma once
// The built program, run in the fixture's font directory with its console captured, under a
// time limit so that a hang fails the test and not the run: status 124 means it timed out,
// 128 + n that signal n ended it.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/driver/fixture.h"

struct Ran {
  int status;
  std::string out, err;
};

inline const std::string program = GP_BUILD_DIR "/glyphprint";

class Program : public Printing {
 protected:
  // The console files are removed again, so that the directory holds only what the run left.
  // env holds further settings (NAME=VALUE words) for the program; stdout, when given, takes
  // the place of ">out" (a redirection or a pipe of the shell's).
  Ran Exec(const std::string& args, const std::string& printer, const std::string& env = "",
           const std::string& stdout = ">out") {
    const std::string cmd = "cd '" + dir.path() + "' && GLYPHPRINT_PRINTER='" + printer + "' " +
                            env + " timeout 60 '" + program + "' " + args + " 2>err " + stdout;
    const int raw = std::system(cmd.c_str());
    Ran r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "out"), Slurp(dir / "err")};
    std::filesystem::remove(dir / "out");
    std::filesystem::remove(dir / "err");
    return r;
  }
};
