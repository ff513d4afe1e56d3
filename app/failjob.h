#pragma once
// The one way a job that cannot be printed ends: its message (what the CLI's jobs and status,
// the web page and IPP clients show), the reason keyword and the log line, then false for
// PAPPL to abort it.
#include <pappl/pappl.h>

#include <string>

bool Failjob(pappl_job_t* job, pappl_jreason_t reason, const std::string& why);

// For a job about to print: when nothing of the system prints its document's format on its
// printer, gives it its reason (document-format-error, the format named) and returns false.
// PAPPL 1.3 takes a Print-Job whatever its document-format, and aborts such a job as it
// starts with no reason but "Job aborted." (a PDF, a file it typed as none of its formats).
bool Printableformat(pappl_job_t* job);
