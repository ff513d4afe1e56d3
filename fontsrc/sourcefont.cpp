#include "fontsrc/sourcefont.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <zlib.h>

#include <algorithm>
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

bool Inflate(std::string& bytes, long cap, const std::string& path, std::string& error) {
  const auto larger = [&] {
    error = path + ": larger than " + std::to_string(cap >> 20) + " MiB inflated";
    return false;
  };
  const auto damaged = [&](const char* why) {
    error = path + ": damaged or cut short: " + std::string(why ? why : "the stream ends early");
    return false;
  };
  // The size the trailer gives is no guide: a stream cut short ends in any four bytes.
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return damaged(z.msg);
  std::string out(std::min<std::size_t>(static_cast<std::size_t>(cap) + 1, std::max<std::size_t>(bytes.size() * 4, 1 << 16)), '\0');
  z.next_in = reinterpret_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  int r = Z_OK;
  while (r == Z_OK) {
    if (z.total_out == out.size()) {
      if (out.size() > static_cast<std::size_t>(cap)) break;
      out.resize(std::min<std::size_t>(out.size() * 2, static_cast<std::size_t>(cap) + 1));
    }
    z.next_out = reinterpret_cast<Bytef*>(out.data() + z.total_out);
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    r = inflate(&z, Z_NO_FLUSH);
  }
  const std::size_t got = z.total_out;
  const char* why = z.msg;
  inflateEnd(&z);
  if (got > static_cast<std::size_t>(cap)) return larger();
  if (r != Z_STREAM_END) return damaged(r == Z_BUF_ERROR ? nullptr : why);
  out.resize(got);
  bytes = std::move(out);
  return true;
}

// A .hex file is text whose first line has a colon after 4 to 6 hex digits; anything else
// goes to FreeType, which knows the other formats by their contents.
bool Readsource(const std::string& path, const Sourceoptions& options, Sourcefont& font,
                std::string& error) {
  std::string bytes;
  if (!Readbytes(path, maxfontbytes, bytes, error)) return false;
  if (bytes.starts_with("\x1F\x8B") && !Inflate(bytes, maxfontbytes, path, error)) return false;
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

bool Magnify(Sourcefont& font, int times, const Linegeometry& line, std::string& error) {
  if (times == 1) return true;
  for (const auto& [c, g] : font.glyphs) {
    if (g.width * times > maxglyphwidth || g.above * times > Roomabove(line) ||
        g.below * times > Roombelow(line)) {
      error = font.path + ": " + Describe(c) + " drawn " + std::to_string(times) +
              " times as large does not fit the line";
      return false;
    }
  }
  for (auto& [c, g] : font.glyphs) {
    Sourceglyph big{g.width * times, g.above * times, g.below * times, {}};
    const int stride = (g.width + 7) / 8, bigstride = (big.width + 7) / 8;
    big.bits.assign(static_cast<std::size_t>(bigstride) * (big.above + big.below), 0);
    for (int y = 0; y < big.above + big.below; ++y)
      for (int x = 0; x < big.width; ++x)
        if (g.bits[static_cast<std::size_t>(y / times) * stride + x / times / 8] >> (7 - x / times % 8) & 1)
          big.bits[static_cast<std::size_t>(y) * bigstride + x / 8] |= static_cast<uint8_t>(0x80 >> x % 8);
    g = std::move(big);
  }
  return true;
}
