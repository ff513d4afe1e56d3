#include "text/convert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/outfile.h"
#include "text/charmap.h"
#include "driver/codefile.h"
#include "text/encode.h"
#include "text/fontset.h"
#include "text/utf8.h"

namespace {

void Say(const Conversion& c, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", c.program.c_str(), text.c_str());
}

std::string Reason(int error = errno) { return std::strerror(error); }

std::string Inname(const Conversion& c) { return c.in == "-" ? "standard input" : c.in; }

// "cannot write standard output: ...", "out.cod: cannot write: ..." as dump and glyphlp say it.
std::string Unwritten(const Conversion& c, int error = errno) {
  return c.out == "-" ? "cannot write standard output: " + Reason(error)
                      : c.out + ": cannot write: " + Reason(error);
}

std::FILE* Openin(const std::string& name) {
  return name == "-" ? stdin : std::fopen(name.c_str(), "rb");
}

void Closein(std::FILE* f) {
  if (f != stdin) std::fclose(f);
}

bool Loadmap(const Conversion& c, Charmap& map) {
  std::string error;
  if (Readmap(c.map, map, error)) return true;
  Say(c, error);
  return false;
}

std::string Fontdir(const Conversion& c) {
  if (!c.fonts.empty()) return c.fonts;
  const std::string dir = std::filesystem::path(c.map).parent_path().string();
  return dir.empty() ? "." : dir;
}

// U+FFFD, or else '?', where the map has one; 0 when it has neither.
GlyphCode Replacement(const Charmap& map) {
  for (char32_t c : {U'\uFFFD', U'?'})
    if (auto it = map.code.find(c); it != map.code.end()) return it->second;
  return 0;
}

// The faults the encoder met, the first ones named; true when there were none.
bool Reportfaults(const Conversion& c, const Encoder& e) {
  for (const Textfault& f : e.first) Say(c, Describe(Inname(c), f));
  if (e.faults > maxfaults) Say(c, std::to_string(e.faults - maxfaults) + " more faults");
  return e.faults == 0;
}

int Encodelines(const Conversion& c, const Encoding& encoding, std::FILE* in, Outfile& out) {
  Encoder e;
  Openencoder(e, in);
  Codeline line;
  Next next;
  bool written = true;
  while (written && (next = Nextline(encoding, e, line)) == Next::line)
    written = Putcodes(out.f, line.codes);
  if (!written || !Putend(out.f)) {
    const int error = errno;
    Dropout(out);
    return Say(c, Unwritten(c, error)), 1;
  }
  if (next == Next::failed) {
    Dropout(out);
    return Say(c, Inname(c) + ": cannot read: " + Reason(e.in.error)), 1;
  }
  if (!Reportfaults(c, e)) return Dropout(out), 1;
  if (e.replaced) Say(c, std::to_string(e.replaced) + " characters replaced");
  if (!Closeout(out)) return Say(c, Unwritten(c)), 1;
  return 0;
}

// The file of the font set that c.out would replace: the map, or a font file of the set's
// directory (glyphcode encode in.txt set/qlm.map once wrote the codes over the map, exit 0).
std::string Setfileat(const Conversion& c) {
  if (c.map.empty()) return {};
  std::vector<std::string> files = {c.map};
  for (int k = 0; k < setsize; ++k) files.push_back(Fontdir(c) + "/" + Fontfile(k));
  for (const std::string& f : files)
    if (Samefile(c.out.c_str(), f.c_str())) return f;
  return {};
}

// Opens c.in and c.out and runs body over them; an output that is the input, or a file of the
// font set, is refused.
template <typename Body>
int Convertfiles(const Conversion& c, Body body) {
  std::FILE* in = Openin(c.in);
  if (!in) return Say(c, Inname(c) + ": cannot read: " + Reason()), 1;
  Outfile out;
  int status;
  const std::string setfile = Setfileat(c);
  if (Samefile(c.out, in) || !setfile.empty()) {
    Say(c, "the output " + (c.out == "-" ? std::string("standard output") : c.out) +
               " is also the input " + (setfile.empty() ? Inname(c) : setfile) + "; name another output");
    status = 1;
  } else if (!(c.out == "-" ? Openstandard(out) : Openout(out, c.out))) {
    Say(c, Unwritten(c));
    status = 1;
  } else {
    status = body(in, out);
  }
  Closein(in);
  return status;
}

void Fault(const Conversion& c, int64_t& faults, const std::string& text) {
  if (++faults <= maxfaults) Say(c, text);
}

std::string Where(const Conversion& c, int64_t line, std::size_t code) {
  return Inname(c) + ": line " + std::to_string(line) + ", code " + std::to_string(code) + ": ";
}

// Why line number n did not read.
std::string Unread(const Conversion& c, Lineread got, int64_t n, std::size_t count) {
  const std::string line = Inname(c) + ": line " + std::to_string(n) + ": ";
  switch (got) {
    case Lineread::cut:
      return line + "the file ends inside the line";
    case Lineread::reserved:
      return Where(c, n, count) + "0xFFFF, which no code text file holds (it ends the file)";
    case Lineread::toolong:
      return line + "more than " + std::to_string(maxcodes) + " codes";
    default:
      return Inname(c) + ": cannot read: " + Reason();
  }
}

// Reads the lines of in and hands each to each(number, codes), which returns false to stop.
// A code 0x0000 is a fault (the print job ends the line there); so is a line that does not
// read, which ends the walk. True when the file was read to its clean end.
template <typename Each>
bool Walkcodes(const Conversion& c, std::FILE* in, int64_t& faults, Each each) {
  std::vector<GlyphCode> codes;
  for (int64_t n = 1;; ++n) {
    const Lineread got = Readcodes(in, codes);
    if (got == Lineread::end) return true;
    if (got != Lineread::line) return Fault(c, faults, Unread(c, got, n, codes.size())), false;
    for (std::size_t k = 0; k < codes.size(); ++k)
      if (codes[k] == 0)
        Fault(c, faults, Where(c, n, k + 1) + "code 0x0000 ends the line: what follows never prints");
    if (!each(n, codes)) return false;
  }
}

bool Morefaults(const Conversion& c, int64_t faults) {
  if (faults > maxfaults) Say(c, std::to_string(faults - maxfaults) + " more faults");
  return faults == 0;
}

int Decodelines(const Conversion& c, const Charmap& map, std::FILE* in, Outfile& out) {
  int64_t faults = 0;
  std::string text;
  bool written = true;
  const bool whole = Walkcodes(c, in, faults, [&](int64_t n, const std::vector<GlyphCode>& codes) {
    text.clear();
    for (std::size_t k = 0; k < codes.size(); ++k) {
      if (codes[k] == tabcode) {
        text += '\t';
      } else if (auto it = map.character.find(codes[k]); it != map.character.end()) {
        Appendutf8(text, it->second);
      } else if (codes[k] != 0) {
        char what[48];
        std::snprintf(what, sizeof what, "0x%04X is not in the character map", codes[k]);
        Fault(c, faults, Where(c, n, k + 1) + what);
      }
    }
    text += '\n';
    return written = std::fwrite(text.data(), 1, text.size(), out.f) == text.size();
  });
  if (!written) {
    const int error = errno;
    Dropout(out);
    return Say(c, Unwritten(c, error)), 1;
  }
  if (!Morefaults(c, faults) || !whole) return Dropout(out), 1;
  if (!Closeout(out)) return Say(c, Unwritten(c)), 1;
  return 0;
}

// "  8041  pinyin   glyph 0x41  U+0041 'A'"
void Listcode(GlyphCode code, const Charmap& map) {
  char text[64];
  const int slot = Slotof(code);
  if (code == tabcode)
    std::snprintf(text, sizeof text, "tab");
  else if (code == 0)
    std::snprintf(text, sizeof text, "ends the line: the codes after it never print");
  else if (Ispinyin(code))
    std::snprintf(text, sizeof text, "pinyin   glyph 0x%02X", code & 0xFF);
  else
    std::snprintf(text, sizeof text, "slot %-3d glyph 0x%02X%s", slot, code & 0xFF,
                  Fontindex(code) < 0 ? " (no font)" : "");
  std::string what = text;
  if (auto it = map.character.find(code); code != tabcode && it != map.character.end())
    what += "  " + Describe(it->second);
  std::printf("  %04X  %s\n", code, what.c_str());
}

}  // namespace

