#pragma once
// The print utility: printer choice, the font set, the print job.
#include <cstdint>

#include "fonts/font.h"

// 0 laser raster, 1 dot columns (the default).
using PrinterKind = int16_t;

struct FontSet {
  Font* pinyin;
  Font* table[22];  // 0 punctuation, 1 to 21 the numbered fonts
};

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

// The whole program: options, fonts, every file. Returns the exit status.
int Runprint(int argc, char** argv);
