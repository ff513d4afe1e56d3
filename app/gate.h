#pragma once
// One job at a time on each printer, each job once, in the order the server took them.
//
// PAPPL 1.3 starts a printer's next job from whichever thread looks for one: every Print-Job
// that arrives and every job that ends. The job is marked as started only once its own thread
// runs, so two of those looks close together start the same job twice (its bytes reach the
// printer twice, and the second run, finding its document removed, reports it aborted), and a
// job started just as another ends gets the device the other one then closes (a file: device
// is closed after every job: a crash). It also takes the newest pending job first.
//
// So the app takes over PAPPL's job thread entry point, which PAPPL calls through its symbol
// table. A job thread waits at its printer's gate until no job of the printer prints, then
// prints the printer's pending job with the lowest id that no thread has taken, whichever job
// PAPPL started it for, through PAPPL's own processing (the device opened and closed
// included); a thread that finds another one already waiting ends at once, as the end of every
// job starts a thread for the next. Every document reaches that thread spooled (raster.h
// spools rasters too). Opengate checks at start-up that the program's entry point is the one
// PAPPL calls: a server without it would mix jobs, so it does not start.
#include <pappl/pappl.h>

#include <string>

// Finds PAPPL's job thread entry point. An error text, empty when good.
std::string Opengate();

// The job this thread is printing, null outside a job (a device opened for the printer's
// status, say).
pappl_job_t* Currentjob();

// Starts the printers' pending jobs, as PAPPL 1.3 starts none of those it loads from the
// saved state until another job comes. For a system that runs.
void Startwaiting(pappl_system_t* system);

// Whether a job is being printed on any printer.
bool Printing();
