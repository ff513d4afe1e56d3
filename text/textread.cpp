#include "text/textread.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "text/utf8.h"

namespace {

// Moves what is left to the front of the buffer and reads more behind it. False when the read
// fails; at the end of the file eof is set.
bool Fill(Textreader& r) {
  if (r.pos > 0) {
    std::memmove(r.buf.data(), r.buf.data() + r.pos, r.len - r.pos);
    r.len -= r.pos, r.pos = 0;
  }
  const std::size_t n = std::fread(r.buf.data() + r.len, 1, r.buf.size() - r.len, r.f);
  r.len += n;
  if (std::ferror(r.f)) {
    r.error = errno;
    return false;
  }
  if (n == 0) r.eof = true;
  return true;
}

// Decodes the bytes from r.pos on whose characters begin before limit, and returns where it
// stopped; each character's offset goes to r.offsets when keep is set. Sets unsettled when a
// character is not stable (only then has Normalise anything to do), backspaced when one is a
// backspace (only then has Overstrike).
std::size_t Decode(Textreader& r, std::size_t limit, std::vector<Textchar>& chars, bool keep,
                   bool& unsettled, bool& backspaced) {
  const std::string_view text(r.buf.data(), r.len);
  std::size_t pos = r.pos;
  int32_t column = r.column;
  while (pos < limit) {
    if (keep) r.offsets.push_back(static_cast<uint32_t>(pos));
    const unsigned char b = text[pos];
    if (b < 0x80) {
      backspaced |= b == '\b';
      chars.push_back({b, column++});
      ++pos;
      continue;
    }
    char32_t c = Decodeutf8(text, pos);
    if (c == badchar)
      c = notutf8 + b;
    else if (!Stable(c))
      unsettled = true;
    chars.push_back({c, column++});
  }
  r.column = column;
  return pos;
}

// Backspaces as nroff and grotty write bold ("X\bX") and underlined ("_\bX") text: a
// backspace between two characters overstrikes the one before it with the one after it, but an
// underscore leaves what it underlines, so the page shows each character once, plain. A
// backspace with no character before it, or none after it on the line, is dropped, as are all
// but the last of several in a row. (Drawn as the box, each printed man page was boxes between
// doubled letters.)
//
// The piece is what r holds over from the piece before it, then chars. When the line goes on
// (more is true) and a backspace may reach across the cut, which is when the piece ends in
// one or the line goes on with one, the last character kept is held over, with the backspace
// after it, for the next piece to overstrike: so a line comes out the same in any pieces.
void Overstrike(Textreader& r, std::vector<Textchar>& chars, bool more) {
  if (!r.held.empty()) chars.insert(chars.begin(), r.held.begin(), r.held.end());
  r.held.clear();
  const bool endsin = !chars.empty() && chars.back().c == U'\b';
  std::size_t kept = 0;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k].c != U'\b') {
      chars[kept++] = chars[k];
    } else if (kept > 0 && k + 1 < chars.size() && chars[k + 1].c != U'\b') {
      if (chars[k + 1].c != U'_') chars[kept - 1] = chars[k + 1];
      ++k;
    }
  }
  if (more && kept > 0 && (endsin || r.buf[r.pos] == '\b')) {
    r.held.push_back(chars[--kept]);
    if (endsin) r.held.push_back(Textchar{U'\b', r.held[0].column});
  }
  chars.resize(kept);
}

// The piece of a line that fills the whole buffer: decoded up to a few bytes short of its end
// (so no character is cut), then cut before its last stable character.
void Cut(Textreader& r, std::vector<Textchar>& chars) {
  r.offsets.clear();
  bool unsettled = false, backspaced = false;
  const std::size_t stop = Decode(r, r.len - 4, chars, true, unsettled, backspaced);
  std::size_t s = chars.size() - 1;
  while (s > 0 && !(chars[s].c < notutf8 && Stable(chars[s].c))) --s;
  if (s == 0) {
    // So long a run with nothing stable in it is cut where it is: nothing composes across.
    r.pos = stop;
  } else {
    r.column = chars[s].column;
    r.pos = r.offsets[s];
    chars.resize(s);
  }
  if (unsettled) Normalise(chars, r.room);
  if (backspaced || !r.held.empty() || r.buf[r.pos] == '\b') Overstrike(r, chars, true);
}

// The length of the line end at at: 2 for CR LF, else 1 (a LF, or a CR alone, which ends a
// line as well: texts from old Macintosh editors have nothing else).
std::size_t Endlength(const Textreader& r, std::size_t at) {
  return r.buf[at] == '\r' && at + 1 < r.len && r.buf[at + 1] == '\n' ? 2 : 1;
}

// Whether the buffer holds the line end of the piece from r.pos; then end is where the piece
// ends (at its CR or LF) and next where the text goes on. A CR at the end of what is read may
// be the first half of a CR LF: it ends the line only at the end of the text.
bool Findline(const Textreader& r, std::size_t& end, std::size_t& next) {
  const char* from = r.buf.data() + r.pos;
  const void* nl = std::memchr(from, '\n', r.len - r.pos);
  const std::size_t upto = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - from) : r.len - r.pos;
  const void* cr = std::memchr(from, '\r', upto);
  if (!cr && !nl) return false;
  end = static_cast<std::size_t>(static_cast<const char*>(cr ? cr : nl) - r.buf.data());
  if (cr && end + 1 == r.len && !r.eof) return false;
  next = end + Endlength(r, end);
  return true;
}

// The rest of a line, decoded up to end; the text goes on at next, past the line end.
void Lastpiece(Textreader& r, std::size_t end, std::size_t next, std::vector<Textchar>& chars) {
  bool unsettled = false, backspaced = false;
  Decode(r, end, chars, false, unsettled, backspaced);
  r.pos = next, r.lineended = true;
  if (unsettled) Normalise(chars, r.room);
  if (backspaced || !r.held.empty()) Overstrike(r, chars, false);
}

}  // namespace

void Openreader(Textreader& r, std::FILE* f, std::size_t bufsize) {
  r = Textreader{};
  r.f = f;
  r.buf.resize(bufsize < 64 ? 64 : bufsize);
}

bool Peekline(Textreader& r, std::string_view& line) {
  if (!r.started || !r.held.empty()) return false;
  if (r.lineended) ++r.line, r.column = 1, r.lineended = false;
  std::size_t end, next;
  if (!Findline(r, end, next)) return false;
  line = std::string_view(r.buf.data() + r.pos, end - r.pos);
  return true;
}

void Passline(Textreader& r, std::string_view line) {
  r.pos = static_cast<std::size_t>(line.data() + line.size() - r.buf.data());
  r.pos += Endlength(r, r.pos);
  r.lineended = true;
}

Piece Readpiece(Textreader& r, std::vector<Textchar>& chars) {
  chars.clear();
  if (r.lineended) ++r.line, r.column = 1, r.lineended = false;
  if (!r.started) {
    while (!r.eof && r.len < 3)
      if (!Fill(r)) return Piece::failed;
    if (std::string_view(r.buf.data(), r.len).starts_with("\xEF\xBB\xBF")) r.pos = 3;
    r.started = true;
  }
  for (;;) {
    if (std::size_t end, next; Findline(r, end, next)) {
      Lastpiece(r, end, next, chars);
      return Piece::line;
    }
    if (r.eof) {
      if (r.pos == r.len) return Piece::end;
      Lastpiece(r, r.len, r.len, chars);
      return Piece::line;
    }
    if (r.pos == 0 && r.len == r.buf.size()) {
      Cut(r, chars);
      return Piece::part;
    }
    if (!Fill(r)) return Piece::failed;
  }
}
