#pragma once
// What became of each job, for people: a web page and a sub-command that show every job's
// state, pages, reason keywords and message. PAPPL 1.3's own job lists (the printer's web
// page, the jobs sub-command) show neither the message nor the reasons, and the message is
// the only place an aborted job says in words why.
//
// The page is /jobs, linked from the navigation bar: every printer's jobs, newest first, the
// messages escaped. The sub-command is "job": the jobs of the printer named with -d (the
// default printer without it), or of the printer -u names, or the one job -j names, one line
// a job ("ID STATE PAGES pages NAME") and, for one aborted, canceled or stopped, a second with
// its reasons and message; it never starts a server.
#include <pappl/pappl.h>

#include "app/control.h"

// Adds the page and its link to the system.
void Addjobpage(pappl_system_t* system);

// The "job" sub-command: 0 when the jobs were shown, 1 when the server, the printer or the
// job cannot be reached.
int Showjobs(const Command& command);
