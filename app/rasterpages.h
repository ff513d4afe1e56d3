#pragma once
// PWG and Apple raster documents read by the application itself (rasterread.h) and printed
// through bands.h (PAPPL's own reader is not used: app/raster.h says why).
//
// Every page header is checked before a row of its page is read or a buffer sized from it:
// chunked pixels; black at 1 or 8 bits a dot, grey at 8, or RGB at 3 x 8 (printed by its
// luminance); 36 to 2400 dpi on each axis; a page no wider and no longer than the largest
// paper the printer takes (a dot more is refused). The first page refused ends the document,
// after the pages before it.
//
// Each page is printed at its own size, whatever its resolution: the job picks the printer's
// dots for it (Rasterjob::dots), the page is resampled and dithered to them (scale.h), its
// top-left corner on the sheet's. A page smaller than the job's paper is printed on that
// paper, white around it. A black-and-white page at the printer's own resolution is sent dot
// for dot.
//
// Between every 64 rows the job is asked whether it was canceled; a canceled or cut page is
// ended where it stopped (its band printed, the form feed sent), so that the printer is left
// at the top of a sheet. A document cut in a header or a page is damaged; one with no page
// too.
#include <functional>
#include <string>

#include "app/bands.h"
#include "app/rasterread.h"

// What a raster document prints with; the callbacks are the caller's.
struct Rasterjob {
  Sheet sheet;    // the job's paper
  Sheet largest;  // the widest and the longest paper the printer takes
  std::function<Resolution(Resolution)> dots;  // the printer's dots for a page's resolution
  std::function<bool()> canceled;              // asked between rows
  std::function<void()> printed;               // told after every page
  unsigned copies = 1;                         // what the job prints in all, for the page limit
  unsigned maxpages = 500;  // pages printed in all copies; the document's count is checked
                            // against it (times copies) before its first page
  unsigned pages = 0;       // pages printed so far, all copies
};

enum class Outcome {
  printed,      // every page
  canceled,     // the job was canceled
  unprintable,  // a page the printer cannot take, or too many pages
  damaged,      // not a raster, or cut in the middle of a page
  stopped,      // the printer stopped taking data
};

struct Rastered {
  Outcome outcome = Outcome::printed;
  std::string message;  // why it is not printed, for the job's message
  unsigned pages = 0;   // the document's pages printed (its count when all were)
  unsigned announced = 0;  // the count its first header gives, 0 when none
};

// Why a page of this header cannot be printed on paper no larger than largest: empty when
// it can.
std::string Checkheader(const cups_page_header2_t& h, Sheet largest);

// Prints every page of the document reader has opened on bands, which the caller has started
// (Startbands) and ends.
Rastered Printraster(Rasterreader& reader, Rasterjob& job, Bandjob& bands);
