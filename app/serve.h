#pragma once
// The server sub-command: the system of system.h in the foreground, until a client sends
// Shutdown-All-Printers or the process gets SIGTERM, SIGINT or SIGHUP.
//
// Told to stop, by a signal or by Shutdown-All-Printers, it ends within seconds, jobs held or
// not (PAPPL 1.3 alone notices only when its wait for clients ends, up to 30 s, then waits up
// to 60 s while any job is pending or held): the jobs waiting are in the saved state; a job
// printing has `grace` seconds to end, else it stops where it is and prints again from its
// start after the next start (system.h). Once the system runs, the jobs the saved state left pending start printing
// (gate.h's Startwaiting).
#include "app/system.h"

constexpr int grace = 5;  // seconds

// The exit status: 0 once the server has run and stopped, 1 when it could not start.
int Serve(const Appconfig& config);
