#pragma once
// glyphcode's three jobs as calls: UTF-8 text to a code text file, back, and a listing of one.
//
// Each reads and writes a line at a time, writes its outputs through base/outfile.h ("-"
// standard input or output), says what went wrong on standard error, each message beginning
// "PROGRAM: ", and returns the exit status: 0 done, 1 a fault in the input or a failed read
// or write (an output then is not left behind, unless it is a device or a pipe).
#include <cstdint>
#include <string>

#include "text/wrapping.h"

struct Conversion {
  std::string program = "glyphcode";
  std::string map;    // the character map; for dump, may be empty
  std::string fonts;  // the font set's directory; empty: the map's
  int16_t width = laserwidth;  // columns of the printed line, from its left edge
  bool wrap = true;
  bool replace = false;  // a character the map lacks becomes U+FFFD or '?'
  std::string in, out;
};

int Encodefile(const Conversion& c);
int Decodefile(const Conversion& c);
// Lists the codes of c.in on standard output, with their characters when c.map is given.
int Dumpfile(const Conversion& c);
