#include "app/raster.h"

#include "app/device.h"
#include "app/drivers.h"

namespace {

struct Rasterjob {
  std::unique_lock<std::mutex> printing;  // the printer's, for the whole job
  Bandjob bands;
  Pagesize size{};
  FILE* stream = nullptr;
  unsigned pages = 0;
};

Rasterjob* Jobof(pappl_job_t* job) { return static_cast<Rasterjob*>(papplJobGetData(job)); }

Pagesize Sizeof(const pappl_pr_options_t* options) {
  const auto& h = options->header;
  return Pagesize{static_cast<int>(h.cupsWidth), static_cast<int>(h.cupsHeight),
                  static_cast<int>(h.HWResolution[0]), static_cast<int>(h.HWResolution[1])};
}

// The job's message and reason for a document the printer cannot print.
bool Refuse(pappl_job_t* job, const char* why) {
  papplJobSetMessage(job, "%s", why);
  papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, PAPPL_JREASON_NONE);
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", why);
  return false;
}

bool Start(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
           Language language) {
  std::unique_lock<std::mutex> printing(Joblock(job));
  if (options->num_pages > maxpages)
    return Refuse(job, "The document has more pages than the printer takes in one job.");
  if (options->header.cupsBitsPerPixel != 1)
    return Refuse(job, "The printer takes one bit a dot only.");
  if (const char* why = Checkpage(language, Sizeof(options))) return Refuse(job, why);
  auto* r = new Rasterjob;
  r->printing = std::move(printing);
  r->stream = Opendevice(device);
  if (!r->stream || !Startbands(r->bands, language, Sizeof(options), r->stream)) {
    if (r->stream) Closedevice(r->stream);
    delete r;
    return Refuse(job, "The printer stream cannot be opened.");
  }
  r->size = Sizeof(options);
  papplJobSetData(job, r);
  return true;
}

bool Laserjob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  return Start(job, options, device, Language::laser);
}

bool Dotsjob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  return Start(job, options, device, Language::dots);
}

bool Pagebegin(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
  Rasterjob* r = Jobof(job);
  if (!r) return false;
  if (++r->pages > maxpages)
    return Refuse(job, "The document has more pages than the printer takes in one job.");
  // Every page must fit the band the job was set up with.
  const Pagesize size = Sizeof(options);
  if (size.width != r->bands.width || options->header.cupsBitsPerPixel != 1)
    return Refuse(job, "The pages of a document must all have one size.");
  return true;
}

bool Line(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned,
               const unsigned char* line) {
  Rasterjob* r = Jobof(job);
  if (!r) return false;
  Addrow(r->bands, line);
  return !r->bands.failed;
}

bool Pagedone(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
  Rasterjob* r = Jobof(job);
  if (!r) return false;
  // PAPPL pads a page shorter than the sheet, so a page that ends early was cut off.
  if (r->bands.row < r->size.height) {
    papplJobSetMessage(job, "The document ends in the middle of a page.");
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
    Endpage(r->bands);
    return false;
  }
  if (Endpage(r->bands)) return true;
  papplJobSetMessage(job, "The printer stopped taking data.");
  papplJobSetReasons(job, PAPPL_JREASON_JOB_CANCELED_AT_DEVICE, PAPPL_JREASON_NONE);
  return false;
}

bool Jobdone(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  Rasterjob* r = Jobof(job);
  if (!r) return false;
  papplJobSetData(job, nullptr);
  bool ok = Endbands(r->bands);
  ok = Closedevice(r->stream) && ok;
  delete r;
  return ok;
}

}  // namespace

void Rastercallbacks(pappl_pr_driver_data_t& data, Language language) {
  data.rstartjob_cb = language == Language::laser ? Laserjob : Dotsjob;
  data.rstartpage_cb = Pagebegin;
  data.rwriteline_cb = Line;
  data.rendpage_cb = Pagedone;
  data.rendjob_cb = Jobdone;
}
