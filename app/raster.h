#pragma once
// The raster callbacks both drivers share: PAPPL hands every raster document (PWG raster,
// Apple raster, and the JPEG and PNG images it scales and dithers) over one line at a time,
// already one bit a dot; the lines go to the printer through bands.h.
//
// A job's state lives in a record hung on the PAPPL job; the printer stream is the device
// (device.h). A job of more than maxpages pages stops there, aborted with a message, so that a
// runaway document cannot keep a printer busy for days; one whose header announces more is
// refused before anything is printed. A failed write aborts the job at the end of its page.
#include <pappl/pappl.h>

#include "app/bands.h"

constexpr unsigned maxpages = 500;

// Installs the callbacks for language on data.
void Rastercallbacks(pappl_pr_driver_data_t& data, Language language);
