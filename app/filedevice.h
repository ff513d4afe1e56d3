#pragma once
// file: devices, in place of PAPPL's own, and only inside one directory the administrator
// chose (the server's file-directory setting).
//
// file:///DIR, a directory: each job goes to DIR/JOBID-NAME.prn (NAME the job's name, with
// every byte that is not a letter, a digit, '-', '_' or '.' made '_', at most 64 of them, no
// leading '.'), written under a hidden temporary name and renamed into place only when the
// job's filter has printed it all (Finishfile), before PAPPL reports the job completed: a job
// that aborts or is canceled leaves nothing, and no job replaces another's.
// A device opened outside a job (PAPPL opens it when a printer is made) writes nothing.
// file:///PATH, not a directory: a regular file is replaced by each completed job the same
// way; anything else (a device node, a FIFO) is written in place.
//
// Refused, at Create-Printer (the app stands in for PAPPL's papplDeviceIsSupported, which
// Create-Printer asks, and for papplClientRespondIPPUnsupported, with which it answers, so the
// client gets the reason; and checks Allowedfile when any printer is made) and again when a job
// opens the device: a path
// outside the directory, once every symbolic link in it is followed; a path that is neither a
// directory, nor a regular file or device or FIFO inside one; no directory set at all. The
// file is created 0640 (less the server's umask) by the server's user; the job's thread checks
// the directory it found against the allowed one after opening it, so that a link swapped in
// between cannot send a job elsewhere.
//
// PAPPL 1.3 fills its table of device schemes on the first use of any; Registerfiles puts this
// one in first, then PAPPL's network and USB schemes (its own file scheme is then never
// added). It must come before PAPPL opens, lists or checks any device; a second call only
// changes the directory.
#include <pappl/pappl.h>

#include <string>

// Puts the scheme in place with the allowed directory (an absolute path; empty allows none);
// refusals go to the system's log.
void Registerfiles(pappl_system_t* system, const std::string& directory);

// Puts the job's file in place, for a filter that has printed its job: the device flushed, the
// file renamed. An error text naming why it could not, empty when it could or when the device
// is not a file: one.
std::string Finishfile(pappl_device_t* device);

// Drops what a job wrote that is not to be kept, for a filter whose job aborted or was
// canceled; nothing for a device that is not a file: one.
void Dropfile(pappl_device_t* device);

// Whether a printer may use the device URI: anything but file:, or a file: path inside the
// allowed directory. An error text naming why not, empty when it may.
std::string Allowedfile(const char* uri);
