// glyphlp: UTF-8 text files printed in one step, through the print job that glyphprint uses.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/outfile.h"
#include "base/spool.h"
#include "base/stops.h"
#include "fontsrc/charlists.h"
#include "fontsrc/documentset.h"
#include "fontsrc/sourcefont.h"
#include "printers/device.h"
#include "text/fontset.h"
#include "text/needs.h"
#include "text/textprint.h"
#include "text/utf8.h"

namespace {

struct Options {
  const Printerkind* kind = &dotskind;
  int xdpi = 0, ydpi = 0;  // --resolution, when given
  // --size: in tenths of a point, or in pixels; 0 when not given.
  int points10 = 0, pixels = 0;
  const Papersize* paper = &letter;
  const Packing* compression = nullptr;  // --compression, when given
  std::string output;  // empty: the printer
  std::string fonts;
  bool fordocument = false, strict = false;
  std::vector<std::string> fallbacks;
  std::vector<std::string> files;
};

std::vector<Option> Table(Options& o) {
  return {
      {"-P", "laser|epson|pro|dots24", "the printer kind (pro); dots24: 24-pin at 180 dpi",
       [&](const char* v) {
         const Printerkind* kind = Printernamed(v);
         if (!kind) return "is laser, epson, pro or dots24, not " + std::string(v);
         o.kind = kind;
         return std::string();
       }},
      {"--resolution", "DPI",
       "the printer's resolution, for a font set made for it: -P laser 75 (glyphprint's line), "
       "150 or 300; -P dots24 180 or 360x180; -P epson and pro 120x72 or 120x144",
       [&](const char* v) {
         if (!Dpipair(v, o.xdpi, o.ydpi)) return "is a resolution, as 300 or 360x180, not " + std::string(v);
         return std::string();
       }},
      {"--size", "POINTSpt|PIXELS",
       "the text's size at a finer resolution (10.5pt, that of the installed sets, or 12pt ...); "
       "the line and the lines a page follow it",
       [&](const char* v) { return Takesize(v, maxsize, o.pixels, o.points10); }},
      {"--paper", "letter|a4", "the finer printers' paper (letter); it sets their line and page",
       [&](const char* v) {
         o.paper = Papernamed(v);
         return o.paper ? std::string() : "is letter or a4, not " + std::string(v);
       }},
      {"--compression", "delta-row|tiff|none",
       "the finer lasers' rows: packed (delta-row, the default, or tiff) or none, for printers "
       "that take no compression; the 75-dpi stream goes as glyphprint sends it",
       [&](const char* v) {
         o.compression = Packingnamed(v);
         return o.compression ? std::string() : "is delta-row, tiff or none, not " + std::string(v);
       }},
      {"-o", "FILE", "write the printer stream to FILE (- standard output), not the printer",
       [&](const char* v) {
         // An empty name would stand for the printer, which -o is there to avoid.
         if (!*v) return std::string("is a file name, or - for standard output");
         return o.output = v, std::string();
       }},
      {"--fonts", "DIR", "the font set to print with", [&](const char* v) {
         return o.fonts = v, std::string();
       }},
      {"--for-this-document", nullptr,
       "print with a set of exactly the text's characters, from the source of the set in use",
       [&](const char*) { return o.fordocument = true, std::string(); }},
      {"--fallback", "FONT",
       "a font for characters the set's source and unifont lack (more than one: in order)",
       [&](const char* v) { return o.fallbacks.push_back(v), std::string(); }},
      {"--strict", nullptr,
       "refuse a text with characters the set lacks, or that no font has, and print nothing",
       [&](const char*) { return o.strict = true, std::string(); }},
  };
}

std::string Usage(const std::vector<Option>& table) {
  return "usage: glyphlp [OPTION...] [FILE...]\n"
         "Prints UTF-8 text files (standard input when there are none, or for -) in one step:\n"
         "each is normalised to NFC, encoded with the font set's character map, wrapped to the\n"
         "printer's line and printed as a job of its own; a form feed starts a new page. When\n"
         "the set lacks characters of the texts, a set for them is built from the set's source\n"
         "font and the fallback fonts (unifont, unifont_upper, then --fallback), and a\n"
         "character no font has prints as a box. The printer is GLYPHPRINT_PRINTER (a file or\n"
         "device, |command, or - standard output), /dev/usb/lp0 when it is unset. The font set\n"
         "is --fonts DIR, else GLYPHPRINT_FONTS, else the installed set, else the current\n"
         "directory; at a finer resolution, the set made for it kept in that set's folder\n"
         "(300dpi, 180dpi, 360x180dpi ...) when the set itself is for another. An output\n"
         "that is one of the texts is refused.\n" +
         Optionhelp(table);
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "glyphlp: %s\n", text.c_str());
  return 1;
}

