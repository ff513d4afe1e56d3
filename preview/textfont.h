#pragma once
// The built-in font printable text is drawn in: one fixed cell of 1/10 in by 1/6 in (10
// characters an inch, 6 lines an inch), split into a grid of 6 x 12 cells of 1/60 by 1/72 in.
// A glyph takes 5 x 9 of them (7 rows above the baseline and 2 below) with one grid row above
// it, the way a 9-pin head forms its draft characters. Bytes 0x20 to 0x7E have glyphs of their
// own; every other byte drawn shows as a hollow box.
#include <cstdint>
#include <functional>

// Calls dot(x, y, w, h) for each inked grid cell of c's glyph, in pixels from the cell's
// top-left corner, for a cell of cellw x cellh pixels. Cells are spread evenly when the sizes
// do not divide by 6 and 12.
void Drawglyph(uint8_t c, int cellw, int cellh, const std::function<void(int, int, int, int)>& dot);
