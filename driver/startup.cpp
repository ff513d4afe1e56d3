#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/syserror.h"
#include "driver/driver.h"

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

// Sets printerkind from every option word, the last one winning. False, after the message,
// at the first word that names no printer.
bool Scanoptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') continue;
    const char* word = argv[i] + 1;
    if (std::strcmp(word, "laser") == 0) {
      printerkind = 0;
    } else if (std::strcmp(word, "pro") == 0 || std::strcmp(word, "epson") == 0) {
      printerkind = 1;
    } else {
      std::printf("Printer %s not yet supported\n", word);
      return false;
    }
  }
  return true;
}

}  // namespace

void Loadfonts() {
  const char* env = std::getenv("GLYPHPRINT_FONTS");
  // An empty setting counts as unset; unset, the names stay bare, as the messages show them.
  const std::string dir = env && *env ? std::string(env) + "/" : "";
  bool failed = false;
  const auto load = [&](const std::string& file) { return Readfont((dir + file).c_str(), failed); };
  fontset.pinyin = load("qlmpyin.fnt");
  fontset.table[0] = load("qlmpunc.fnt");
  for (int k = 1; k <= 21; ++k) fontset.table[k] = load("qlm" + std::to_string(k) + ".fnt");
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
  if (argc < 2) {
    Usage(argc > 0 ? argv[0] : "glyphprint");
    return 0;
  }
  if (!Scanoptions(argc, argv)) return 0;
  std::printf("Loading font files...\n");
  Loadfonts();
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') Printfile(argv[i]);
  // 0 when every file was opened and read to its clean end.
  return printfailed ? 1 : 0;
}
