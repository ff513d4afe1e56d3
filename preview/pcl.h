#pragma once
// The laser printer: PCL as printers of the 75 to 600 dpi era take it, onto a press.
//
// Taken: ESC E (reset: the sheet out if it holds ink); UEL (ESC % -12345 X) and the PJL lines
// after it, skipped (one entering another language is an error); ESC % # A (back to PCL). Page: ESC & l # A page size (1 executive, 2
// letter, 3 legal, 26 A4; other sizes are ignored, as printers do), # O orientation (0 to 3),
// # E top margin and # F text length in lines, # L perforation skip, # D lines an inch,
// # C motion index in 1/48 in, # U and # Z left and top offset registration in decipoints
// (the logical page moved on the sheet); ESC & k # H column width in 1/120 in, # G line termination;
// ESC & u # D the unit of ESC * p. Cursor: ESC & a # C columns, # R rows, # H and # V
// decipoints, ESC * p # X and # Y units (1/300 in unless ESC & u says), each absolute or, signed,
// relative; CR, LF, FF, BS, HT (every 8 columns). Raster: ESC * t # R resolution (75, 100, 150,
// 200, 300, 600), ESC * r # A start (0 at the left edge, 1 at the cursor; 2 and 3 alike, there
// being no scaling), ESC * r B and C end, ESC * r # S width in dots and # T height in rows
// (dots and rows beyond are dropped), # F presentation (0 or 3; rasters always follow the
// page's orientation: 3 on a landscape page, which would draw them along the sheet, is
// drawn so too, with a warning), ESC * b # M compression (preview/pclrows.h), ESC * b # W a row, ESC * b # Y
// rows of zeros. Accepted without effect on the sheet: copies (ESC & l # X), paper source,
// output bin, duplex and media type (# H, # G, # S, # M), symbol sets and font selection
// (ESC ( and ESC ), downloaded fonts and characters skipped by their counts), SO and SI.
// Printable bytes (0x20 to 0x7E; 0xA0 to 0xFF as a box) are drawn in the built-in font.
//
// Positions: columns of the motion index (1/10 in), rows of the line spacing (1/6 in) below
// the top margin (1/2 in); vertical positions are measured from the top margin. A raster row
// outside raster graphics starts them at the left edge. Setting the top margin before the
// page holds ink moves the cursor there, so that a stream that zeroes it prints from the top.
// With perforation skip on, a line feed below the text length starts a new page.
//
// Not taken (an error): HP-GL/2 (ESC % # B), rectangles and patterns (ESC * c), macros
// (ESC & f), adaptive compression (method 5), colour and raster scaling commands.
#include "preview/sheet.h"

// Renders p's stream as a laser stream; false on an error (in p.result).
bool Runpcl(Press& p);
