#pragma once
// image/jpeg and image/png jobs: the picture is decoded (picture.h), turned, scaled to its
// place on the page in inches, so that it keeps its shape on the dot printer's dots too (1/120
// in across, 1/72 in down), resampled and dithered (scale.h) and printed through bands.h,
// once a copy. Registered for both printers' formats in the place of PAPPL's JPEG and PNG
// filters and its image filter: in PAPPL 1.3 the filters open the file of a job canceled
// before it started (a null name), and papplJobFilterImage divides by zero for a picture one
// row or one column high after scaling (3000 x 1: SIGFPE); either brings the server down.
//
// Placement, as PAPPL's image filter places a picture without a resolution of its own:
// - orientation-requested: portrait, landscape (a quarter turn counter-clockwise), reverse
//   landscape, reverse portrait; without it a picture wider than tall on paper taller than
//   wide is turned to landscape;
// - print-scaling: fit (and auto, auto-fit) scales it to the printable area, keeping its
//   shape; fill covers the whole sheet, the overflow cut evenly; none prints it at 200 pixels
//   an inch; each centred, at least one dot either way.
#include <pappl/pappl.h>

#include "app/bands.h"
#include "app/scale.h"

// Where a picture goes and how it is turned to get there.
struct Fit {
  Place place;
  ipp_orient_t turn = IPP_ORIENT_PORTRAIT;
};

// The place on page (its dots and resolution) of a picture of width x height pixels;
// printable is the part of the page inside its margins.
Fit Placepicture(int width, int height, Pagesize page, Place printable, pappl_scaling_t scaling,
                 ipp_orient_t orientation);

// PAPPL's MIME filter callback.
bool Printimage(pappl_job_t* job, pappl_device_t* device, void* data);
