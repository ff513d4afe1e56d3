#pragma once
// The dot-matrix printer: ESC/P for 9-pin and 24-pin printers, and the raster graphics of the
// printers that speak ESC/P2 (ink jets and the later 24-pin printers), onto a press.
//
// Taken: ESC @ (initialise: spacing, graphics modes, pitch, draft); bit images ESC K (60 dpi
// across), ESC L (120), ESC Y (120), ESC Z (240), ESC * m with the 8-dot modes 0 (60), 1 and
// 2 (120), 3 (240), 4 (80), 5 (72), 6 (90), 7 (144) and, on 24-pin printers, the 24-dot modes
// 32 (60), 33 (120), 38 (90), 39 (180), 40 (360), the 48-dot modes 71 (180), 72 and 73 (360:
// six bytes a column, dots 1/360 in apart, as Epson's Stylus and the SiPix A6 take them), and
// FS Z (Star's 24-dot columns at 360);
// ESC ? c m (ESC c takes mode m); on 9-pin printers ESC ^ m (9-dot columns of two bytes, 60 or
// 120 dpi). A column byte's bit 7 is the top pin. Pins are 1/72 in apart on 9-pin printers; 8-dot images on 24-pin printers use every
// third pin, 1/60 in apart, 24-dot images every pin, 1/180 in, and 48-dot images 1/360 in.
// Line spacing: ESC 0 (1/8 in), ESC 1 (7/72), ESC 2 (1/6), ESC 3 n (n/216 in, n/180 on 24-pin),
// ESC A n (n/72, n/60 on 24-pin), ESC + n (n/360, 24-pin), FS 3 n (n/360, the NEC P6 family's
// 24-pin printers). Feeds: ESC J n (n/216 or n/180 at once), ESC j n (the same back up, not
// past the sheet's top edge), LF (a line, and the carriage back), FF. FS F (forward feeding)
// is taken; reverse feeding by FS is not. Position: ESC $ n1 n2 (1/60 in from the left margin),
// FS $ n1 n2 (1/360 in from it), ESC \ n1 n2 (signed, 1/120 in; 1/180 in letter quality on
// 24-pin), CR, BS, HT (every 8 columns). ESC C n and ESC C 0 n set the page length in lines or
// inches: on fanfold the length between perforations of the sheets that follow; a cut sheet
// keeps its own.
// Interleaved passes: bands of dots that overlap others at an offset finer than their dots
// (ESC J 1/216 between 9-pin passes, a 1/360 in line between 24-pin ones, FS $ columns 1/360
// in apart) are drawn with dots as wide and high as that offset, so that a picture sent in
// passes shows dot for dot as the driver made it; bands that only tile the page keep dots as
// large as their columns and pins.
// Text: ESC P, M and g (10, 12 and 15 characters an inch), SI and ESC SI condensed (10 to
// 17.1 an inch, 12 to 20) to DC2, SO and ESC SO double width to DC4 or the line's end, ESC l n
// (the left margin, n columns in: where CR and LF return and ESC $ counts from), ESC D (tab
// stops in columns; every 8 columns until set). Printable bytes (0x20 to 0x7E; 0x80 to 0xFF
// as a box) are drawn in the built-in font, its cell as wide as the character.
// Accepted without effect on the sheet: ESC Q n (the line stays 8 in; ink past it is cut),
// ESC x n (draft or letter quality, which sets the ESC \ unit), ESC U n, ESC <, ESC 8, ESC 9,
// ESC r n (colour: the sheet is one bit, every colour ink), ESC t n, ESC R n, ESC 6, ESC 7
// and ESC k n (character tables, sets and typefaces: the built-in font draws every byte),
// ESC T, NUL (padding), BEL, DC1. CAN empties a printer's line buffer: ink is drawn as it
// comes, so at the start of a line it changes nothing and after ink on the line it warns that
// the ink stays.
//
// ESC/P2 raster graphics: ESC . c v h m n1 n2 draws m rows of n dots (n at most 32767), v/3600
// in apart down and h/3600 in across, each row (n + 7) / 8 bytes, bit 7 the first dot, raw
// (c 0) or in runs (c 1: a count byte k below 128 takes the k + 1 bytes after it, from 128 up
// it repeats the next byte 257 - k times; a run may go on into the next row, not past the
// band); the cursor moves right past the band. ESC ( U 1 0 n sets the unit to n/3600 in for
// ESC ( C, c, V and v and for ESC $ and ESC \ (until set: 1/360 in for the first four, ESC $
// and ESC \ as above). ESC ( C 2 0 n (or 4 0, four bytes): the page length, on fanfold the
// length between perforations. ESC ( c 4 0 t b (or 8 0, four bytes each): the top margin t
// from the sheet's top edge, where a sheet that holds nothing yet starts and every new sheet
// starts (the bottom margin is not kept: ink past a cut sheet's edge goes to a new sheet, as
// above). ESC ( V 2 0 n (or 4 0): the line n units below the top margin. ESC ( v 2 0 n: a feed
// of n units; 4 0: a signed one. ESC ( \ 4 0 u1 u2 n1 n2: a move across by the signed n in
// 1/u in (u a divisor of 43200: 1/1440 in for woven passes). The first ESC ( or ESC . tells a
// raster printer, which prints across the sheet to its right edge (the dot-matrix line stays
// 8 in) and keeps the 24-pin printers' units. Taken as a printer's setup, without effect on the
// sheet: ESC ( G (graphics mode), ESC ( i (microweave), ESC ( e (dot size), ESC ( K (colour or
// monochrome), ESC ( s (speed), ESC ( r (colour and density; every colour is ink); ESC ( R 8 0
// 0 REMOTE1 and the remote mode's commands (two letters, n1 n2 and n bytes) to ESC 0 0 0;
// ESC SOH and the job language's @EJL lines after it, each to its LF; ESC | c n1 n2 and n bytes
// (the setup block the Stylus Color 300's drivers send). Every ESC ( command's parameters are
// counted by its n1 n2; a count other than the forms above is an error.
//
// Not taken (an error): size and style changes (ESC W ! E F 4 5 - S), vertical tabs and
// skip-over-perforation (ESC B N O, VT), downloaded characters (ESC & %), ESC . 2 and 3 (the
// TIFF and delta-row modes), ESC i (the later printers' raster command), ESC ( U with the page,
// vertical and horizontal units apart (5 0), ESC ( $ and ESC ( / and the other ESC ( commands,
// ESC * 35 (sent by Ghostscript's epson device at 240 x 180 dpi;
// no printer's table lists it), other FS commands, DC3 and the other C0 bytes.
//
// Command references: Epson's ESC/P command summaries of the FX (9-pin) and LQ (24-pin)
// printers and the 24-pin LQ emulations of other makers' manuals (ESC + n/360, ESC J and
// ESC j n/180); NEC's P6 notes for FS 3 n (n/360 in line pitch, which its 360 dpi interleaved
// graphics need), and Ghostscript's uniprint configurations for the P2X (FS F, FS $); the
// ESC/P2 summaries of Epson's Stylus and LQ manuals and of other makers' ESC/P2 emulations
// (ESC ., ESC ( U C c V v G), and Ghostscript's stcolor and uniprint drivers for what the
// Stylus printers are sent besides (ESC ( \ i e K s, remote mode, @EJL).
#include "preview/sheet.h"

// Renders p's stream as a dot-matrix stream for a printer of pins pins; false on an error.
bool Runescp(Press& p, int pins);