int Encodefile(const Conversion& c) {
  Charmap map;
  if (!Loadmap(c, map)) return 1;
  Encoding encoding;
  Setencoding(encoding, map);
  if (c.replace && !(encoding.replacement = Replacement(map)))
    return Say(c, c.map + " has neither U+FFFD nor '?' to replace with"), 1;
  FontSet fonts{};
  std::string error;
  if (c.wrap) {
    if (!Matchset(map, c.map, Fontdir(c), error) || !Loadset(Fontdir(c), fonts, error))
      return Say(c, error), 1;
    Measurewith(encoding.wrapping, &fonts);
    encoding.wrapping.lastcolumn = static_cast<int16_t>(c.width - 1);
  }
  const int status = Convertfiles(
      c, [&](std::FILE* in, Outfile& out) { return Encodelines(c, encoding, in, out); });
  Freeset(fonts);
  return status;
}

int Decodefile(const Conversion& c) {
  Charmap map;
  if (!Loadmap(c, map)) return 1;
  return Convertfiles(
      c, [&](std::FILE* in, Outfile& out) { return Decodelines(c, map, in, out); });
}

int Dumpfile(const Conversion& c) {
  Charmap map;
  if (!c.map.empty() && !Loadmap(c, map)) return 1;
  std::FILE* in = Openin(c.in);
  if (!in) return Say(c, Inname(c) + ": cannot read: " + Reason()), 1;
  int64_t faults = 0;
  const bool whole = Walkcodes(c, in, faults, [&](int64_t n, const std::vector<GlyphCode>& codes) {
    std::printf("line %lld: %zu codes\n", static_cast<long long>(n), codes.size());
    for (GlyphCode code : codes) Listcode(code, map);
    return !std::ferror(stdout);
  });
  Closein(in);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return Say(c, "cannot write standard output: " + Reason()), 1;
  return Morefaults(c, faults) && whole ? 0 : 1;
}
