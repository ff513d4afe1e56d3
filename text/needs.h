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
};

struct Needs {
  std::vector<Needed> chars;       // in the order of their first use
  std::vector<Textfault> badbytes;  // the first maxfaults bytes that are not UTF-8
  int64_t bad = 0;                  // all of them
};

// Reads all of f into needs. False when a read fails (error holds its errno).
bool Readneeds(std::FILE* f, bool pagebreaks, Needs& needs, int& error);

// The needed characters that e has no code for.
std::vector<Needed> Lacking(const Needs& needs, const Encoding& e);