// A text: read once for the characters it needs, then again at its turn to print. A regular
// file is closed between the two, so that any number of texts can be printed; standard input
// and texts that cannot be read twice (pipes, devices) are kept, as a copy, until the end.
struct Input {
  std::string name;
  std::FILE* kept = nullptr;
  struct stat was {};  // the regular file as it was read
  Needs needs;
};

std::string Inname(const std::string& name) { return name == "-" ? "standard input" : name; }

// The parts a text is read in at once for the characters it needs: one a MiB, up to the print
// job's threads and the one that sends.
int Parts(std::FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0) return 1;
  return static_cast<int>(std::clamp<off_t>(st.st_size >> 20, 1, Mostlinethreads() + 1));
}

// Where the stream goes: -o's file, or the printer setting's file ("-" standard output for
// either). Writing it while it is also an input would replace that text or, appended to it, grow
// it without end: refused, naming both, before the console is moved off standard output.
std::string Streamname(const Options& o) { return o.output.empty() ? Printername() : o.output; }

// False after the message that the stream would go where the input in (as messages name it) is.
bool Refuse(const Options& o, const std::string& in) {
  const std::string out = Streamname(o);
  const std::string what = o.output.empty() ? "the printer " : "the output ";
  Fail(what + (out == "-" ? "standard output" : out) + " is also the input " + in +
       (o.output.empty() ? "; name another printer or use -o" : "; name another output"));
  return false;
}

bool Apart(const Options& o, const Input& in, std::FILE* f) {
  const std::string out = Streamname(o);
  return out[0] == '|' || !Samefile(out, f) || Refuse(o, Inname(in.name));
}

// The fallback fonts, in the order they are looked in.
std::vector<std::string> Fallbacks(const Options& o) {
  std::vector<std::string> fonts = Defaultfallbacks();
  fonts.insert(fonts.end(), o.fallbacks.begin(), o.fallbacks.end());
  return fonts;
}

// Nor may the stream go over a font the texts print with: the set's map and font files in dir,
// its source font, the fallbacks (glyphlp -o DejaVuSans.ttf, meant for --fallback, once wrote
// the stream over the font and exited 0).
bool Fontsapart(const Options& o, const std::string& dir) {
  const std::string out = Streamname(o);
  if (out[0] == '|') return true;
  std::vector<std::string> fonts = Fallbacks(o);
  if (!dir.empty()) {
    fonts.push_back(dir + "/" + mapfile);
    for (int k = 0; k < setsize; ++k) fonts.push_back(dir + "/" + Fontfile(k));
    if (const Setidentity look = Lookof(dir); !look.source.empty()) fonts.push_back(look.source);
  }
  for (const std::string& font : fonts)
    if (Samefile(out.c_str(), font.c_str())) return Refuse(o, font);
  return true;
}

// Reads each input for the characters it needs, one at a time.
bool Readinputs(const Options& o, std::vector<Input>& inputs) {
  for (const std::string& name : o.files) {
    Input& in = inputs.emplace_back();
    in.name = name;
    std::FILE* f = name == "-" ? stdin : std::fopen(name.c_str(), "rbe");
    if (!f) return Fail(name + ": cannot read: " + std::strerror(errno)), false;
    if (!Apart(o, in, f)) {
      if (f != stdin) std::fclose(f);
      return false;
    }
    std::string error;
    std::FILE* r = Rereadable(f, Inname(name), maxdocumentbytes, error);
    if (r != f && f != stdin) std::fclose(f);
    if (!r) return Fail(error), false;
    int readerror = 0;
    const bool named = r == f && f != stdin;
    const bool read = Readneedsparts(r, true, Parts(r), in.needs, readerror) &&
                      std::fseek(r, 0, SEEK_SET) == 0 && (!named || fstat(fileno(r), &in.was) == 0);
    if (!read) Fail(Inname(name) + ": cannot read: " + std::strerror(readerror ? readerror : errno));
    if (named)
      std::fclose(r);
    else
      in.kept = r;
    if (!read) return false;
  }
  return true;
}

