#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/outfile.h"
#include "base/syserror.h"
#include "driver/driver.h"
#include "fonts/exits.h"
#include "printers/device.h"
#include "printers/prnstream.h"
#include "version.h"

PrinterKind printerkind = 1;
FontSet fontset;

namespace {

void Usage(const char* program) {
  std::printf("Usage: %s [-PRINTER] file1 [file2..]\n", program);
  std::printf("       PRINTER is one of the following: (default pro)\n");
  std::printf("       laser -- HP Laserjet\n");
  std::printf("       epson -- EPSON FX-80\n");
  std::printf("       pro   -- IBM Proprinter\n\n");
}

// --help: the usage, then the words and settings beyond it.
void Help(const char* program) {
  Usage(program);
  std::printf("       --help     this text\n");
  std::printf("       --version  the program's version\n\n");
  std::printf("Environment:\n");
  std::printf("       GLYPHPRINT_PRINTER  the printer: a file or device (default /dev/usb/lp0),\n");
  std::printf("                           |COMMAND to pipe the stream to a command, or - for\n");
  std::printf("                           standard output (the messages then go to standard error)\n");
  std::printf("       GLYPHPRINT_FONTS    the directory of the font files (default the current one)\n");
}

// The status of an answer on standard output: 1, after saying so, when it could not be written
// (a full disk, a closed pipe).
int Answered() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  Syserror("glyphprint: cannot write standard output");
  return 1;
}

// --help and --version, wherever they stand; every other word keeps its meaning.
bool Asked(int argc, char** argv, const char* word) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], word) == 0) return true;
  return false;
}

// Font file k as the loads name it: in GLYPHPRINT_FONTS, or bare for the current directory (an
// empty setting counts as unset).
std::string Fontpath(int k) {
  const char* env = std::getenv("GLYPHPRINT_FONTS");
  return (env && *env ? std::string(env) + "/" : std::string()) + Fontfile(k);
}

// A printer file that is one of the files to print would be emptied before it is read (or, as
// standard output, appended to while it is read), one that is a font file of the set would be
// written over with the stream (the set lost): refused, naming both.
bool Printertakesinput(int argc, char** argv) {
  const char* name = Printername();
  if (name[0] == '|') return false;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-' && Samefile(name, argv[i])) {
      std::fprintf(stderr, "Printer %s is the file %s, which is to be printed\n", name, argv[i]);
      return true;
    }
  }
  for (int k = 0; k < setsize; ++k) {
    const std::string font = Fontpath(k);
    if (Samefile(name, font.c_str())) {
      std::fprintf(stderr, "Printer %s is the font file %s, which is to be loaded\n", name, font.c_str());
      return true;
    }
  }
  return false;
}

// Sets printerkind from every option word, the last one winning. False, after the message,
// at the first word that names no printer.
bool Scanoptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') continue;
    const char* word = argv[i] + 1;
    const Printerkind* kind = Printernamed(word);
    if (!kind || kind->code < 0) {
      std::printf("Printer %s not yet supported\n", word);
      return false;
    }
    printerkind = kind->code;
  }
  return true;
}

}  // namespace

void Loadfonts() {
  bool failed = false;
  // The report after the loads gives the error the loading left, "Success" when no call of it
  // failed; not one left by the checks before it (a printer file not made yet).
  errno = 0;
  // A font that does not load leaves its slot empty and the others load on.
  for (int k = 0; k < setsize; ++k)
    Fontat(fontset, k) = Readfont(Fontpath(k).c_str(), failed);
  // A damaged font still prints what it holds, but the run has not gone as it should.
  if (failed) printfailed = true;
  if (!fontset.table[21]) {
    Syserror("Error reaading fonts");
    std::exit(255);
  }
}

int Runprint(int argc, char** argv) {
  // Every run starts from the default printer and a clean record.
  printerkind = 1;
  printfailed = false;
  stopsignal = 0;
  prnstream = nullptr;
  Reportfilelimit();
  if (argc < 2) {
    Usage(argc > 0 ? argv[0] : "glyphprint");
    return 0;
  }
  if (Asked(argc, argv, "--help")) return Help(argv[0]), Answered();
  if (Asked(argc, argv, "--version")) {
    std::printf("glyphprint %s\n", glyphprint_version);
    return Answered();
  }
  if (!Scanoptions(argc, argv)) return 0;
  if (Printertakesinput(argc, argv)) return 1;
  Redirectconsole();
  std::printf("Loading font files...\n");
  Loadfonts();
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') continue;
    Printfile(argv[i]);
    if (stopsignal) return 128 + stopsignal;
    // The printer refused for good; its report has been given once.
    if (prnstream && std::ferror(prnstream)) break;
  }
  // 0 when every file was opened and read to its clean end, and every line sent.
  return printfailed ? 1 : 0;
}
