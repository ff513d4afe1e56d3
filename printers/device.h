#pragma once
// The printer device: the standard printer stream that a run prints to, as the
// GLYPHPRINT_PRINTER setting names it, and standard output given over to that stream.
//
// GLYPHPRINT_PRINTER is a file or device (/dev/usb/lp0 when it is unset or empty); a value
// beginning with '|' is a command that reads the stream on its standard input (run by /bin/sh
// with SIGPIPE at its default); "-" is standard output as Redirectconsole kept it. The stream
// is opened on first use and kept for the whole run, fully buffered in 256 KiB; a file or
// device (but for the memory devices, /dev/null and the like) is held under an exclusive flock
// until the stream is closed, and a second run waits for it ("Waiting for printer %s..." on
// standard output), then empties a regular file. Nothing here ends the program.
#include <cstdio>

// The printer GLYPHPRINT_PRINTER names, /dev/usb/lp0 when it is unset or empty.
const char* Printername();

// The standard printer stream, opened on the first call. Null when it cannot be opened, after
// "Cannot open printer %s: " and the reason on standard error.
FILE* Openprinter();

// When the printer is "-", keeps a duplicate of standard output for the printer bytes and
// points descriptor 1 at standard error, line buffered, so that every console line goes there
// and nothing but printer bytes reaches standard output. Call before the first console line
// of a run that prints; otherwise it does nothing.
void Redirectconsole();

// Puts stream in the place of the standard printer stream (tests, tools). Null forgets it, so
// that the next Openprinter() opens the configured printer again.
void Setprinterstream(FILE* stream);

// Flushes the standard printer stream, and closes it if Openprinter() opened it (releasing
// its lock, waiting for its command). Returns 0, or -1 after reporting a failed flush or close,
// output lost to an earlier refused write, or a printer command's failing status ("ended with
// status N", "killed by signal N").
int Closeprinter();
