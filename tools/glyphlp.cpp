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
#include "base/stops.h"
#include "fontsrc/documentset.h"
#include "printers/device.h"
#include "text/needs.h"
#include "text/textprint.h"
#include "text/utf8.h"

namespace {

struct Options {
  PrinterKind kind = 1;
  std::string output;  // empty: the printer
  std::string fonts;
  bool fordocument = false;
  std::vector<std::string> files;
};

std::vector<Option> Table(Options& o) {
  return {
      {"-P", "laser|epson|pro", "the printer kind (pro)",
       [&](const char* v) {
         const std::string kind = v;
         if (kind != "laser" && kind != "epson" && kind != "pro")
           return std::string("is laser, epson or pro");
         o.kind = kind == "laser" ? 0 : 1;
         return std::string();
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
       "build the set the text needs from the installed set's source font",
       [&](const char*) { return o.fordocument = true, std::string(); }},
  };
}

std::string Usage(const std::vector<Option>& table) {
  return "usage: glyphlp [OPTION...] [FILE...]\n"
         "Prints UTF-8 text files (standard input when there are none, or for -) in one step:\n"
         "each is normalised to NFC, encoded with the font set's character map, wrapped to the\n"
         "printer's line and printed as a job of its own; a form feed starts a new page. The\n"
         "printer is GLYPHPRINT_PRINTER (a file or device, |command, or - standard output),\n"
         "/dev/usb/lp0 when it is unset. The font set is --fonts DIR, else GLYPHPRINT_FONTS,\n"
         "else the installed set, else the current directory. An output that is one of the\n"
         "texts is refused.\n" +
         Optionhelp(table);
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "glyphlp: %s\n", text.c_str());
  return 1;
}

struct Input {
  std::string name;
  std::FILE* f = nullptr;
  Needs needs;
};

std::string Inname(const std::string& name) { return name == "-" ? "standard input" : name; }

// The parts a text is read in at once for the characters it needs: one a MiB, up to the print
// job's threads and the one that sends.
int Parts(std::FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0) return 1;
  return static_cast<int>(std::clamp<off_t>(st.st_size >> 20, 1, Linethreads() + 1));
}

// Opens each input where it can be read twice and notes the characters it needs.
bool Readinputs(const Options& o, std::vector<Input>& inputs) {
  for (const std::string& name : o.files) {
    Input& in = inputs.emplace_back();
    in.name = name;
    std::FILE* f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    int error = errno;
    if (f) in.f = Rereadable(f, error);
    if (in.f != f && f && f != stdin) std::fclose(f);
    if (in.f && Readneedsparts(in.f, true, Parts(in.f), in.needs, error) &&
        std::fseek(in.f, 0, SEEK_SET) == 0)
      continue;
    Fail(Inname(name) + ": cannot read: " + std::strerror(error ? error : errno));
    return false;
  }
  return true;
}

// Names the bytes that are not UTF-8 and the characters the set lacks, with the hint at
// --for-this-document where a set built for the text could hold them; true when there are none.
bool Covered(const Options& o, const std::vector<Input>& inputs, const Textset& set) {
  int64_t faults = 0, printable = 0;
  const auto say = [&](const std::string& text) {
    if (++faults <= maxfaults) Fail(text);
  };
  for (const Input& in : inputs) {
    for (const Textfault& f : in.needs.badbytes) say(Describe(Inname(in.name), f));
    faults += in.needs.bad - static_cast<int64_t>(in.needs.badbytes.size());
    for (const Needed& n : Lacking(in.needs, set.encoding)) {
      say(Inname(in.name) + ":" + std::to_string(n.line) + ":" + std::to_string(n.column) + ": " +
          Describe(n.c) + " is not in the font set" +
          (n.uses > 1 ? " (" + std::to_string(n.uses) + " times)" : ""));
      // No font holds a control character: a set built for the text would lack it too.
      if (n.c >= 0x20 && !(n.c >= 0x7F && n.c < 0xA0)) ++printable;
    }
  }
  if (faults > maxfaults) Fail("and " + std::to_string(faults - maxfaults) + " more");
  if (printable && !o.fordocument)
    Fail("--for-this-document prints with a set built for the text from the source font");
  return faults == 0;
}

