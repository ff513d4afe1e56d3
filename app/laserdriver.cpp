#include "app/drivers.h"
#include "app/raw.h"
#include "printers/kinds.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr const char* packingname = "pcl-compression";

}  // namespace

Packing Jobpacking(pappl_job_t* job, const pappl_pr_options_t& options) {
  std::string value;
  if (const char* named = cupsGetOption(packingname, options.num_vendor, options.vendor)) {
    value = named;
  } else {
    // PAPPL 1.3 gives a job its vendor settings only when the job names them.
    ipp_t* attrs = papplPrinterGetDriverAttributes(papplJobGetPrinter(job));
    const std::string name = std::string(packingname) + "-default";
    if (const char* set = ippGetString(ippFindAttribute(attrs, name.c_str(), IPP_TAG_KEYWORD), 0, nullptr))
      value = set;
    ippDelete(attrs);
  }
  const Packing* named = Packingnamed(value);
  return named ? *named : packingnames[0].packing;
}

void Laserdriver(pappl_pr_driver_data_t& data, ipp_t* attrs, bool fine) {
  std::snprintf(data.make_and_model, sizeof data.make_and_model, "%s",
                fine ? "PCL laser printer, 300 dpi" : "PCL laser printer, 75 dpi");
  // The raster resolutions the laser back-end sends (printers/kinds.h), the coarsest alone
  // when not fine; print-quality draft, normal and high pick the first, middle and last.
  data.num_resolution = 0;
  for (const Printerkind& k : printerkinds)
    if (k.backend == Backend::raster && (fine || &k == &laserkind)) {
      data.x_resolution[data.num_resolution] = data.y_resolution[data.num_resolution] = k.xdpi;
      ++data.num_resolution;
    }
  data.x_default = data.y_default = data.x_resolution[data.num_resolution / 2];
  data.format = laserformat;
  data.printfile_cb = Printraw;
  // The printer's compression, a setting on its web page's printing defaults and a job
  // attribute; older printers take only uncompressed rows.
  data.num_vendor = 1;
  data.vendor[0] = packingname;
  const char* names[std::size(packingnames)];
  for (size_t i = 0; i < std::size(packingnames); ++i) names[i] = packingnames[i].name;
  ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD), "pcl-compression-supported",
                static_cast<int>(std::size(packingnames)), nullptr, names);
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD), "pcl-compression-default",
               nullptr, packingnames[0].name);
}
