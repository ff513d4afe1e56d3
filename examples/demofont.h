#pragma once
// The window demo's fonts, drawn by the program itself: no font files needed.
#include "fonts/font.h"

// Fixed pitch, 8 x 10 cells for the printable ASCII codes 0x20 to 0x7E: a 5 x 7 body with
// two rows of descenders, ascent 8, descent 1.
Font* Demofont();

// One glyph, code 1: a solid 8 x 10 block with the same ascent, for a caret.
Font* Caretfont();
