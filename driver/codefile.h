#pragma once
// Code text files, read and written a line at a time on a stream of the caller's: lines of
// big-endian 16-bit codes, each ended by 0x80 0x0A, and one end byte (base/layout.h) after the
// last. A single byte after the last line end is the clean end (the end byte, or any other);
// 0xFFFF is no code and ends the file as a damaged one; a line holds at most maxcodes codes.
// Nothing here keeps state or writes a message but Putmessage: the print job and the tools say
// what they found, each in its own words.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "base/layout.h"

// The print job's line buffer: a line's codes and the 0 after them, and one slot more for the
// code that makes a line too long.
constexpr int16_t codelinesize = 600;
constexpr int maxcodes = codelinesize - 2;

// The print job's statuses of a line read.
constexpr int16_t statusok = 0;
constexpr int16_t statusnotfound = 1;
constexpr int16_t statuseof = 2;
constexpr int16_t statuserror = 3;
constexpr int16_t statuslong = 4;

enum class Lineread {
  line,      // a line, its line end read
  end,       // the clean end of the file
  cut,       // the file ends inside a line
  reserved,  // 0xFFFF, which no file may carry, at the end of the codes
  toolong,   // more than size - 2 codes: the first size - 1 are kept
  failed,    // a read failed (errno)
};

// Reads the next line of f into buffer (size slots, at least 2): its codes, count of them,
// then a 0. A line of more than size - 2 codes keeps size - 1 of them and the 0.
Lineread Readcodes(std::FILE* f, GlyphCode* buffer, int size, int& count);
// The same into codes, at most maxcodes of them (maxcodes + 1 when too long).
Lineread Readcodes(std::FILE* f, std::vector<GlyphCode>& codes);

// A stream's lines read ahead a block at a time, for the print job: the lines, counts and
// results of Readcodes on the stream, faster (a block's codes are looked through four at a
// time). Only a regular file is read ahead, blocksize bytes at a time (at least 2: the byte a
// code may leave and one more); any other stream (a pipe, a terminal: reading ahead would wait
// for more than the line) is read as Readcodes reads it, and so is one whose block cannot be
// had. The stream's position is then past the block, and a read that fails or ends is not
// tried again.
constexpr size_t codeblocksize = 65536;
struct Codereader {
  std::FILE* f = nullptr;
  std::unique_ptr<uint8_t[]> block;  // blocksize bytes; none: the stream itself is read
  size_t blocksize = 0;
  size_t at = 0, end = 0;  // the block's bytes not yet taken
  bool over = false;       // the stream has ended (or failed: its error flag)
};
Codereader Readerof(std::FILE* f, size_t blocksize = codeblocksize);
Lineread Readcodes(Codereader& r, GlyphCode* buffer, int size, int& count);

// The print job's reading of a line into buffer (size slots): statusok, statuseof at the clean
// end, statuslong or statuserror, the message of a status other than those two in report
// (null when there is none): "File has long line", "File has funny line at EOF", "File read
// error". A buffer of fewer than two slots is refused (statuserror, no report, nothing read);
// so is a null stream, with "File read error".
int16_t Readline(std::FILE* f, GlyphCode* buffer, int16_t size, const char*& report);
int16_t Readline(Codereader& r, GlyphCode* buffer, int16_t size, const char*& report);

// Writes one line: its codes and the line end. False when the stream took less (errno).
bool Putcodes(std::FILE* f, std::span<const GlyphCode> codes);
// Writes the end byte that closes a code text file.
bool Putend(std::FILE* f);

// Writes text and a line end on standard output, where the print job says what it found.
void Putmessage(const char* text);
