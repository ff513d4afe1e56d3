#pragma once
// text/plain jobs: UTF-8 text printed through the same encoder, line window and fonts as
// glyphlp (text/textprint.h), at the print job's own resolution (the laser's 75 dpi, the dot
// printer's 120 x 72), so a job sends exactly the bytes glyphlp sends for the same text. A
// form feed starts a new page; every copy is a job of its own. A text of more pages in all
// copies than the printer takes in one job (maxpages, raster.h) is refused before its first
// page: its pages are counted first by setting it once into nothing (some milliseconds for
// a text of 40 pages, 2 to 5 seconds for 200 MB), which also gives job-impressions before
// it prints.
//
// A text with bytes that are not UTF-8 is refused before anything is printed, its first such
// byte's line named in the job's message. One with characters the font set lacks prints as
// glyphlp prints it: with a set built for it from the set's source and the fallback fonts
// (fontsrc/documentset.h), a character no font has as a box.
#include <pappl/pappl.h>

#include "text/textprint.h"

// PAPPL's MIME filter callback for text/plain; data is the Textset.
bool Printtextjob(pappl_job_t* job, pappl_device_t* device, void* data);
