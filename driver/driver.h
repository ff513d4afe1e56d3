#pragma once
// The print utility: printer choice, the font set, the print job.
#include <cstdint>

#include "base/stops.h"
#include "fonts/fontset.h"
#include "printers/kinds.h"

extern PrinterKind printerkind;
extern FontSet fontset;

// Loads the 23 font files into fontset, from the directory GLYPHPRINT_FONTS names when it is set
// and not empty, else from the current directory. A font reported damaged, or one that memory
// ran out for, sets printfailed.
void Loadfonts();

// Prints one code text file to the standard printer stream, as a job of printerkind with
// fontset (driver/printjob.h), stopped by stopsignal (base/stops.h), whose handlers it
// installs once the printer is open. Returns 0.
int16_t Printfile(const char* name);
// Set when a file was not found or did not read to its clean end, or a font file was damaged.
extern bool printfailed;

// The whole program: options, fonts, every file. Returns the exit status: 0, 1 when a file or
// font was missing or damaged or a line was not sent whole (printing ends at the first line the
// printer refused), 255 when qlm21.fnt could not be loaded, 128 + N after signal N stopped the
// run at the end of a line. --help and --version anywhere answer and print nothing; a
// GLYPHPRINT_PRINTER that is one of the files to print is refused, with status 1.
int Runprint(int argc, char** argv);
