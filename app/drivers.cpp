#include "app/drivers.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/raster.h"

pappl_pr_driver_t drivers[] = {
    {"laser", "PCL laser printer, 75 dpi", "CMD:PCL;", nullptr},
    {"laser-300", "PCL laser printer, 75, 150 and 300 dpi", "CMD:PCL;", nullptr},
    {"dots", "8-pin dot-matrix printer, 120 x 72 dpi", "CMD:ESC/P;", nullptr},
    {"dots24", "24-pin dot-matrix printer, 180 dpi", "CMD:ESC/P;", nullptr},
};
const int drivercount = sizeof drivers / sizeof drivers[0];

namespace {

constexpr int quarterinch = 635, halfinch = 1270;  // hundredths of a millimetre

// These printers have no panel or sound; the request goes to the log.
void Identify(pappl_printer_t* printer, pappl_identify_actions_t, const char* message) {
  papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "Identify-Printer: %s", message ? message : "");
}

// What IPP Everywhere clients look for and PAPPL leaves to the driver: no preferred
// attributes, no colour management, one-sided sheets.
void Everywhere(ipp_t*& attrs) {
  if (!attrs) attrs = ippNew();
  ippAddBoolean(attrs, IPP_TAG_PRINTER, "preferred-attributes-supported", 0);
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-default", nullptr,
               "auto");
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-supported",
               nullptr, "auto");
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "pwg-raster-document-sheet-back",
               nullptr, "normal");
}

void Media(pappl_pr_driver_data_t& data) {
  data.num_media = 2;
  data.media[0] = "na_letter_8.5x11in";
  data.media[1] = "iso_a4_210x297mm";
  data.left_right = quarterinch;
  data.bottom_top = halfinch;
  data.num_source = 1;
  data.source[0] = "main";
  data.num_type = 1;
  data.type[0] = "stationery";
  pappl_media_col_t& m = data.media_default;
  std::strcpy(m.size_name, "na_letter_8.5x11in");
  m.size_width = 21590;
  m.size_length = 27940;
  m.left_margin = m.right_margin = quarterinch;
  m.top_margin = m.bottom_margin = halfinch;
  std::strcpy(m.source, "main");
  std::strcpy(m.type, "stationery");
  data.media_ready[0] = m;
}

void Common(pappl_pr_driver_data_t& data) {
  data.kind = PAPPL_KIND_DOCUMENT;
  data.ppm = 4;
  data.color_supported = PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_MONOCHROME |
                         PAPPL_COLOR_MODE_BI_LEVEL;
  data.color_default = PAPPL_COLOR_MODE_MONOCHROME;
  data.content_default = PAPPL_CONTENT_AUTO;
  data.quality_default = IPP_QUALITY_NORMAL;
  data.scaling_default = PAPPL_SCALING_AUTO;
  data.raster_types = PAPPL_PWG_RASTER_TYPE_BLACK_1 | PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  data.force_raster_type = PAPPL_PWG_RASTER_TYPE_BLACK_1;
  data.sides_supported = data.sides_default = PAPPL_SIDES_ONE_SIDED;
  data.orient_default = IPP_ORIENT_PORTRAIT;
  data.identify_supported = data.identify_default = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
  data.identify_cb = Identify;
  data.has_supplies = true;
  Media(data);
}

// The value of an IEEE 1284 device ID's field of either name ("MDL" or "MODEL"), empty when
// it has none.
std::string Field(const char* id, const std::string& key, const std::string& longkey) {
  const std::string text = id ? id : "";
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(';', at), text.size());
    const std::string field = text.substr(at, end - at);
    const size_t colon = field.find(':');
    const std::string name = field.substr(0, colon);
    if (colon != std::string::npos && (name == key || name == longkey)) return field.substr(colon + 1);
    at = end + 1;
  }
  return "";
}

// The command sets a device ID names (its CMD: or COMMAND SET: field).
std::vector<std::string> Commandsets(const char* id) {
  std::vector<std::string> sets;
  std::stringstream list(Field(id, "CMD", "COMMAND SET"));
  for (std::string set; std::getline(list, set, ',');) sets.push_back(set);
  return sets;
}

}  // namespace

