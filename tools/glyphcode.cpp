// glyphcode: UTF-8 text to code text files and back, through a font set's character map.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "driver/codetext.h"
#include "text/charmap.h"
#include "text/fontset.h"
#include "text/utf8.h"
#include "text/wrapping.h"

namespace {

const char usage[] =
    "Usage: glyphcode encode --map MAP [--fonts DIR] [--width N] [--no-wrap] [--replace]\n"
    "                        IN.txt OUT.cod\n"
    "       glyphcode decode --map MAP IN.cod OUT.txt|-\n"
    "       glyphcode dump [--map MAP] IN.cod\n"
    "\n"
    "encode turns UTF-8 text (IN.txt, or - for standard input) into a code text file: each\n"
    "character through MAP, a tab as code 0x8009, each line end as a line end. Lines are\n"
    "broken where the print line would cut them (from x 5 to column N - 1, N 650 unless\n"
    "--width says less, measured with the fonts in DIR, by default MAP's directory),\n"
    "preferably at a space or beside Chinese characters. A laser printer's 8-inch line\n"
    "holds 600 columns. --no-wrap keeps the lines, cut only past 598 codes. A character MAP\n"
    "lacks is an error, unless --replace puts U+FFFD or '?' in its place.\n"
    "decode turns a code text file back into UTF-8 (- for standard output).\n"
    "dump lists each line's codes with their font and glyph.\n";

constexpr int maxreports = 20;

int Fail() {
  std::fputs(usage, stderr);
  return 2;
}

struct Options {
  std::string map, fonts;
  int16_t width = printwidth;
  bool wrap = true, replace = false;
  std::vector<std::string> files;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--map" && i + 1 < argc) {
      o.map = argv[++i];
    } else if (a == "--fonts" && i + 1 < argc) {
      o.fonts = argv[++i];
    } else if (a == "--width" && i + 1 < argc) {
      char* end;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || n < 16 || n > printwidth) return false;
      o.width = static_cast<int16_t>(n);
    } else if (a == "--no-wrap") {
      o.wrap = false;
    } else if (a == "--replace") {
      o.replace = true;
    } else if (a.starts_with("--")) {
      return false;
    } else {
      o.files.push_back(a);
    }
  }
  return true;
}

