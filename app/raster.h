#pragma once
// Raster documents (PWG raster, Apple raster) on every driver: spooled like any other format,
// then read, resampled and dithered by the application (rasterpages.h) on the job's thread.
//
// PAPPL 1.3 prints a raster as it arrives, on the client's thread, through a reader that is
// unsafe and wrong: it sizes its line buffers from the job's options but fills them from the
// client's header (a grey raster wider than the job's page corrupts the heap: CUPS sends one
// for print-quality=3 to a 300-dpi queue), and it hands the driver the rows at the job's
// resolution whatever the raster's, so a page at another resolution comes out magnified or
// shrunk. The application takes that path over: this unit defines _papplJobProcessRaster,
// which libpappl calls through its symbol table, so that the document is written to the spool
// and submitted as PAPPL does for the other formats; Printrasterjob, the MIME filter for both
// raster formats, then prints it. PAPPL's own raster callbacks are never reached.
//
// The printer's dots: 120 x 72 on the dot printer; on the laser, the resolution the job names
// (printer-resolution, else print-quality: draft, normal, high), or else the raster's own when
// the driver takes it, or else the driver's default; the nearest the driver takes.
// Copies: the document is printed copies times. Pages: job-impressions is the document's
// count (its header's, or the pages read), job-impressions-completed goes up every page.
// Limits: maxpages pages in all, a document's announced count checked before its first page;
// a spooled document of more than maxspool bytes is refused.
#include <pappl/pappl.h>

#include <cstdint>

constexpr unsigned maxpages = 500;
constexpr uint64_t maxspool = uint64_t{2} << 30;

// PAPPL's MIME filter callback for image/pwg-raster and image/urf.
bool Printrasterjob(pappl_job_t* job, pappl_device_t* device, void* data);

// PAPPL's raster callbacks for a driver. PAPPL 1.3 advertises the raster formats (urf-supported,
// pwg-raster-document-*, print-color-mode-supported) only for a driver that has them; as
// neither of PAPPL's raster paths is taken, these are never called, and each refuses the job.
void Rastercallbacks(pappl_pr_driver_data_t& data);
