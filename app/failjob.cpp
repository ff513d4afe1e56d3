#include "app/failjob.h"

#include <dlfcn.h>

#include <cstring>

bool Failjob(pappl_job_t* job, pappl_jreason_t reason, const std::string& why) {
  papplJobSetMessage(job, "%s", why.c_str());
  papplJobSetReasons(job, reason, PAPPL_JREASON_NONE);
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", why.c_str());
  return false;
}

bool Printableformat(pappl_job_t* job) {
  // PAPPL's own look-up, as its job processing makes it: a filter from the format to the
  // driver's, or to PWG raster, or the driver's format itself (sent as it is).
  using Findfn = const void* (*)(pappl_system_t*, const char*, const char*);
  static const auto find = reinterpret_cast<Findfn>(dlsym(RTLD_DEFAULT, "_papplSystemFindMIMEFilter"));
  const char* format = papplJobGetFormat(job);
  pappl_printer_t* printer = papplJobGetPrinter(job);
  pappl_pr_driver_data_t data;
  if (!find || !format || !printer || !papplPrinterGetDriverData(printer, &data)) return true;
  pappl_system_t* system = papplPrinterGetSystem(printer);
  if ((data.format && (std::strcmp(format, data.format) == 0 || find(system, format, data.format))) ||
      find(system, format, "image/pwg-raster"))
    return true;
  // Which formats it does print differs (text only with a font set): document-format-supported.
  return Failjob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR,
                 std::string("The printer does not print ") + format + " documents.");
}
