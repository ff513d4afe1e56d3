#include "app/raw.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/drivers.h"
#include "app/failjob.h"

namespace {

// One copy of the file at fd onto the device, up to a cancel of the job.
bool Copy(pappl_job_t* job, int fd, pappl_device_t* device) {
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  char buf[65536];
  ssize_t n = 0;
  while (!papplJobIsCanceled(job) && (n = read(fd, buf, sizeof buf)) > 0)
    if (papplDeviceWrite(device, buf, static_cast<size_t>(n)) != n) return false;
  return papplJobIsCanceled(job) || n == 0;
}

}  // namespace

bool Printraw(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  const char* name = papplJobGetFilename(job);
  const int fd = name ? open(name, O_RDONLY) : -1;
  if (fd < 0) return Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, "The document cannot be read.");
  bool ok = true;
  for (int copy = 0; ok && copy < options->copies && !papplJobIsCanceled(job); ++copy)
    ok = Copy(job, fd, device);
  close(fd);
  papplDeviceFlush(device);
  if (!ok) return Failjob(job, PAPPL_JREASON_JOB_CANCELED_AT_DEVICE, "The printer stopped taking data.");
  return true;
}
