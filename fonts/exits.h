#pragma once
// Readfont and Newfont as the print utility and the window library's programs call them: a
// font file that cannot be opened, or memory that runs out for a new font, ends the program
// with status 1 after the message. They wrap the forms of fonts/font.h, which end nothing.
#include <cstdint>

#include "fonts/font.h"

// Loads the font file name (Openfont, then Readfont from it); ends the program when it cannot
// be opened. Null when memory runs out or the header is outside the limits.
Font* Readfont(const char* name);
// The same, and failed is set when the file was reported damaged or memory ran out: the run
// that loads it has not gone as it should.
Font* Readfont(const char* name, bool& failed);

// An empty fixed-pitch font of 256 codes; ends the program when memory runs out, after the
// line that says which block could not be obtained (after Textmode).
Font* Newfont(int16_t cellwidth, int16_t height, int16_t last);
