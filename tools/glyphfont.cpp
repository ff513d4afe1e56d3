// glyphfont: builds a glyphprint font set from a bitmap or outline font, and shows font files.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/options.h"
#include "fontsrc/buildset.h"
#include "fontsrc/sourcefont.h"
#include "tools/glyphfont.h"

namespace {

// Usage passes this text to snprintf as the format: its one %s takes the option list, and a
// percent sign meant as text would have to be doubled.
const char usage[] =
    "Usage: glyphfont build [OPTIONS] FONTFILE OUTDIR\n"
    "       glyphfont show FILE [--png OUT.png]\n"
    "\n"
    "build reads a GNU Unifont .hex font, or through FreeType a BDF, PCF (.pcf.gz), TrueType,\n"
    "OpenType or collection font, and writes the 23 font files qlmpyin.fnt, qlmpunc.fnt,\n"
    "qlm1.fnt ... qlm21.fnt and the character map qlm.map into OUTDIR, all of them or none:\n"
    "  pinyin font (codes 0x80xx)  printable ASCII at its own code (A = 0x8041), the pinyin\n"
    "                              letters, quotes, dashes and signs (¥ € £ © ® ™) from 0x80A0\n"
    "  punctuation font (0x00xx)   U+3000-U+303F, U+FF01-U+FF65, the rest of GB2312 row 1,\n"
    "                              then GB2312 symbols\n"
    "  numbered fonts 1-21         GB2312's hanzi in GB2312 order (0x0101 = U+554A), 255 a\n"
    "                              font: all of level 1, then the most used of level 2;\n"
    "                              or the characters of --chars FILE, in its order\n"
    "With --for, the set holds exactly ASCII, the pinyin letters and the characters of the\n"
    "documents; more than the 23 fonts hold is an error. Wanted characters the font lacks are\n"
    "listed. Glyphs sit on the line's baseline with room for 16 rows above it and 7 from it\n"
    "down, or as many times that as the line of a larger set (one of more than 16 pixels,\n"
    "--size and --magnify together: 2 times for up to 32, 4 for up to 64, the lines of 150\n"
    "and 300 dpi); each keeps the gap to its neighbours inside its own advance, so none\n"
    "overwrites another.\n"
    "\n"
    "Options of build:\n"
    "%s"
    "\n"
    "The character map has one line a glyph: U+XXXX (the character), 0xCCCC (its code),\n"
    "then the character itself; blank lines and lines beginning with # are ignored. Its\n"
    "lines \"#! source\", \"size\", \"face\", \"chars\" and \"fonts\" record the source font, its\n"
    "size and face, the characters asked for and a digest of the 23 font files.\n"
    "\n"
    "show prints a font file's header, tables and glyphs ('#' ink, '.' blank), or with\n"
    "--png draws the glyphs into a PNG sheet of 16 cells a row, cell number = glyph code.\n";

// The option handlers fill this in before main runs a command. missing goes with build and png
// with show; both stay empty unless their option is given.
struct Options {
  Buildoptions build;
  std::string missing, png;
};

// The number is read as a long and narrowed only once it is accepted, so a refused value leaves
// the default in to. The bounds passed in must themselves fit an int.
std::string Number(const char* value, long min, long max, int& to) {
  long n = 0;
  std::string error = Takenumber(value, min, max, n);
  if (error.empty()) to = static_cast<int>(n);
  return error;
}

// The handlers keep a reference to o, so it must outlive the table. Each returns an empty string
// for a value it takes, otherwise the error text.
std::vector<Option> Buildtable(Options& o) {
  return {
      {"--size", "PIXELS|POINTSpt",
       "size of an outline font (10.5pt: in points, with --dpi); a bitmap font's nearest strike (16)",
       [&o](const char* v) {
         int pixels = 0;
         const std::string error = Takesize(v, maxsize, pixels, o.build.points10);
         // pixels stays 0 unless Takesize sets it, and build.size then keeps the value it had;
         // points10 is handed to Takesize directly.
         if (pixels) o.build.size = pixels;
         return error;
       }},
      {"--dpi", "N|NxM", "the printer resolution the set is for (300; 360x180 across and down)",
       [&o](const char* v) {
         int x = 0, y = 0;
         // The pair is read into locals first, so a refused value leaves both resolutions as they
         // were. With 360x180, xdpi becomes 360 and ydpi 180.
         if (!Dpipair(v, x, y))
           return "'" + std::string(v) + "' is a resolution of 60 to 1200 dpi, as 300 or 360x180";
         o.build.xdpi = x, o.build.ydpi = y;
         return std::string();
       }},
      {"--face", "N", "face N of a font collection (0)",
       [&o](const char* v) { return Number(v, 0, 255, o.build.face); }},
      {"--magnify", "N", "each glyph drawn N times as large, dot for dot, for a finer printer (1)",
       [&o](const char* v) { return Number(v, 1, 4, o.build.magnify); }},
      {"--gap", "N", "blank columns between characters (the font's own between its letters)",
       [&o](const char* v) { return Number(v, 0, 8, o.build.gap); }},
      {"--chars", "FILE", "UTF-8 list of the numbered fonts' characters, in order (- standard input)",
       [&o](const char* v) { return (o.build.chars.chars = v, std::string()); }},
      {"--for", "FILE", "a UTF-8 document the set is for, exactly (repeat for more; - standard input)",
       [&o](const char* v) { return (o.build.chars.documents.push_back(v), std::string()); }},
      {"--frequency", "FILE", "the dictionary whose weights rank the hanzi",
       [&o](const char* v) { return (o.build.chars.frequency = v, std::string()); }},
      {"--ambiguous", "wide|narrow",
       "“ ” … — ※ as wide as hanzi, or narrow (by the text: wide for Chinese)",
       [&o](const char* v) {
         const std::string word = v;
         // word is a std::string, so this compares the text and not pointers. Past this test
         // anything but wide can only be narrow, which the choice below relies on.
         if (word != "wide" && word != "narrow")
           return "takes wide or narrow, not '" + word + "'";
         o.build.chars.ambiguous = word == "wide" ? Ambiguous::wide : Ambiguous::narrow;
         return std::string();
       }},
      {"--missing", "FILE", "lists the wanted characters the font lacks",
       [&o](const char* v) { return (o.missing = v, std::string()); }},
  };
}

// A table apart from build's, so that show is parsed with --png as its one option; it fills the
// same Options and needs it to live as long.
std::vector<Option> Showtable(Options& o) {
  return {{"--png", "OUT.png", "draws the glyphs into a PNG sheet",
           [&o](const char* v) { return (o.png = v, std::string()); }}};
}

std::string Usage(const std::vector<Option>& build) {
  const std::string options = Optionhelp(build);
  // Always large enough: sizeof counts the terminating null and also the two characters of %s that
  // the list replaces. A 100-character text with 50 characters of options gets 101 + 50 = 151
  // bytes and needs 98 + 50 + 1 = 149.
  std::vector<char> text(sizeof usage + options.size());
  std::snprintf(text.data(), text.size(), usage, options.c_str());
  // The return type makes a std::string of the buffer, copying it before text is destroyed.
  return text.data();
}

// The exit status, 1 when standard output did not take every byte.
int Flushed(int status) {
  // Both tests are needed: fflush reports on the bytes still buffered, while ferror remembers a
  // write that failed earlier. A failure here replaces whatever status was passed in.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "glyphfont: cannot write standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // o is declared before the tables because their handlers refer to it. none is the empty table
  // used when the first word is neither build nor show.
  const std::vector<Option> buildtable = Buildtable(o), showtable = Showtable(o), none;
  const std::string help = Usage(buildtable);
  const bool build = argc >= 2 && std::strcmp(argv[1], "build") == 0;
  const bool show = argc >= 2 && std::strcmp(argv[1], "show") == 0;
  std::vector<std::string> words;
  // Parsing starts after the command word, or at that word itself when it is no command. What is
  // left over besides options is collected in words.
  const int started = Startmain("glyphfont", build ? buildtable : show ? showtable : none, help,
                                argc, argv, build || show ? 2 : 1, words);
  if (started >= 0) return started;
  // The count alone would let a single word without a command through, as in "glyphfont x.fnt", so
  // the command is tested as well. After this, words[0] exists, and words[1] too for build.
  if (words.size() != (build ? 2u : 1u) || !(build || show)) {
    // help is finished text, not a format, so it goes out through fputs and a percent sign in it
    // prints as it is.
    std::fputs(help.c_str(), stderr);
    return 2;
  }
  // The command runs first, as the argument, so Flushed sees all of its output and can still turn
  // a success into 1.
  return Flushed(build ? Buildset(words[0], words[1], o.build, o.missing)
                       : Showfont(words[0], o.png));
}
