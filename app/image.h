#pragma once
// image/jpeg and image/png jobs on the dot printer, whose dots are 1/120 in across and
// 1/72 in down: the picture is decoded (picture.h), its rows averaged down to the dots'
// aspect, and handed to PAPPL's image filter, which scales, places and dithers it as it does
// every picture on the laser. Registered for the dot printer's format only, so the laser keeps
// PAPPL's own filters.
#include <pappl/pappl.h>

// PAPPL's MIME filter callback.
bool Printimage(pappl_job_t* job, pappl_device_t* device, void* data);
