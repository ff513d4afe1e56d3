#pragma once
// The dot-matrix printer: ESC/P for 9-pin and 24-pin printers, onto a press.
//
// Taken: ESC @ (initialise: spacing, graphics modes, draft); bit images ESC K (60 dpi across),
// ESC L (120), ESC Y (120), ESC Z (240), ESC * m with the 8-dot modes 0 (60), 1 and 2 (120),
// 3 (240), 4 (80), 5 (72), 6 (90), 7 (144) and, on 24-pin printers, the 24-dot modes 32 (60),
// 33 (120), 38 (90), 39 (180), 40 (360); ESC ? c m (ESC c takes mode m); on 9-pin printers
// ESC ^ m (9-dot columns of two bytes, 60 or 120 dpi). A column byte's bit 7 is the top pin.
// Pins are 1/72 in apart on 9-pin printers; 8-dot images on 24-pin printers use every third
// pin, 1/60 in apart, and 24-dot images every pin, 1/180 in. Line spacing: ESC 0 (1/8 in),
// ESC 1 (7/72), ESC 2 (1/6), ESC 3 n (n/216 in, n/180 on 24-pin), ESC A n (n/72, n/60 on
// 24-pin), ESC + n (n/360, 24-pin), ESC J n (a feed of n/216 or n/180 at once). Position:
// ESC $ n1 n2 (1/60 in from the left margin), ESC \ n1 n2 (signed, 1/120 in; 1/180 in letter
// quality on 24-pin), CR, LF (which returns the carriage too), FF, BS, HT (every 8 columns).
// ESC C n and ESC C 0 n set the page length in lines or inches: on fanfold the length between
// perforations of the sheets that follow; a cut sheet keeps its own. Text: ESC P, M and g
// (10, 12 and 15 characters an inch), ESC l n (the left margin, n columns in: where CR and LF
// return and ESC $ counts from), ESC D (tab stops in columns; every 8 columns until set).
// Accepted without effect on the sheet: ESC Q n (the line stays 8 in; ink past it is cut),
// ESC x n (draft or letter quality, which sets the ESC \ unit), ESC U n, ESC <, ESC 8, ESC 9,
// BEL, DC1. Printable bytes (0x20 to 0x7E; 0x80 to 0xFF as a box) are drawn in the built-in
// font, its cell as wide as the pitch.
//
// Not taken (an error): size and style changes (ESC W ! E F 4 5 - and SO, SI, DC2, DC4),
// vertical tabs and skip-over-perforation (ESC B N O, VT), character sets and downloads
// (ESC R t & %), ESC/P2 raster (ESC . and ESC ( commands), 48-dot modes, other printers'
// own commands (FS).
#include "preview/sheet.h"

// Renders p's stream as a dot-matrix stream for a printer of pins pins; false on an error.
bool Runescp(Press& p, int pins);
