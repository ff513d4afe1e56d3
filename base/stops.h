#pragma once
// Stop signals: SIGINT, SIGTERM and SIGHUP ask a printing run to stop at the end of the line
// being sent, so that the printer gets the job's closing bytes and is left ready for the next
// job. A run that prints installs the handlers once its printer is open (until then a signal
// ends it at once, and nothing has been sent that needs closing).
#include <atomic>

// The signal that asked the run to stop, 0 while none has: the one state a signal handler can
// reach, handed to each job as its stop.
extern std::atomic<int> stopsignal;

// Installs the handlers that set stopsignal. A signal ignored when the run began (nohup) stays
// ignored; writes under way go on, so the line being sent is finished; a second signal ends
// the program at once.
void Catchstops();

// A write past the file size limit (ulimit -f) fails with EFBIG from then on, for the program
// to report naming its output, where SIGXFSZ would end it without a word. Every program's
// start calls it; a printer command gets the signal back at its default.
void Reportfilelimit();

// Holds SIGINT, SIGTERM and SIGHUP back while files that belong together are put in place, so
// that a stop cannot leave some of them replaced and others not; Releasestops lets one that
// came meanwhile act as it would have (the caller has cleaned up by then).
void Holdstops();
void Releasestops();
