#include "app/raw.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/drivers.h"

namespace {

// One copy of the file at fd onto the device.
bool Copy(int fd, pappl_device_t* device) {
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    if (papplDeviceWrite(device, buf, static_cast<size_t>(n)) != n) return false;
  return n == 0;
}

}  // namespace

bool Printraw(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  const std::lock_guard<std::mutex> printing(Joblock(job));
  const char* name = papplJobGetFilename(job);
  const int fd = name ? open(name, O_RDONLY) : -1;
  if (fd < 0) {
    papplJobSetMessage(job, "The document cannot be read.");
    return false;
  }
  bool ok = true;
  for (int copy = 0; ok && copy < options->copies && !papplJobIsCanceled(job); ++copy)
    ok = Copy(fd, device);
  close(fd);
  papplDeviceFlush(device);
  if (!ok) papplJobSetMessage(job, "The printer stopped taking data.");
  return ok;
}
