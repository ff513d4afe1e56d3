#pragma once
// text/plain jobs: UTF-8 text printed through the same encoder, line window, fonts and print
// job as glyphlp (text/textprint.h), so a job sends exactly the bytes glyphlp sends for the
// same text with the same options. A form feed starts a new page; every copy is a job of its
// own. A text of more pages in all copies than the printer takes in one job (maxpages,
// raster.h) is refused before its first page: its pages are counted first by setting it once
// into nothing (some milliseconds for a text of 40 pages, 2 to 5 seconds for 200 MB), which
// also gives job-impressions before it prints.
//
// The resolution: the driver's one (the 75-dpi laser, the dot printer's 120 x 72, the 24-pin
// printer's 180), or on laser-300 the one the job names with printer-resolution, else the
// coarsest for print-quality draft, else the finest of the driver's that a font set is there
// for (300 with the installed sets), for normal quality too: CUPS names it in every job. Each
// resolution prints with its own set, found as glyphlp finds it (text/textprint.h:
// Setdirectory): the fonts setting's directory, GLYPHPRINT_FONTS, the installed set, the
// current directory, or the folder such a directory keeps for the resolution (300dpi,
// 180dpi). The finer printers lay their page out for the job's media (A4 as glyphlp --paper
// a4, else letter) and send the laser's rows packed as the printer's or job's pcl-compression
// says (glyphlp --compression); the 75-dpi and 120 x 72 streams are the print utility's, on
// any paper.
//
// A text with bytes that are not UTF-8 is refused before anything is printed, its first such
// byte's line named in the job's message; a job at a resolution no set is there for, too. One
// with characters the font set lacks prints as glyphlp prints it: with a set built for it
// from the set's source and the fallback fonts (fontsrc/documentset.h), a character no font
// has as a box.
#include <pappl/pappl.h>

#include <iterator>
#include <string>
#include <vector>

#include "text/textprint.h"

// The sets of the kinds the application prints on (printers/kinds.h: the rows with band rows),
// by row; a set serves every kind it fits. Only read once made.
struct Textsets {
  Textset* of[std::size(printerkinds)] = {};  // null where none was found
  std::string why[std::size(printerkinds)];   // why not, where none was
  std::vector<Textset*> owned;
};
// The sets found from dir (Fontdirectory's); null, with the reason, when none loads.
Textsets* Newtextsets(const std::string& dir, std::string& error);
void Freetextsets(Textsets* sets);

// PAPPL's MIME filter callback for text/plain; data is the Textsets.
bool Printtextjob(pappl_job_t* job, pappl_device_t* device, void* data);