// The path the text of in can be read again by: /proc/self/fd for a copy of standard input.
std::string Path(const Input& in) {
  if (in.name != "-" && in.f != stdin) {
    struct stat st;
    if (stat(in.name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return in.name;
  }
  return "/proc/self/fd/" + std::to_string(fileno(in.f));
}

// A set of exactly the characters the texts use, built in memory from the source font of the
// set in dir (else the default set's).
Textset* Documentset(const std::string& dir, const std::vector<Input>& inputs, std::string& error) {
  std::vector<std::string> paths;
  for (const Input& in : inputs) paths.push_back(Path(in));
  return Newdocumentset(dir, GP_FONT_SOURCE, paths, error);
}

// The printer stream: -o's file, standard output, or the printer.
struct Printer {
  Outfile file;
  std::FILE* f = nullptr;
  bool standard = false, printer = false;
};

// Where the stream goes: -o's file, or the printer setting's file ("-" standard output for
// either). Writing it while it is also an input would replace that text or, appended to it, grow
// it without end: refused, naming both, before the console is moved off standard output.
bool Apart(const Options& o, const std::vector<Input>& inputs) {
  const std::string out = o.output.empty() ? Printername() : o.output;
  if (out[0] == '|') return true;
  for (const Input& i : inputs) {
    if (!Samefile(out, i.f)) continue;
    const std::string what = o.output.empty() ? "the printer " : "the output ";
    Fail(what + (out == "-" ? "standard output" : out) + " is also the input " + Inname(i.name) +
         (o.output.empty() ? "; name another printer or use -o" : "; name another output"));
    return false;
  }
  return true;
}

bool Openprinter(const Options& o, Printer& p) {
  if (o.output == "-") {
    // The stream gets standard output to itself; what the program says goes to standard error.
    const int fd = dup(STDOUT_FILENO);
    p.f = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!p.f || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return Fail(std::string("standard output: ") + std::strerror(errno)), false;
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

bool Closeprinter(const Options& o, Printer& p, bool keep) {
  if (p.printer) return ::Closeprinter() == 0;
  if (p.standard) {
    const bool ok = std::fflush(p.f) == 0 && !std::ferror(p.f);
    const int error = errno;
    std::fclose(p.f);
    return ok || (Fail("cannot write standard output: " + std::string(std::strerror(error))), false);
  }
  if (!keep) return Dropout(p.file), true;
  return Closeout(p.file) || (Fail(o.output + ": cannot write: " + std::strerror(errno)), false);
}

// Prints every input as a job of its own; the exit status.
int Printall(const Options& o, const std::vector<Input>& inputs, const Textset& set, Printer& printer) {
  int status = 0;
  for (const Input& in : inputs) {
    int readerror = 0;
    const int16_t got = Printtext(set, o.kind, in.f, printer.f, &stopsignal, readerror);
    if (got == statusstopped) {
      status = 128 + stopsignal;
      break;
    }
    if (got != statuseof) status = 1;
    if (readerror) Fail(Inname(in.name) + ": cannot read: " + std::strerror(readerror));
  }
  // What was printed before a stop is a whole job, kept like any other.
  if (!Closeprinter(o, printer, status == 0 || stopsignal) && status == 0) status = 1;
  return status;
}

int Run(Options& o) {
  if (o.files.empty()) o.files.push_back("-");
  std::vector<Input> inputs;
  const bool readable = Readinputs(o, inputs) && Apart(o, inputs);
  // GLYPHPRINT_PRINTER=- keeps standard output for the stream, as -o - does.
  if (o.output.empty()) Redirectconsole();
  std::string error;
  const std::string dir = Fontdirectory(o.fonts, std::getenv("GLYPHPRINT_FONTS"), GP_INSTALLED_FONTS);
  Textset* set = nullptr;
  if (readable) {
    set = o.fordocument ? Documentset(dir, inputs, error) : Newtextset(dir, error);
    if (!set) Fail(error);
  }
  Printer printer;
  const bool ready = set && Covered(o, inputs, *set) && Openprinter(o, printer);
  if (ready) Catchstops();
  const int status = ready ? Printall(o, inputs, *set, printer) : 1;
  for (const Input& in : inputs)
    if (in.f && in.f != stdin) std::fclose(in.f);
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
