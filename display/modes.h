#pragma once
// Video mode control: the graphics mode that suits the attached display, and the text mode to
// return to before console messages.
#include <cstdint>

#include "base/bitmap.h"

// 0 monochrome (mode 0x0F), 1 colour 200 lines (0x0E), 2 colour 350 lines (0x10).
extern int16_t displaykind;

// The display memory of the current graphics mode as the processor sees it. Graphicsmode fills
// it in; Textmode and Monomode empty it (width 0, height 0, no memory).
extern Bitmap screen;

void Graphicsmode();
void Textmode();
void Monomode();
