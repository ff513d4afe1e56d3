#pragma once
// The printer stream and the two back-ends that turn a rendered line into printer commands.
#include <cstdint>
#include <cstdio>

#include "graphics/graphics.h"

// Where all printer output goes; the print job and the dot back-end point it at the standard
// printer stream.
extern FILE* prnstream;

// The standard printer stream: the file or device named by GLYPHPRINT_PRINTER (default
// /dev/usb/lp0); for a value beginning with '|', a command that reads the stream on its
// standard input (run by /bin/sh with SIGPIPE at its default); for "-", standard output as
// Redirectconsole kept it. Opened on first use and kept for the whole run, fully buffered in
// 256 KiB; a file or device (but for the memory devices, /dev/null and the like) is held under
// an exclusive flock until the stream is closed, and a second run waits for it ("Waiting for
// printer %s..." on standard output), then empties a regular file. When it cannot be opened the program ends with status 1 after
// "Cannot open printer %s: " and the reason.
FILE* Printerstream();

// The printer GLYPHPRINT_PRINTER names, /dev/usb/lp0 when it is unset or empty.
const char* Printername();

// When the printer is "-", keeps a duplicate of standard output for the printer bytes and
// points descriptor 1 at standard error, line buffered, so that every console line goes there
// and nothing but printer bytes reaches standard output. Call before the first console line
// of a run that prints; otherwise it does nothing.
void Redirectconsole();

// Puts stream in the place of the standard printer stream (tests, tools). Null forgets it, so
// that the next Printerstream() opens the configured printer again.
void Setprinterstream(FILE* stream);

// Flushes the standard printer stream, and closes it if Printerstream() opened it (releasing
// its lock, waiting for its command). Returns 0, or -1 after reporting a failed flush or close,
// output lost to an earlier refused write, or a printer command's failing status ("ended with
// status N", "killed by signal N").
int Closeprinter();

// Each back-end comes twice: on prnstream, and on a stream of the caller's (out), which is what
// the print job uses; the bytes and messages are the same. Neither form flushes the stream.

// Laser raster back-end: sends rect of the line as PCL raster graphics at dpi, 75 (the print
// job's) or, for printers that take them, 150 or 300. A row holds up to 128 bytes at 75 dpi
// and proportionally more at the finer resolutions (256, 512), the same width in inches.
// Returns 0 when the whole line was sent, -1 on a failure; another dpi is refused before
// anything is sent.
int16_t Printlaser(const Bitmap& line, Rect rect, int16_t dpi = 75);
int16_t Printlaser(FILE* out, const Bitmap& line, Rect rect, int16_t dpi = 75);

// Dot-column back-end: line spacing, the bands, the closing string. The form on prnstream
// first points prnstream at the standard printer stream; the form on out returns Printbands'
// result.
void Printdots(const Bitmap& line, Rect rect);
int16_t Printdots(FILE* out, const Bitmap& line, Rect rect);
// Sends rect as 8-dot double-density column bands. Returns 0, or -1 on any failure.
int16_t Printbands(const Bitmap& line, Rect rect);
int16_t Printbands(FILE* out, const Bitmap& line, Rect rect);
