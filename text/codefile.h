#pragma once
// Code text files as the tools read and write them: a line at a time, from and to any stream,
// with no console messages of their own (the print job's reader in driver/codetext.h writes
// its messages on standard output, where a tool may be writing its data).
//
// The layout is the print job's: big-endian codes, 0x80 0x0A after each line, one end byte
// after the last. Reading follows the print job's reader: a single byte after the last line
// end is the clean end, 0xFFFF is no code, and a line holds at most maxcodes codes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "driver/codetext.h"

enum class Codes {
  line,      // a line, its line end read
  end,       // the clean end of the file
  cut,       // the file ends inside a line
  reserved,  // 0xFFFF, which no file may carry, at the end of codes
  toolong,   // more than maxcodes codes: codes holds the first maxcodes + 1
  failed,    // a read failed (errno)
};
// Reads the next line of f into codes.
Codes Readcodes(std::FILE* f, std::vector<GlyphCode>& codes);

// Writes one line of at most maxcodes codes; false when the stream took less (errno).
bool Putcodes(std::FILE* f, const std::vector<GlyphCode>& codes);
// Writes the end byte that closes a code text file.
bool Putend(std::FILE* f);
