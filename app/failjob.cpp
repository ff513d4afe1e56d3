#include "app/failjob.h"

bool Failjob(pappl_job_t* job, pappl_jreason_t reason, const std::string& why) {
  papplJobSetMessage(job, "%s", why.c_str());
  papplJobSetReasons(job, reason, PAPPL_JREASON_NONE);
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", why.c_str());
  return false;
}