bool Slurp(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A fresh file beside path, to be renamed over it once complete; empty when none can be made.
std::string Tempbeside(const std::string& path) {
  std::string name = path + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  // mkstemp makes the file private; the result gets the mode a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return name;
}

// Writes the lines as a code text file at path, through a temporary file that replaces path
// only when every byte is known to be on disk.
bool Writecodes(const std::string& path, const std::vector<std::vector<GlyphCode>>& lines) {
  const std::string temp = Tempbeside(path);
  if (temp.empty()) return false;
  bool ok = Openwrite(temp.c_str()) == statusok;
  std::uintmax_t size = 1;  // the end byte
  for (std::size_t i = 0; ok && i < lines.size(); ++i) {
    ok = Writeline(lines[i].data(), static_cast<int16_t>(lines[i].size())) == statusok;
    size += 2 * lines[i].size() + 2;
  }
  ok = ok && std::fflush(codefile) == 0;
  Closefile();
  // Closefile reports no failure of its own; the file's size tells whether it all arrived.
  std::error_code ec;
  ok = ok && std::filesystem::file_size(temp, ec) == size && !ec;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

std::string Fontdir(const Options& o) {
  if (!o.fonts.empty()) return o.fonts;
  const std::string dir = std::filesystem::path(o.map).parent_path().string();
  return dir.empty() ? "." : dir;
}

// The lines of text as codes through map. A character that map lacks becomes replacement, or
// when that is 0 a fault, reported with its line and column as bytes that are not UTF-8 are.
// Returns the number of faults.
int Textlines(const std::string& name, const std::string& text, const Charmap& map,
              GlyphCode replacement, int& replaced, std::vector<std::vector<GlyphCode>>& lines) {
  int faults = 0, line = 1, column = 1;
  const auto report = [&](const std::string& what) {
    if (++faults <= maxreports)
      std::fprintf(stderr, "glyphcode: %s:%d:%d: %s\n", name.c_str(), line, column, what.c_str());
  };
  std::size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (pos < text.size()) lines.emplace_back();
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = Decodeutf8(text, pos);
    if (c == U'\n' || (c == U'\r' && text.compare(pos, 1, "\n") == 0)) {
      if (c == U'\r') ++pos;
      if (pos < text.size()) lines.emplace_back();
      ++line, column = 1;
      continue;
    }
    if (c == badchar) {
      char byte[32];
      std::snprintf(byte, sizeof byte, "not UTF-8 (byte 0x%02X)",
                    static_cast<unsigned char>(text[at]));
      report(byte);
    } else if (c == U'\t') {
      lines.back().push_back(tabcode);
    } else if (auto it = map.code.find(c); it != map.code.end()) {
      lines.back().push_back(it->second);
    } else if (replacement) {
      lines.back().push_back(replacement);
      ++replaced;
    } else {
      report(Describe(c) + " is not in the character map");
    }
    ++column;
  }
  if (faults > maxreports) std::fprintf(stderr, "glyphcode: %d more faults\n", faults - maxreports);
  return faults;
}

// Where lines may break: the codes that map gives spaces and opening and closing marks.
void Breaks(const Charmap& map, Wrapping& wrapping) {
  const auto codes = [&](std::u32string_view chars, std::unordered_set<GlyphCode>& set) {
    for (char32_t c : chars)
      if (map.code.count(c)) set.insert(map.code.at(c));
  };
  codes(U" \u3000", wrapping.blanks);
  codes(U"([{‘“（［｛〈《「『【〔〖〘〚〝｟｢", wrapping.openers);
  codes(U")]}!,.:;?%’”…·、。，．：；？！）］｝〉》」』】〕〗〙〛〞〟｠｣％～", wrapping.closers);
}

int Encode(const Options& o) {
  if (o.map.empty() || o.files.size() != 2) return Fail();
  Charmap map;
  std::string error, text;
  if (!Readmap(o.map, map, error)) {
    std::fprintf(stderr, "glyphcode: %s\n", error.c_str());
    return 1;
  }
  GlyphCode replacement = 0;
  if (o.replace) {
    for (char32_t c : {U'\uFFFD', U'?'})
      if (!replacement && map.code.count(c)) replacement = map.code.at(c);
    if (!replacement) {
      std::fprintf(stderr, "glyphcode: %s has neither U+FFFD nor '?' to replace with\n",
                   o.map.c_str());
      return 1;
    }
  }
  if (!Slurp(o.files[0], text)) {
    std::fprintf(stderr, "glyphcode: %s: cannot read\n", o.files[0].c_str());
    return 1;
  }
  std::vector<std::vector<GlyphCode>> lines;
  int replaced = 0;
  if (Textlines(o.files[0], text, map, replacement, replaced, lines) > 0) return 1;
  if (replaced) std::fprintf(stderr, "glyphcode: %d characters replaced\n", replaced);

  Wrapping wrapping;
  FontSet fonts{};
  if (o.wrap) {
    if (!Loadset(Fontdir(o), fonts, error)) {
      std::fprintf(stderr, "glyphcode: %s\n", error.c_str());
      return 1;
    }
    wrapping.fonts = &fonts;
    wrapping.lastcolumn = static_cast<int16_t>(o.width - 1);
  }
  Breaks(map, wrapping);
  std::vector<std::vector<GlyphCode>> out;
  for (const auto& l : lines)
    for (auto& piece : Wrap(wrapping, l)) out.push_back(std::move(piece));
  Freeset(fonts);
  if (!Writecodes(o.files[1], out)) {
    std::fprintf(stderr, "glyphcode: %s: cannot write\n", o.files[1].c_str());
    return 1;
  }
  return 0;
}

// Reads every line of a code text file; false after a message when it does not read to its
// clean end.
bool Readcodes(const std::string& path, std::vector<std::vector<GlyphCode>>& lines) {
  if (Openread(path.c_str()) != statusok) {
    std::fprintf(stderr, "glyphcode: %s: cannot open\n", path.c_str());
    return false;
  }
  int16_t status;
  while ((status = Readline(linebuf, codelinesize)) == statusok) {
    std::size_t n = 0;
    while (linebuf[n] != 0) ++n;
    lines.emplace_back(linebuf, linebuf + n);
  }
  Closefile();
  if (status == statuseof) return true;
  std::fprintf(stderr, "glyphcode: %s: line %zu does not read\n", path.c_str(), lines.size() + 1);
  return false;
}

int Decode(const Options& o) {
  if (o.map.empty() || o.files.size() != 2) return Fail();
  Charmap map;
  std::string error;
  if (!Readmap(o.map, map, error)) {
    std::fprintf(stderr, "glyphcode: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::vector<GlyphCode>> lines;
  if (!Readcodes(o.files[0], lines)) return 1;
  std::string text;
  int faults = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    for (std::size_t k = 0; k < lines[l].size(); ++k) {
      const GlyphCode code = lines[l][k];
      if (code == tabcode) {
        text += '\t';
      } else if (auto it = map.character.find(code); it != map.character.end()) {
        Appendutf8(text, it->second);
      } else if (++faults <= maxreports) {
        std::fprintf(stderr,
                     "glyphcode: %s: line %zu, code %zu: 0x%04X is not in the character map\n",
                     o.files[0].c_str(), l + 1, k + 1, code);
      }
    }
    text += '\n';
  }
  if (faults) return 1;
  const std::string& out = o.files[1];
  if (out == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const std::string temp = Tempbeside(out);
  std::FILE* f = temp.empty() ? nullptr : std::fopen(temp.c_str(), "wb");
  const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size() &&
                  std::fclose(f) == 0 && std::rename(temp.c_str(), out.c_str()) == 0;
  if (!ok) {
    if (!temp.empty()) std::remove(temp.c_str());
    std::fprintf(stderr, "glyphcode: %s: cannot write\n", out.c_str());
    return 1;
  }
  return 0;
}

int Dump(const Options& o) {
  if (o.files.size() != 1) return Fail();
  Charmap map;
  std::string error;
  if (!o.map.empty() && !Readmap(o.map, map, error)) {
    std::fprintf(stderr, "glyphcode: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::vector<GlyphCode>> lines;
  const bool whole = Readcodes(o.files[0], lines);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::printf("line %zu: %zu codes\n", l + 1, lines[l].size());
    for (GlyphCode code : lines[l]) {
      std::string what;
      if (code == tabcode) {
        what = "tab";
      } else {
        char text[48];
        const int slot = code >> 8 & 0x3F;
        if (code & 0x8000)
          std::snprintf(text, sizeof text, "pinyin   glyph 0x%02X", code & 0xFF);
        else
          std::snprintf(text, sizeof text, "slot %-3d glyph 0x%02X%s", slot, code & 0xFF,
                        slot > 21 ? " (no font)" : "");
        what = text;
        if (auto it = map.character.find(code); it != map.character.end())
          what += "  " + Describe(it->second);
      }
      std::printf("  %04X  %s\n", code, what.c_str());
    }
  }
  return whole ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  Options o;
  if (argc < 2 || !Parse(argc, argv, o)) return Fail();
  if (std::strcmp(argv[1], "encode") == 0) return Encode(o);
  if (std::strcmp(argv[1], "decode") == 0) return Decode(o);
  if (std::strcmp(argv[1], "dump") == 0) return Dump(o);
  return Fail();
}
