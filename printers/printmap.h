#pragma once
// The print bitmap that both back-ends copy the printed rectangle into.
#include "graphics/graphics.h"

// n - (n mod 8) + 8, mod the signed remainder: a multiple of 8 still grows by 8.
constexpr int Padded(int n) { return n - n % 8 + 8; }

// Obtains a zero-filled bitmap of width Padded(rect.w) and the given height, with one spare
// row below, and copies rect of line to its (0, 0). False when it cannot be obtained: out of
// memory, a negative size, or a block over 65535 bytes.
bool Newprintmap(const Bitmap& line, Rect rect, int height, Bitmap& map);
void Freeprintmap(Bitmap& map);
