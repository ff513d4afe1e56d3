#pragma once
// The built program, run in the fixture's font directory with its console captured, under a
// time limit so that a hang fails the test and not the run: status 124 means it timed out,
// 128 + n that signal n ended it.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/driver/fixture.h"

struct Ran {
  int status;
  std::string out, err;
};

class Program : public Printing {
 protected:
  Ran Exec(const std::string& args, const std::string& printer) {
    const std::string cmd = "cd '" + dir.path() + "' && GLYPHPRINT_PRINTER='" + printer +
                            "' timeout 60 '" GP_BUILD_DIR "/glyphprint' " + args + " >out 2>err";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "out"), Slurp(dir / "err")};
  }
};
