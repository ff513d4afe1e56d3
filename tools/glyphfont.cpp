// glyphfont: builds a glyphprint font set from a .hex or BDF bitmap font, and shows font files.
#include "fontsrc/buildset.h"
#include "tools/glyphfont.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char usage[] =
    "Usage: glyphfont build [--chars FILE] [--bearing N] FONTFILE OUTDIR\n"
    "       glyphfont show FILE [--png OUT.png]\n"
    "\n"
    "build reads a GNU Unifont .hex font (XXXX:hexdigits, 8 or 16 x 16 pixels) or a BDF\n"
    "font and writes the 23 font files qlmpyin.fnt, qlmpunc.fnt, qlm1.fnt ... qlm21.fnt and\n"
    "the character map qlm.map into OUTDIR:\n"
    "  pinyin font (codes 0x80xx)  printable ASCII at its own code (A = 0x8041), the\n"
    "                              tone-marked pinyin vowels, quotes and dashes from 0x80A0\n"
    "  punctuation font (0x00xx)   U+3000-U+303F, U+FF01-U+FF65, the rest of GB2312 row 1\n"
    "  numbered fonts 1-21         GB2312 characters in GB2312 order (0x0101 = U+554A),\n"
    "                              255 a font, or the characters of --chars FILE (UTF-8)\n"
    "No glyph takes glyph number 0 of a font, nor the codes 0x8009, 0x800A, 0xFFFF.\n"
    "Characters that FONTFILE lacks are skipped. Glyphs sit on the line's baseline with\n"
    "room for 16 rows above it and 7 from it down; --bearing N (default 1) adds N pixels\n"
    "between the characters of the punctuation and numbered fonts.\n"
    "\n"
    "The character map has one line a glyph: U+XXXX (the character), 0xCCCC (its code),\n"
    "then the character itself; blank lines and lines beginning with # are ignored.\n"
    "\n"
    "show prints a font file's header, tables and glyphs ('#' ink, '.' blank), or with\n"
    "--png draws the glyphs into a PNG sheet of 16 cells a row, cell number = glyph code.\n";

int Fail() {
  std::fputs(usage, stderr);
  return 2;
}

int Build(const std::vector<std::string>& args) {
  Buildoptions options;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--chars" && i + 1 < args.size()) {
      options.chars = args[++i];
    } else if (args[i] == "--bearing" && i + 1 < args.size()) {
      char* end;
      const long n = std::strtol(args[++i].c_str(), &end, 10);
      if (*end != '\0' || n < 0 || n > 16) {
        std::fprintf(stderr, "glyphfont: --bearing takes a number from 0 to 16\n");
        return 2;
      }
      options.bearing = static_cast<int>(n);
    } else if (args[i].starts_with("--")) {
      return Fail();
    } else {
      words.push_back(args[i]);
    }
  }
  if (words.size() != 2) return Fail();
  return Buildset(words[0], words[1], options);
}

int Show(const std::vector<std::string>& args) {
  std::string png;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--png" && i + 1 < args.size())
      png = args[++i];
    else if (args[i].starts_with("--"))
      return Fail();
    else
      words.push_back(args[i]);
  }
  if (words.size() != 1) return Fail();
  return Showfont(words[0], png);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc < 2) return Fail();
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (std::strcmp(argv[1], "build") == 0) return Build(args);
  if (std::strcmp(argv[1], "show") == 0) return Show(args);
  return Fail();
}
