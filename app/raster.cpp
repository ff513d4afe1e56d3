#include "app/raster.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "app/device.h"
#include "app/drivers.h"
#include "app/failjob.h"
#include "app/rasterpages.h"

// PAPPL's own, exported but not in its headers: hands a spooled document to the job queue.
extern "C" void _papplJobSubmitFile(pappl_job_t* job, const char* filename);

namespace {

// Why a job's document could not be spooled, by job ID, for its filter to say.
std::mutex spoollock;
std::map<int, std::string> spoolfailures;

void Notespool(pappl_job_t* job, const std::string& why) {
  const std::lock_guard<std::mutex> hold(spoollock);
  spoolfailures[papplJobGetID(job)] = why;
}

std::string Spoolfailure(pappl_job_t* job) {
  const std::lock_guard<std::mutex> hold(spoollock);
  const auto at = spoolfailures.find(papplJobGetID(job));
  if (at == spoolfailures.end()) return "";
  std::string why = at->second;
  spoolfailures.erase(at);
  return why;
}

bool Writeall(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t k = write(fd, bytes, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    bytes += k, n -= static_cast<size_t>(k);
  }
  return true;
}

bool Unused(pappl_job_t* job) {
  return Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, "The document was sent to PAPPL's raster path.");
}

}  // namespace

void Rastercallbacks(pappl_pr_driver_data_t& data) {
  data.rstartjob_cb = [](pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) { return Unused(job); };
  data.rstartpage_cb = [](pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
    return Unused(job);
  };
  data.rwriteline_cb = [](pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned,
                          const unsigned char*) { return Unused(job); };
  data.rendpage_cb = [](pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
    return Unused(job);
  };
  data.rendjob_cb = [](pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) { return Unused(job); };
}

// Takes the place of PAPPL 1.3's function of this name (app/raster.h): called on the client's
// thread with the request's document still to be read, after PAPPL has checked that the printer
// is free; PAPPL answers the request when it returns. The document goes to the spool whole,
// however it ends: a client that goes away mid-page leaves a cut raster, which its filter
// reports. A spool that fails leaves the reason for the filter to give.
extern "C" void _papplJobProcessRaster(pappl_job_t* job, pappl_client_t* client) {
  char name[1024] = "";
  const int fd = papplJobOpenFile(job, name, sizeof name, nullptr, nullptr, "w");
  std::string why = fd < 0 ? std::string("The document cannot be spooled: ") + std::strerror(errno) + "."
                           : "";
  http_t* http = papplClientGetHTTP(client);
  char buf[65536];
  uint64_t total = 0;
  ssize_t n;
  // Read to the end whatever happens, so that the client's connection stays in step.
  while ((n = httpRead2(http, buf, sizeof buf)) > 0) {
    if (!why.empty()) continue;
    total += static_cast<uint64_t>(n);
    if (total > maxspool)
      why = "The document is larger than the printer takes (" + std::to_string(maxspool >> 30) +
            " GiB).";
    else if (!Writeall(fd, buf, static_cast<size_t>(n)))
      why = std::string("The document cannot be spooled: ") + std::strerror(errno) + ".";
  }
  if (fd >= 0 && close(fd) != 0 && why.empty())
    why = std::string("The document cannot be spooled: ") + std::strerror(errno) + ".";
  papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Spooled %llu bytes of raster data.",
              static_cast<unsigned long long>(total));
  if (!why.empty()) Notespool(job, why);
  _papplJobSubmitFile(job, name);
}

bool Printrasterjob(pappl_job_t* job, pappl_device_t* device, void*) {
  if (const std::string why = Spoolfailure(job); !why.empty())
    return Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, why);
  // A job canceled before it started has no file any more.
  const char* name = papplJobGetFilename(job);
  const int fd = name ? open(name, O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) return Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, "The document cannot be read.");
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  Rasterjob r;
  r.sheet = {options->media.size_width, options->media.size_length};
  r.largest = Largestsheet(data);
  r.dots = [&](Resolution raster) { return Jobdots(job, *options, data, raster); };
  r.canceled = [job] { return papplJobIsCanceled(job); };
  r.printed = [job] { papplJobSetImpressionsCompleted(job, 1); };
  r.copies = static_cast<unsigned>(std::max(1, options->copies));
  r.maxpages = maxpages;
  FILE* out = Opendevice(device);
  Bandjob bands;
  Startbands(bands, Backendof(papplJobGetPrinter(job)), out);
  bands.packing = Jobpacking(job, *options);
  Rastered done;
  for (unsigned copy = 0; out && copy < r.copies && done.outcome == Outcome::printed; ++copy) {
    Rasterreader reader;
    if (lseek(fd, 0, SEEK_SET) != 0 ||
        !Openraster(reader, Readfd, reinterpret_cast<void*>(static_cast<intptr_t>(fd)))) {
      done = {Outcome::damaged, reader.failed ? "The document cannot be read."
                                              : "The document is not a PWG or Apple raster.", 0, 0};
      break;
    }
    done = Printraster(reader, r, bands);
    if (copy == 0) papplJobSetImpressions(job, static_cast<int>(done.announced ? done.announced : done.pages));
  }
  close(fd);
  papplJobDeletePrintOptions(options);
  const bool flushed = out && Endbands(bands);
  if (out && !Closedevice(out) && done.outcome == Outcome::printed)
    done = {Outcome::stopped, "The printer stopped taking data.", 0, 0};
  if (!out) done = {Outcome::stopped, "The printer stream cannot be opened.", 0, 0};
  else if (!flushed && done.outcome == Outcome::printed)
    done = {Outcome::stopped, "The printer stopped taking data.", 0, 0};
  switch (done.outcome) {
    case Outcome::printed:
    case Outcome::canceled:
      return true;
    case Outcome::unprintable:
      return Failjob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, done.message);
    case Outcome::damaged:
      return Failjob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, done.message);
    case Outcome::stopped:
      break;
  }
  return Failjob(job, PAPPL_JREASON_JOB_CANCELED_AT_DEVICE, done.message);
}