// The text of in at its turn to print: the file opened again, and refused when it is no longer
// the one whose characters were read.
std::FILE* Openturn(const Input& in, std::string& error) {
  if (in.kept && std::fseek(in.kept, 0, SEEK_SET) == 0) return in.kept;
  if (in.kept) return error = Inname(in.name) + ": cannot read: " + std::strerror(errno), nullptr;
  std::FILE* f = std::fopen(in.name.c_str(), "rbe");
  struct stat now;
  if (!f || fstat(fileno(f), &now) != 0) {
    error = in.name + ": cannot read: " + std::strerror(errno);
    if (f) std::fclose(f);
    return nullptr;
  }
  if (now.st_dev != in.was.st_dev || now.st_ino != in.was.st_ino || now.st_size != in.was.st_size ||
      now.st_mtim.tv_sec != in.was.st_mtim.tv_sec || now.st_mtim.tv_nsec != in.was.st_mtim.tv_nsec) {
    error = in.name + ": changed since its characters were read; not printed";
    std::fclose(f);
    return nullptr;
  }
  return f;
}

// The path the text of in can be read again by: /proc/self/fd for standard input or a copy.
std::string Path(const Input& in) {
  return in.kept ? "/proc/self/fd/" + std::to_string(fileno(in.kept)) : in.name;
}

// Names up to maxfaults faults (then counts the rest).
struct Faults {
  int64_t count = 0;
  void Say(const std::string& text) {
    if (++count <= maxfaults) Fail(text);
  }
  void Counted(int64_t more) { count += more; }
  bool End() {
    if (count > maxfaults) Fail("and " + std::to_string(count - maxfaults) + " more");
    return count == 0;
  }
};

// Names the bytes that are not UTF-8, with the way to convert such a text; true when there
// are none.
bool Utf8(const std::vector<Input>& inputs) {
  Faults faults;
  std::string first;
  for (const Input& in : inputs) {
    for (const Textfault& f : in.needs.badbytes) faults.Say(Describe(Inname(in.name), f));
    faults.Counted(in.needs.bad - static_cast<int64_t>(in.needs.badbytes.size()));
    if (in.needs.bad && first.empty()) first = in.name == "-" ? " -" : " " + in.name;
  }
  if (faults.End()) return true;
  Fail("convert the text to UTF-8 first: iconv -f GB18030" + first +
       " | glyphlp for Chinese, iconv -f latin1 for Western European text");
  return false;
}

// The characters of the texts that set has no code for, each with where it first stands:
// "in.txt:2:1: U+4E2D '中' is " + what. The number of them.
int64_t Listlacking(const std::vector<Input>& inputs, const Textset& set, const std::string& what) {
  Faults faults;
  for (const Input& in : inputs)
    for (const Needed& n : Lacking(in.needs, set.encoding))
      faults.Say(Inname(in.name) + ":" + std::to_string(n.line) + ":" + std::to_string(n.column) +
                 ": " + Describe(n.c) + " is " + what +
                 (n.uses > 1 ? " (" + std::to_string(n.uses) + " times)" : ""));
  faults.End();
  return faults.count;
}

// Whether set lacks characters of the texts; printable, whether any of them is more than a
// control character, which no font holds.
bool Anylacking(const std::vector<Input>& inputs, const Textset& set, bool* printable = nullptr) {
  bool any = false;
  for (const Input& in : inputs)
    for (const Needed& n : Lacking(in.needs, set.encoding)) {
      any = true;
      if (printable && n.c >= 0x20 && !(n.c >= 0x7F && n.c < 0xA0)) *printable = true;
    }
  return any;
}

std::string Listfonts(const std::vector<std::string>& fonts) {
  std::string text;
  for (const std::string& f : fonts) text += (text.empty() ? "" : ", ") + f;
  return text;
}

// Whether a set is at the size --size asks for (any size when it is not given).
bool Atsize(const Options& o, const Setidentity& set) {
  if (o.points10) return set.points10 == o.points10;
  return !o.pixels || (set.points10 == 0 && set.size * set.magnify == o.pixels);
}

