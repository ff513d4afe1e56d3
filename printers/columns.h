#pragma once
// The dot columns of one 8-row band of a bitmap: column x's byte holds the pixels (x, j) of
// rows j = 0 to 7 in its bits 7 - j, the top row on the top pin. A column that comes out as
// 0x1A, the printer device's end-of-file byte, goes as 0x12, without the dot of row 4.
#include <cstdint>

// rows: the band's first row, stride bytes a row; out: 8 x stride column bytes, leftmost first.
// With GFNI and AVX-512 VBMI (base/cpu.h) 64 byte columns go in eight vectors at a time
// (eight in one in a band narrower than 64); with AVX2, 32 in eight vectors in a band of 32 and
// more; otherwise in 64-bit exchange steps.
void Bandcolumns(const uint8_t* rows, int stride, uint8_t* out);
