#pragma once
// The print utility: printer choice, the font set, the print job.
#include <atomic>
#include <cstdint>

#include "fonts/font.h"

// 0 laser raster, 1 dot columns (the default).
using PrinterKind = int16_t;

struct FontSet {
  Font* pinyin;
  Font* table[22];  // 0 punctuation, 1 to 21 the numbered fonts
};

// The font a code draws with: pinyin for bit 15, else the slot of bits 8 to 13 (bit 14
// ignored). Null for slots 22 to 63 and for a slot left empty by loading.
Font* Fontof(const FontSet& fonts, uint16_t code);
// The tab stop a tab at pen moves to: the first of 81, 161, ... 561 right of pen, or -1 past the
// last, where the pen stays.
int16_t Tabstop(int16_t pen);

extern PrinterKind printerkind;
extern FontSet fontset;

// Loads the 23 font files into fontset, from the directory GLYPHPRINT_FONTS names when it is set
// and not empty, else from the current directory. A font reported damaged, or one that memory
// ran out for, sets printfailed.
void Loadfonts();

// Prints one code text file to the standard printer stream, as a job of printerkind with
// fontset (driver/printjob.h). Returns 0.
int16_t Printfile(const char* name);
// Set when a file was not found or did not read to its clean end, or a font file was damaged.
extern bool printfailed;

// The signal (SIGINT, SIGTERM, SIGHUP) that asked the run to stop, 0 while none has: the one
// state a signal handler can reach, handed to each job as its stop.
extern std::atomic<int> stopsignal;
// Installs the handlers that set stopsignal, for the signals not ignored when the run began.
// Printfile calls it once the printer is open: until then a signal ends the program at once,
// and nothing has been sent that needs closing.
void Catchstops();

// The whole program: options, fonts, every file. Returns the exit status: 0, 1 when a file or
// font was missing or damaged or a line was not sent whole (printing ends at the first line the
// printer refused), 255 when qlm21.fnt could not be loaded, 128 + N after signal N stopped the
// run at the end of a line. --help and --version anywhere answer and print nothing; a
// GLYPHPRINT_PRINTER that is one of the files to print is refused, with status 1.
int Runprint(int argc, char** argv);