// The look of a set with the size of --size, for the printer.
Setidentity Sizedlook(const Options& o, Setidentity look) {
  if (Atsize(o, look)) return look;
  look.points10 = o.points10;
  look.size = o.pixels ? o.pixels : look.size;
  look.magnify = 1;
  look.xdpi = o.kind->xdpi, look.ydpi = o.kind->ydpi;
  return look;
}

// The set the texts print with: the set found, or, when it lacks characters of them, is not
// at the size of --size (or with --for-this-document), one built for them. Null after the messages when they cannot be printed.
Textset* Chooseset(const Options& o, const std::vector<Input>& inputs,
                   const std::vector<std::string>& installed, const std::string& dir) {
  std::string error;
  Textset* found = nullptr;
  bool sized = true;
  if (!o.fordocument) {
    if (dir.empty()) return Fail(Noset(installed, "--fonts DIR")), nullptr;
    if (!(found = Newtextset(dir, error))) return Fail(error), nullptr;
    sized = Atsize(o, found->map.identity);
    if (sized && !Anylacking(inputs, *found)) return found;
    if (sized && o.strict) {
      Listlacking(inputs, *found, "not in the font set");
      bool printable = false;
      Anylacking(inputs, *found, &printable);
      if (printable) Fail("without --strict, glyphlp prints them from the set's source font and fallbacks");
      Freetextset(found);
      return nullptr;
    }
  }
  const std::vector<std::string> fallbacks = Fallbacks(o);
  std::vector<std::string> paths;
  for (const Input& in : inputs) paths.push_back(Path(in));
  Documentset doc;
  const bool made = Newdocumentset(Sizedlook(o, found ? found->map.identity : Lookof(dir)), fallbacks,
                                   paths, doc, error);
  if (!made) Fail(error);
  if (made && found && sized)
    Fail("the font set lacks characters of the text; printing with a set built for it from " +
         Listfonts(doc.fonts));
  if (made && !doc.gone.empty())
    Fail("cannot open the set's source font, " + doc.gone + "; the text prints from the fallbacks");
  Freetextset(found);
  if (!made) return nullptr;
  const std::string what = o.strict ? "in none of the fonts" : "in none of the fonts; printed as a box";
  if (Listlacking(inputs, *doc.set, what) > 0 && o.strict) {
    Freetextset(doc.set);
    return nullptr;
  }
  return doc.set;
}

// The printer stream: -o's file, standard output, or the printer.
struct Printer {
  Outfile file;
  std::FILE* f = nullptr;
  bool standard = false, printer = false;
};

// The output as messages name it.
std::string Outname(const Options& o) {
  return o.output == "-" ? "standard output" : o.output.empty() ? Printername() : o.output;
}

bool Openprinter(const Options& o, Printer& p) {
  if (o.output == "-") {
    // The stream gets standard output to itself, written as a file is; what the program says
    // goes to standard error.
    if (!Openstandard(p.file) || !Consoletoerr())
      return Fail(std::string("standard output: ") + std::strerror(errno)), false;
    p.f = p.file.f;
    p.standard = true;
  } else if (!o.output.empty()) {
    if (!Openout(p.file, o.output))
      return Fail(o.output + ": cannot write: " + std::strerror(errno)), false;
    p.f = p.file.f;
  } else {
    p.f = ::Openprinter();
    p.printer = p.f != nullptr;
  }
  return p.f != nullptr;
}

// Closes the stream, keeping a file written only when keep. False after a message naming the
// output when any of it was lost; lost (an errno, -1 when it is not known) is set when the job
// found the output refusing it.
bool Closeprinter(const Options& o, Printer& p, bool keep, int lost) {
  // The printer's own layer names it when it fails.
  if (p.printer) return ::Closeprinter() == 0;
  const bool flushed = std::fflush(p.f) == 0 && !std::ferror(p.f) && lost == 0;
  const int error = lost > 0 ? lost : errno;
  if (p.standard) {
    Dropout(p.file);  // flushed already: only the stream is closed
  } else if (!keep || !flushed) {
    Dropout(p.file);
  } else if (!Closeout(p.file)) {
    return Fail(o.output + ": cannot write: " + std::strerror(errno)), false;
  }
  if (flushed) return true;
  Fail(Outname(o) + ": cannot write: " +
       (lost < 0 || error == 0 ? std::string("part of the output was lost") : std::strerror(error)));
  return false;
}

