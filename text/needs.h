#pragma once
// The characters a document needs: each distinct character of a text (decoded, in NFC), where
// it first stands and how often it comes. Tabs and line ends are no characters here, nor form
// feeds when they break pages. Memory grows with the distinct characters only.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "text/encode.h"

struct Needed {
  char32_t c;
  int64_t line;
  int32_t column;
  int64_t uses;
  bool operator==(const Needed&) const = default;
};

struct Needs {
  std::vector<Needed> chars;       // in the order of their first use
  std::vector<Textfault> badbytes;  // the first maxfaults bytes that are not UTF-8
  int64_t bad = 0;                  // all of them
  bool operator==(const Needs&) const = default;
};

// Reads all of f into needs, through a buffer of bufsize bytes. False when a read fails (error
// holds its errno).
bool Readneeds(std::FILE* f, bool pagebreaks, Needs& needs, int& error,
               std::size_t bufsize = 1 << 16);

// The same for the whole of the regular file f, read in up to parts parts at once, each on a
// thread of its own and cut just after a line end (fewer where the lines are longer than a
// part); what it finds is what Readneeds finds (but for a run of more than 64 KiB without a
// stable character, which either cuts where its buffer ends). One part, or no thread to be
// had: Readneeds. f's position is left at its end.
bool Readneedsparts(std::FILE* f, bool pagebreaks, int parts, Needs& needs, int& error);

// The needed characters that e has no code for.
std::vector<Needed> Lacking(const Needs& needs, const Encoding& e);