bool Setdriver(pappl_system_t*, const char* name, const char*, const char*,
               pappl_pr_driver_data_t* data, ipp_t** attrs, void*) {
  if (!name || !data || !attrs) return false;
  Common(*data);
  Rastercallbacks(*data);
  Everywhere(*attrs);
  if (std::strcmp(name, "laser") == 0 || std::strcmp(name, "laser-300") == 0) {
    Laserdriver(*data, *attrs, std::strcmp(name, "laser-300") == 0);
    return true;
  }
  if (std::strcmp(name, "dots") == 0 || std::strcmp(name, "dots24") == 0) {
    Dotsdriver(*data, std::strcmp(name, "dots24") == 0 ? dots24kind : dotskind);
    return true;
  }
  return false;
}

Sheet Largestsheet(const pappl_pr_driver_data_t& data) {
  Sheet s{data.media_default.size_width, data.media_default.size_length};
  for (int i = 0; i < data.num_media; ++i)
    if (const pwg_media_t* m = pwgMediaForPWG(data.media[i])) {
      s.width = std::max(s.width, m->width);
      s.length = std::max(s.length, m->length);
    }
  return s;
}

Resolution Jobdots(pappl_job_t* job, const pappl_pr_options_t& options,
                   const pappl_pr_driver_data_t& data, Resolution raster) {
  if (data.num_resolution == 1) return {data.x_resolution[0], data.y_resolution[0]};
  for (int i = 0; i < data.num_resolution; ++i)
    if (data.x_resolution[i] == raster.x && data.y_resolution[i] == raster.y &&
        !papplJobGetAttribute(job, "printer-resolution") &&
        !papplJobGetAttribute(job, "print-quality"))
      return raster;
  // The laser's resolutions are square.
  int best = data.x_resolution[0];
  const int dpi = options.printer_resolution[0];
  for (int i = 1; i < data.num_resolution; ++i)
    if (std::abs(data.x_resolution[i] - dpi) < std::abs(best - dpi)) best = data.x_resolution[i];
  return {best, best};
}

Backend Backendof(pappl_printer_t* printer) {
  const char* driver = papplPrinterGetDriverName(printer);
  if (driver && std::strcmp(driver, "dots") == 0) return Backend::columns;
  if (driver && std::strcmp(driver, "dots24") == 0) return Backend::columns24;
  return Backend::raster;
}

void Setsupplies(pappl_printer_t* printer) {
  const bool dots = Backendof(printer) != Backend::raster;
  // Neither kind of printer reports how much is left.
  pappl_supply_t supply{};
  supply.color = PAPPL_SUPPLY_COLOR_BLACK;
  std::snprintf(supply.description, sizeof supply.description, "%s",
                dots ? "Black ribbon" : "Black toner");
  supply.is_consumed = true;
  supply.level = -1;
  supply.type = dots ? PAPPL_SUPPLY_TYPE_INK_RIBBON : PAPPL_SUPPLY_TYPE_TONER_CARTRIDGE;
  papplPrinterSetSupplies(printer, 1, &supply);
}

// PCL in any level for the laser; the 9-pin ESC/P and IBM's PPDS sets for the dot printer;
// ESC/P or ESC/P 2 on an Epson LQ or DLQ model (their 24-pin printers) for the 24-pin one.
// Nothing else: an inkjet's ESC/P 2 is no dot printer.
const char* Matchdriver(const char*, const char*, const char* id, void*) {
  const std::vector<std::string> sets = Commandsets(id);
  for (const std::string& set : sets)
    if (set.rfind("PCL", 0) == 0) return "laser";
  const std::string model = Field(id, "MDL", "MODEL");
  if (model.rfind("LQ", 0) == 0 || model.rfind("DLQ", 0) == 0)
    for (const std::string& set : sets)
      if (set == "ESCPL2" || set == "ESC/P2" || set == "ESC/P" || set == "ESCP") return "dots24";
  for (const std::string& set : sets)
    if (set == "ESCP9" || set == "ESC/P" || set == "ESCP" || set == "PPDS") return "dots";
  return nullptr;
}