Packing Packingof(const Options& o) { return o.compression ? *o.compression : Defaultpacking(*o.kind); }

// Prints every input as a job of its own; the exit status.
int Printall(const Options& o, const std::vector<Input>& inputs, const Textset& set, Printer& printer) {
  int status = 0, lost = 0;
  for (const Input& in : inputs) {
    std::string error;
    std::FILE* text = Openturn(in, error);
    if (!text) {
      status = 1;
      Fail(error);
      continue;
    }
    int readerror = 0;
    const Textprinter where{o.kind, Pagefor(set, *o.kind, *o.paper), Packingof(o)};
    const int16_t got = Printtext(set, where, text, printer.f, &stopsignal, readerror);
    // The errno of the write the printer refused, before anything else sets it.
    if (got == statusrefused) lost = errno ? errno : -1;
    if (text != in.kept) std::fclose(text);
    if (got == statusstopped) {
      status = 128 + stopsignal;
      break;
    }
    if (got != statuseof) status = 1;
    if (readerror) Fail(Inname(in.name) + ": cannot read: " + std::strerror(readerror));
    if (got == statusrefused) break;
  }
  // What was printed before a stop is a whole job, kept like any other.
  if (!Closeprinter(o, printer, status == 0 || stopsignal, lost) && status == 0) status = 1;
  return status;
}

// The set against the printer: a set is made for one line, which the printers of its
// resolution print.
bool Fits(const Options& o, const Textset& set) {
  const std::string why = Unfit(set.map.identity, *o.kind);
  if (why.empty()) return true;
  Fail(why + "; name a set made for it (glyphfont build --size 10.5pt --dpi " +
       Dpiname(o.kind->xdpi, o.kind->ydpi) + " FONT)");
  return false;
}

// The resolutions of the kind's family, as --resolution takes them: "75, 150 or 300".
std::string Resolutions(const Printerkind& kind) {
  std::vector<std::string> names;
  for (const Printerkind& k : printerkinds)
    if (k.family == kind.family) names.push_back(Dpiname(k.xdpi, k.ydpi));
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text;
}

int Run(Options& o) {
  if (o.xdpi) {
    const Printerkind* kind = Kindat(o.kind->family, o.xdpi, o.ydpi);
    if (!kind)
      return Fail("--resolution " + Dpiname(o.xdpi, o.ydpi) + ": the printer takes " + Resolutions(*o.kind)), 2;
    o.kind = kind;
  }
  if ((o.points10 || o.pixels) && Fixedline(*o.kind))
    return Fail("--size is for the finer printers (--resolution); this one prints glyphprint's line"), 2;
  if (o.compression && o.kind->backend != Backend::raster) return Fail("--compression is for -P laser"), 2;
  // The 75-dpi stream is glyphprint's, rows as they are, whatever the printer takes.
  if (o.compression && Fixedline(*o.kind) && *o.compression != Packing::none)
    return Fail("the 75-dpi stream is sent as it is; --compression " + std::string(Packingname(*o.compression)) +
                " is for --resolution 150 or 300"), 2;
  if (o.files.empty()) o.files.push_back("-");
  std::vector<Input> inputs;
  const std::vector<std::string> installed = Installedfonts();
  const std::string dir =
      Setdirectory(Fontdirectory(o.fonts, std::getenv("GLYPHPRINT_FONTS"), installed), *o.kind);
  const bool readable = Readinputs(o, inputs) && Fontsapart(o, dir);
  // GLYPHPRINT_PRINTER=- keeps standard output for the stream, as -o - does.
  if (o.output.empty()) Redirectconsole();
  Textset* set = readable && Utf8(inputs) ? Chooseset(o, inputs, installed, dir) : nullptr;
  Printer printer;
  const bool ready = set && Fits(o, *set) && Openprinter(o, printer);
  if (ready) Catchstops();
  const int status = ready ? Printall(o, inputs, *set, printer) : 1;
  for (const Input& in : inputs)
    if (in.kept && in.kept != stdin) std::fclose(in.kept);
  Freetextset(set);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const std::vector<Option> table = Table(o);
  const int status = Startmain("glyphlp", table, Usage(table), argc, argv, 1, o.files);
  return status >= 0 ? status : Run(o);
}
