#pragma once
// The printer drivers: the laser raster back-end at 75 dpi ("laser"), the same at 75, 150 and
// 300 dpi for printers that take them ("laser-300"), the 8-pin dot back-end ("dots") and the
// 24-pin one at 180 dpi ("dots24").
//
// Every driver prints letter and A4 with 1/4 in side and 1/2 in top and bottom margins, one
// bit a dot; print-quality picks the resolution where a driver has more than one (draft the
// coarsest, high the finest). Documents: PWG and Apple raster, JPEG, PNG, and UTF-8 text.
#include <pappl/pappl.h>

#include "app/bands.h"

extern pappl_pr_driver_t drivers[];
extern const int drivercount;

// PAPPL's driver callback: the capabilities all drivers share, then the language's own.
bool Setdriver(pappl_system_t* system, const char* name, const char* uri, const char* id,
               pappl_pr_driver_data_t* data, ipp_t** attrs, void* context);

// PAPPL's auto-add callback: the driver for a device's IEEE 1284 ID, null when none fits.
const char* Matchdriver(const char* info, const char* uri, const char* id, void* context);

// The printer language of a printer's driver: the dot printers' for "dots" and "dots24", else
// the laser's.
Backend Backendof(pappl_printer_t* printer);

// The largest paper a driver offers: its widest and its longest.
Sheet Largestsheet(const pappl_pr_driver_data_t& data);

// The printer's dots for a job's page: the driver's one resolution; or the one the job names
// (printer-resolution, else print-quality), or else raster's when the driver takes it (a
// raster page's own resolution; none for a picture), or else the job's default; the nearest
// the driver takes.
Resolution Jobdots(pappl_job_t* job, const pappl_pr_options_t& options,
                   const pappl_pr_driver_data_t& data, Resolution raster);

// How a job's laser rows go (the job's or its printer's pcl-compression: delta-row, the
// default, packs them in PCL's methods 2 and 3; tiff in method 2 alone; none sends them as they
// are, for printers that take no compression).
Packing Jobpacking(pappl_job_t* job, const pappl_pr_options_t& options);

// The supplies a new printer reports: its toner or ribbon, at an unknown level.
void Setsupplies(pappl_printer_t* printer);

// The language parts, each in its own file. The laser drivers add their settings to attrs.
void Laserdriver(pappl_pr_driver_data_t& data, ipp_t* attrs, bool fine);
void Dotsdriver(pappl_pr_driver_data_t& data, const Printerkind& kind);
