#pragma once
// Printer streams sent as they are: a job in the printer's own language (a laser stream,
// "application/vnd.hp-pcl", or a dot stream, "application/vnd.epson.escp", such as glyphprint
// and glyphlp write) goes to the device byte for byte, once a copy.
#include <pappl/pappl.h>

constexpr const char* laserformat = "application/vnd.hp-pcl";
constexpr const char* dotsformat = "application/vnd.epson.escp";

// PAPPL's raw-print callback. False, with the job's message set, when the file cannot be read
// or the device stops taking data.
bool Printraw(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
