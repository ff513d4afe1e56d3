#pragma once
// The one way a job that cannot be printed ends: its message (what the CLI's jobs and status,
// the web page and IPP clients show), the reason keyword and the log line, then false for
// PAPPL to abort it.
#include <pappl/pappl.h>

#include <string>

bool Failjob(pappl_job_t* job, pappl_jreason_t reason, const std::string& why);
