#pragma once
// UTF-8 text read a piece at a time, in memory that does not grow with the text or its lines.
//
// A piece is the rest of a line, up to its line end ("\n", "\r\n" or a lone "\r", not part of
// the piece) or to the end of the text; a line longer than the buffer comes in several pieces,
// each cut before a stable character (text/normalise.h) so that normalising them one by one is
// normalising the line. A UTF-8 byte order mark at the start of the text is dropped. Pieces
// come decoded and in NFC; each byte that is not UTF-8 is a Textchar of its own. Backspaces
// are nroff's overstrikes: "X\bX" (bold) and "_\bX" (underlined) come as X, a backspace
// between two characters giving the place of the one before to the one after (unless that is
// an underscore), in any pieces; one without a character on either side is dropped.
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "text/normalise.h"
#include "text/utf8.h"

struct Textreader {
  std::FILE* f = nullptr;
  int64_t line = 1;    // of the piece read last
  int32_t column = 1;  // of the next character
  int error = 0;       // errno of the read that failed
  // The buffer and what is in it: bytes pos to len not taken yet.
  std::vector<char> buf;
  std::size_t pos = 0, len = 0;
  bool eof = false, started = false, lineended = false;
  std::vector<uint32_t> offsets;  // of each character of a cut piece
  std::vector<Textchar> held;     // the end of a cut piece that a backspace after it reaches
  Normalspace room;
};

// A reader of f (not closed by it) with a buffer of bufsize bytes (at least 64).
void Openreader(Textreader& r, std::FILE* f, std::size_t bufsize = 1 << 16);

enum class Piece {
  line,    // the rest of a line, its end reached
  part,    // part of a line that goes on
  end,     // no more text
  failed,  // a read failed: r.error
};
// Reads the next piece into chars (replacing what they held).
Piece Readpiece(Textreader& r, std::vector<Textchar>& chars);

// A quick way past Readpiece for a reader that takes a line's bytes as they are: the bytes of
// the next piece when it is the rest of a line that the buffer holds to its line end (which is
// left out); false when it is not, or the text is not started yet. Passline then passes over
// it, as Readpiece would have; a reader that does not take it calls Readpiece instead.
bool Peekline(Textreader& r, std::string_view& line);
void Passline(Textreader& r, std::string_view line);

// Calls take(c) for each character of a peeked line while each is UTF-8 and stable (then NFC
// leaves the line as it is), not a backspace, and take returns true; false at the first that
// is not.
template <class Take>
bool Eachstable(std::string_view line, Take take) {
  for (std::size_t pos = 0; pos < line.size();) {
    const unsigned char b = line[pos];
    char32_t c = b;
    if (b < stablebelow) {
      if (b == '\b') return false;  // an overstrike: Readpiece resolves it
      ++pos;
    } else if (c = Decodeutf8(line, pos); c == badchar || !Stable(c)) {
      return false;
    }
    if (!take(c)) return false;
  }
  return true;
}
