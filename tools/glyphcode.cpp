// glyphcode: UTF-8 text to code text files and back, through a font set's character map.
#include <cstdio>
#include <string>
#include <vector>

#include "base/options.h"
#include "text/convert.h"
#include "text/wrapping.h"

namespace {

// Each handler writes straight into c and returns an empty string when it takes the value,
// otherwise the error text. The handlers keep a reference to c, so the Conversion must outlive the
// table.
std::vector<Option> Table(Conversion& c) {
  return {
      {"--map", "MAP", "the font set's character map", [&](const char* v) {
         return c.map = v, std::string();
       }},
      {"--fonts", "DIR", "encode: the font set that measures lines (MAP's directory)",
       [&](const char* v) { return c.fonts = v, std::string(); }},
      {"--width", "N", "encode: break lines at N columns, 16 to 650 (600)",
       [&](const char* v) {
         long n;
         std::string error = Takenumber(v, 16, printwidth, n);
         // n is read only when Takenumber reports no error, so a refused value leaves the width as
         // it was.
         if (error.empty()) c.width = static_cast<int16_t>(n);
         return error;
       }},
      {"--printer", "laser|dots", "encode: the width of that printer's line (600 or 650)",
       [&](const char* v) {
         // The print utility's kinds, whose line is the one encoded.
         const Printerkind* kind = Kindnamed(v);
         // The null test has to come before code is read; a kind with a negative code is refused
         // just like an unknown name.
         if (!kind || kind->code < 0) return std::string("is laser or dots");
         // This is the field --width sets too, so of the two options the one handled last decides.
         c.width = Fixedpage(*kind).textwidth;
         return std::string();
       }},
      {"--no-wrap", nullptr, "encode: keep the lines, cut only past 598 codes",
       [&](const char*) { return c.wrap = false, std::string(); }},
      {"--replace", nullptr, "encode: put U+FFFD or '?' for a character MAP lacks",
       [&](const char*) { return c.replace = true, std::string(); }},
  };
}

std::string Usage(const std::vector<Option>& table) {
  return "usage: glyphcode encode --map MAP [OPTION...] IN.txt OUT.cod\n"
         "       glyphcode decode --map MAP IN.cod OUT.txt\n"
         "       glyphcode dump [--map MAP] IN.cod\n"
         "encode turns UTF-8 text into a code text file: each character through MAP (in NFC),\n"
         "a tab as code 0x8009, each line end as a line end; lines are broken where the\n"
         "printed line would cut them, preferably at a space or beside Chinese characters, a\n"
         "character MAP lacks is an error. decode turns a code text file back into UTF-8, dump\n"
         "lists its codes with their fonts and glyphs. - is standard input or output.\n" +
         Optionhelp(table);
}

// Returns the exit status for a command line that cannot be used, so that main can print the
// reason and leave in one statement.
int Misused(const std::string& error, const std::vector<Option>& table) {
  std::fprintf(stderr, "glyphcode: %s\n%s", error.c_str(), Usage(table).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Conversion c;
  const std::vector<Option> table = Table(c);
  std::vector<std::string> files;
  const std::string job = argc > 1 ? argv[1] : "";
  // The index in argv where options and file names begin. Without a known job it is 1, so
  // Startmain still reads that first word, and the 1 marks the missing job further down.
  const int first = job == "encode" || job == "decode" || job == "dump" ? 2 : 1;
  const int status = Startmain("glyphcode", table, Usage(table), argc, argv, first, files);
  // A negative status means go on; zero or more ends the program with that status.
  if (status >= 0) return status;
  if (first == 1) return Misused(job.empty() ? "encode, decode or dump?" : "no job " + job, table);
  if (files.size() != (job == "dump" ? 1u : 2u))
    return Misused(job + " takes " + (job == "dump" ? "one file" : "two files"), table);
  if (c.map.empty() && job != "dump") return Misused(job + " needs --map MAP", table);
  c.in = files[0];
  // dump was given one name only, so it has to return before files[1] is read.
  if (job == "dump") return Dumpfile(c);
  c.out = files[1];
  return job == "encode" ? Encodefile(c) : Decodefile(c);
}
