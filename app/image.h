#pragma once
// image/jpeg and image/png jobs: the picture is decoded (picture.h), on the dot printer, whose
// dots are 1/120 in across and 1/72 in down, its rows averaged down to the dots' aspect, and
// handed to PAPPL's image filter, which scales, places and dithers it. Registered for both
// printers' formats, in the place of PAPPL's own JPEG and PNG filters, which in PAPPL 1.3 open
// the file of a job canceled before it started (a null name) and bring the server down.
#include <pappl/pappl.h>

// PAPPL's MIME filter callback.
bool Printimage(pappl_job_t* job, pappl_device_t* device, void* data);
