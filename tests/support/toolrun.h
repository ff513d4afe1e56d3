#pragma once
// Runs the built glyphfont and glyphcode, and makes their input: .hex fonts of patterned
// glyphs.
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "tests/support/tempdir.h"

struct Ran {
  int status;
  std::string out, err;
};

// Runs a shell command line in dir; what it writes on standard output and error is kept,
// unless the line sends it elsewhere.
inline Ran Runshell(const Tempdir& dir, const std::string& line) {
  const std::string out = dir / ".stdout", err = dir / ".stderr";
  const std::string command =
      "cd '" + dir.path() + "' && { " + line + "; } >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  Ran r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

// The path of a program of the build (glyphfont, glyphcode ...), quoted for the shell.
inline std::string Built(const std::string& program) { return "'" GP_BUILD_DIR "/" + program + "'"; }

// Runs program of the build with the shell words args, in dir.
inline Ran Runtool(const Tempdir& dir, const std::string& program, const std::string& args) {
  return Runshell(dir, Built(program) + " " + args);
}

// s, n times over.
inline std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Fixture glyphs are 8 pixels wide below U+2E80 and 16 from there on, as in Unifont.
inline int Fixturewidth(char32_t c) { return c < 0x2E80 ? 8 : 16; }

// Row r (0 to 15) of the fixture glyph of c, its leftmost pixel the top bit of the width.
inline unsigned Fixturerow(char32_t c, int r) {
  uint32_t h = (static_cast<uint32_t>(c) * 2654435761u) ^ (static_cast<uint32_t>(r) * 40503u);
  h ^= h >> 13;
  return Fixturewidth(c) == 8 ? h & 0xFF : h & 0xFFFF;
}

inline std::string Hexline(char32_t c) {
  char text[80];
  int n = std::snprintf(text, sizeof text, "%04X:", static_cast<unsigned>(c));
  for (int r = 0; r < 16; ++r)
    n += std::snprintf(text + n, sizeof text - n, Fixturewidth(c) == 8 ? "%02X" : "%04X",
                       Fixturerow(c, r));
  return std::string(text) + "\n";
}

inline std::string Hexfont(std::initializer_list<char32_t> chars) {
  std::string text;
  for (char32_t c : chars) text += Hexline(c);
  return text;
}

// Builds a fixture set in dir/set with glyphfont (and its more options): printable ASCII and
// the extra characters.
inline Ran Buildfixtureset(const Tempdir& dir, std::initializer_list<char32_t> extra,
                           const std::string& options = "") {
  std::string hex;
  for (char32_t c = 0x20; c <= 0x7E; ++c) hex += Hexline(c);
  hex += Hexfont(extra);
  Spill(dir / "f.hex", hex);
  return Runtool(dir, "glyphfont", "build " + options + " f.hex set");
}
