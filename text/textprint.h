#pragma once
// UTF-8 text printed in one step: encoded with a font set's map for the printer's width and
// printed through the print job (driver/printjob.h), one job a text, with no code text file
// between. The bytes are those glyphprint sends for the code text file that glyphcode encode
// makes of the same text at the same width; form feeds in the text also break pages.
//
// Everything lives in the records passed, so texts print on any thread; a Textset is only
// read while printing and may be shared.
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/printjob.h"
#include "text/charmap.h"
#include "text/encode.h"

// A font set with its character map, ready to encode with.
struct Textset {
  FontSet fonts{};
  Charmap map;
  Encoding encoding;  // its wrapping measures with fonts; the width is set for each job
};
// Loads the 23 fonts and the character map (qlm.map) of dir; null with a message naming the
// file that failed.
Textset* Newtextset(const std::string& dir, std::string& error);
// A set made in memory: takes over fonts (freed with the set) and map.
Textset* Newtextset(const FontSet& fonts, Charmap map);
void Freetextset(Textset* set);

// The places the default set is installed, to be looked in in order: under the running
// program's own directory (<bindir>/../share/glyphprint/fonts, so an install under any prefix,
// through DESTDIR or moved whole finds its own set), then where this build installs it.
std::vector<std::string> Installedfonts();

// The font directory, in order: the one named (an option), the environment's, the first
// installed set that holds a character map, the current directory when it holds one. Empty
// when there is none: then Noset says where it looked.
std::string Fontdirectory(const std::string& named, const char* environment,
                          const std::vector<std::string>& installed);
// "no font set found", every place looked, and the ways to name one; option is the program's
// option for a set directory ("--fonts DIR").
std::string Noset(const std::vector<std::string>& installed, const std::string& option);

// The folder a set directory keeps the set of a finer kind in: DIR/300dpi, DIR/360x180dpi (as
// the default sets are installed, cmake/fontset.cmake).
std::string Finerset(const std::string& dir, const Printerkind& kind);

// The look of the set in dir: what its map names; none when it has no map.
Setidentity Lookof(const std::string& dir);
// The set directory a kind prints with, of the one Fontdirectory found: that one, unless the
// kind is a finer one its set is not made for and it keeps one for the kind (Finerset).
std::string Setdirectory(const std::string& dir, const Printerkind& kind);

// Why a set does not print on a kind, empty when it does. The print utility's kinds take a
// set for the 75-dpi line (glyphs of up to 16 pixels, made for no resolution or for 75 dpi);
// the others a set made for their resolution, or one in pixels for a finer line than that.
std::string Unfit(const Setidentity& set, const Printerkind& kind);

// The page a set prints on a kind: the print utility's page, or the one of the set's em on
// paper, for a set sized in points the line of its glyphs' rows (Sizedpage).
Jobpage Pagefor(const Textset& set, const Printerkind& kind, const Papersize& paper = letter);

// Where a text prints: the kind, its page and the laser's rows.
struct Textprinter {
  const Printerkind* kind = &dotskind;
  Jobpage page{};  // none (no rows): the kind's Fixedpage
  Packing packing = Packing::none;
};

// Prints the text read from text as one job on out, wrapped to the page's text width, drawn
// on the job's usual threads (Linethreads), the text read and encoded ahead of them on the
// calling thread. Returns the job's status: statuseof when all of it went to the job,
// statusstopped after stop, statuserror when the text could not be read (readerror is then
// its errno). pages, when given, receives the number of pages a line was sent on.
int16_t Printtext(const Textset& set, const Textprinter& printer, std::FILE* text, std::FILE* out,
                  const std::atomic<int>* stop, int& readerror, long* pages = nullptr);
