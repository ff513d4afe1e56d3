#include "fontsrc/sourcefont.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/spool.h"

#include "text/utf8.h"

namespace {

std::string Syserror(const std::string& path, const char* what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

// Decodes pairs of hex digits into bytes; false at a digit that is not hex.
bool Hexbytes(std::string_view digits, uint8_t* out) {
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    const int hi = Hexdigit(digits[i]), lo = Hexdigit(digits[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i / 2] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

// Unifont glyphs are 16 rows: 14 above the baseline and 2 below it.
constexpr int hexrows = 16, hexabove = 14;

struct Hexline {
  std::string_view text;
  int number;
  std::string& error;
  const std::string& path;

  bool Fail(const std::string& why) {
    error = path + ":" + std::to_string(number) + ": " + why;
    return false;
  }
};

// The character before the colon: 4 to 6 hex digits, a Unicode scalar value.
bool Hexcharacter(Hexline& l, std::size_t colon, char32_t& c) {
  if (colon == std::string_view::npos) return l.Fail("expected \"XXXX:hexdigits\"");
  if (colon < 4 || colon > 6) return l.Fail("the character needs 4 to 6 hex digits");
  unsigned long v = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    const int d = Hexdigit(l.text[i]);
    if (d < 0) return l.Fail("the character is not hex");
    v = v << 4 | d;
  }
  if (v > 0x10FFFF) return l.Fail("not a Unicode character");
  c = static_cast<char32_t>(v);
  return true;
}

bool Hexglyph(Hexline& l, const Sourceoptions& options, Sourcefont& font) {
  const std::size_t colon = l.text.find(':');
  char32_t c = 0;
  if (!Hexcharacter(l, colon, c)) return false;
  const std::string_view digits = l.text.substr(colon + 1);
  if (digits.size() != 32 && digits.size() != 64)
    return l.Fail("a glyph has 32 hex digits (8 x 16 pixels) or 64 (16 x 16), not " +
                  std::to_string(digits.size()));
  Sourceglyph g;
  g.width = digits.size() == 32 ? 8 : 16;
  g.above = hexabove;
  g.below = hexrows - hexabove;
  g.bits.resize(digits.size() / 2);
  if (!Hexbytes(digits, g.bits.data())) return l.Fail("the glyph bits are not hex");
  if (font.glyphs.count(c)) return l.Fail("the character has a glyph already");
  if (!options.wanted || options.wanted->count(c)) font.glyphs.emplace(c, std::move(g));
  return true;
}

bool Looksbinary(std::string_view bytes) {
  return bytes.find('\0') != std::string_view::npos;
}

}  // namespace

std::FILE* Openinput(const std::string& path, long cap, std::string& error) {
  // Standard input is read as a regular file is, from a copy.
  if (path == "-") return Spool(stdin, "standard input", cap, error);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = Syserror(path, "cannot open");
    return nullptr;
  }
  struct stat st;
  // A FIFO or device may never end (/dev/zero); only regular files are read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > cap) {
    error = path + (S_ISDIR(st.st_mode)    ? ": is a directory"
                    : !S_ISREG(st.st_mode) ? ": is not a regular file"
                                           : ": larger than " + std::to_string(cap >> 20) + " MiB");
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "rb");
  if (!f) {
    error = Syserror(path, "cannot open");
    close(fd);
  }
  return f;
}

bool Readbytes(const std::string& path, long cap, std::string& bytes, std::string& error) {
  std::FILE* f = Openinput(path, cap, error);
  if (!f) return false;
  bytes.clear();
  char chunk[1 << 16];
  std::size_t n;
  // The cap holds for a file that grows while it is read, too.
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 &&
         static_cast<long>(bytes.size() + n) <= cap)
    bytes.append(chunk, n);
  const bool failed = std::ferror(f), over = n > 0;
  const int saved = errno;
  std::fclose(f);
  errno = saved;
  if (failed) error = Syserror(path, "cannot read");
  if (over) error = path + ": larger than " + std::to_string(cap >> 20) + " MiB";
  return !failed && !over;
}

bool Readhex(std::string_view text, const Sourceoptions& options, Sourcefont& font,
             std::string& error) {
  int number = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    Hexline l{line, number, error, font.path};
    if (!Hexglyph(l, options, font)) return false;
  }
  return true;
}

// A .hex file is text whose first line has a colon after 4 to 6 hex digits; anything else
// goes to FreeType, which knows the other formats by their contents.
bool Readsource(const std::string& path, const Sourceoptions& options, Sourcefont& font,
                std::string& error) {
  std::string bytes;
  if (!Readbytes(path, maxfontbytes, bytes, error)) return false;
  font.path = path;
  const std::size_t colon = bytes.find(':');
  const bool hex = !Looksbinary(bytes.substr(0, 4096)) && colon >= 4 && colon <= 6 &&
                   bytes.find_first_not_of("0123456789ABCDEFabcdef") == colon;
  if (hex || path.ends_with(".hex")) {
    font.size = hexrows;
    return Readhex(bytes, options, font, error);
  }
  return Readfreetype(bytes, options, font, error);
}
