#include "text/needs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <thread>
#include <unordered_map>

#include "text/textread.h"
#include "text/utf8.h"

namespace {

// Where each character stands in needs.chars: a table for U+0000 to U+FFFF, a map beyond.
struct Tally {
  std::vector<int32_t> bmp = std::vector<int32_t>(0x10000, -1);
  std::unordered_map<char32_t, std::size_t> beyond;
  std::vector<char32_t> line;  // the characters of a line taken as bytes
};

// The first use of c (or any use past U+FFFF) at line and column: tabs and page breaks are no
// characters here.
void Notefirst(Tally& tally, bool pagebreaks, char32_t c, int64_t line, int32_t column,
               Needs& needs) {
  const std::size_t count = needs.chars.size();
  std::size_t at = count;
  if (c >= 0x10000) {
    at = tally.beyond.emplace(c, count).first->second;
  } else if (c != U'\t' && !(c == U'\f' && pagebreaks)) {
    tally.bmp[c] = static_cast<int32_t>(count);
  } else {
    return;
  }
  if (at == count)
    needs.chars.push_back({c, line, column, 1});
  else
    ++needs.chars[at].uses;
}

// Counts one use of c; most characters were seen before and count one more.
inline void Note(Tally& tally, bool pagebreaks, char32_t c, int64_t line, int32_t column,
                 Needs& needs) {
  if (c < 0x10000) {
    if (const int32_t seen = tally.bmp[c]; seen >= 0) {
      ++needs.chars[seen].uses;
      return;
    }
  }
  Notefirst(tally, pagebreaks, c, line, column, needs);
}

// Notes a whole line in the buffer straight from its bytes when every character of it is UTF-8
// and stable (as in most lines: then NFC leaves it as it is); false, with nothing noted, for
// any other line.
bool Notequick(Textreader& r, Tally& tally, bool pagebreaks, Needs& needs) {
  std::string_view line;
  if (!Peekline(r, line)) return false;
  std::vector<char32_t>& chars = tally.line;
  chars.clear();
  if (!Eachstable(line, [&](char32_t c) { return chars.push_back(c), true; })) return false;
  for (std::size_t k = 0; k < chars.size(); ++k)
    Note(tally, pagebreaks, chars[k], r.line, static_cast<int32_t>(r.column + k), needs);
  Passline(r, line);
  return true;
}

// Reads the text of r into needs; the lines it read, when it ends in a line end, are r.line - 1.
bool Readall(Textreader& r, bool pagebreaks, Needs& needs, int& error) {
  std::vector<Textchar> piece;
  Tally tally;
  Piece got;
  for (;;) {
    if (Notequick(r, tally, pagebreaks, needs)) continue;
    got = Readpiece(r, piece);
    if (got != Piece::line && got != Piece::part) break;
    for (const Textchar& t : piece) {
      if (t.c < notutf8) {
        Note(tally, pagebreaks, t.c, r.line, t.column, needs);
      } else {
        if (needs.badbytes.size() < maxfaults) needs.badbytes.push_back({r.line, t.column, t.c});
        ++needs.bad;
      }
    }
  }
  error = r.error;
  return got == Piece::end;
}

// One part of a file: bytes from to end, read with pread so that parts read at once.
struct Part {
  int fd;
  off_t at, end;
  Needs needs;
  int64_t lines = 0;
  int error = 0;
  bool read = false;
};

ssize_t Readpart(void* cookie, char* buf, std::size_t size) {
  Part& p = *static_cast<Part*>(cookie);
  const std::size_t left = static_cast<std::size_t>(p.end - p.at);
  const ssize_t n = pread(p.fd, buf, size < left ? size : left, p.at);
  if (n > 0) p.at += n;
  return n;
}

// Reads one part; only the first may begin with a byte order mark.
void Readone(Part& p, bool first, bool pagebreaks) {
  cookie_io_functions_t io{};
  io.read = Readpart;
  std::FILE* f = fopencookie(&p, "rb", io);
  if (!f) {
    p.error = errno;
    return;
  }
  Textreader r;
  Openreader(r, f);
  r.started = !first;
  p.read = Readall(r, pagebreaks, p.needs, p.error);
  p.lines = r.line - 1;
  std::fclose(f);
}

// Where a part ends: just past the first line end at or after want, or at size when none comes
// within span bytes (lines that long are read in fewer parts, rather than searched to the end).
off_t Cutafter(int fd, off_t want, off_t span, off_t size) {
  char buf[1 << 16];
  for (off_t at = want; at < size && at - want < span;) {
    const ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n <= 0) return size;  // the part's own read meets the error again
    for (ssize_t k = 0; k < n; ++k)
      if (buf[k] == '\n') return at + k + 1;
    at += n;
  }
  return size;
}

// Parts one after another: their lines counted on from those before them, a character kept
// where it first stands, its uses added up.
void Merge(std::vector<Part>& parts, Needs& needs) {
  std::unordered_map<char32_t, std::size_t> where;
  int64_t before = 0;
  for (Part& p : parts) {
    for (Needed n : p.needs.chars) {
      const auto [it, added] = where.emplace(n.c, needs.chars.size());
      if (added) {
        n.line += before;
        needs.chars.push_back(n);
      } else {
        needs.chars[it->second].uses += n.uses;
      }
    }
    for (Textfault f : p.needs.badbytes) {
      if (needs.badbytes.size() == maxfaults) break;
      f.line += before;
      needs.badbytes.push_back(f);
    }
    needs.bad += p.needs.bad;
    before += p.lines;
  }
}

// Reads the parts, all but the first on threads of their own; false when no thread was had.
bool Readthreaded(std::vector<Part>& parts, bool pagebreaks) {
  std::vector<std::thread> threads;
  try {
    for (std::size_t k = 1; k < parts.size(); ++k)
      threads.emplace_back(Readone, std::ref(parts[k]), false, pagebreaks);
  } catch (const std::exception&) {  // no thread, or no memory for one
  }
  const bool all = threads.size() + 1 == parts.size();
  if (all) Readone(parts[0], true, pagebreaks);
  for (std::thread& t : threads) t.join();
  return all;
}

}  // namespace

bool Readneeds(std::FILE* f, bool pagebreaks, Needs& needs, int& error, std::size_t bufsize) {
  Textreader r;
  Openreader(r, f, bufsize);
  return Readall(r, pagebreaks, needs, error);
}

bool Readneedsparts(std::FILE* f, bool pagebreaks, int parts, Needs& needs, int& error) {
  struct stat st;
  const int fd = fileno(f);
  if (parts < 2 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return Readneeds(f, pagebreaks, needs, error);
  std::vector<Part> cut;
  for (off_t from = 0; from < st.st_size;) {
    const auto k = static_cast<off_t>(cut.size() + 1);
    const off_t want = std::max(from, st.st_size / parts * k);
    const off_t end = k == parts ? st.st_size : Cutafter(fd, want, st.st_size / parts, st.st_size);
    cut.push_back({fd, from, end, {}});
    from = end;
  }
  if (cut.size() < 2 || !Readthreaded(cut, pagebreaks)) {
    std::rewind(f);
    return Readneeds(f, pagebreaks, needs, error);
  }
  std::fseek(f, 0, SEEK_END);
  for (const Part& p : cut) {
    if (!p.read) return error = p.error, false;
  }
  Merge(cut, needs);
  return true;
}
std::vector<Needed> Lacking(const Needs& needs, const Encoding& e) {
  std::vector<Needed> lacking;
  for (const Needed& n : needs.chars)
    if (Codeof(e, n.c) == 0) lacking.push_back(n);
  return lacking;
}
