#include "app/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/dnssd.h"
#include "app/drivers.h"
#include "app/failjob.h"
#include "app/filedevice.h"
#include "app/gate.h"
#include "app/image.h"
#include "app/jobpage.h"
#include "app/raster.h"
#include "app/raw.h"
#include "app/statedir.h"
#include "app/text.h"
#include "text/utf8.h"
#include "version.h"

namespace {

std::string Defaultstate() {
  if (getuid() == 0) return "/var/lib/glyphprint-app";
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
    return std::string(xdg) + "/glyphprint-app";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/state/glyphprint-app";
}

std::string Takelevel(const char* value, pappl_loglevel_t& level) {
  static const char* const names[] = {"debug", "info", "warn", "error", "fatal"};
  for (int i = 0; i < 5; ++i)
    if (std::strcmp(value, names[i]) == 0) {
      level = static_cast<pappl_loglevel_t>(PAPPL_LOGLEVEL_DEBUG + i);
      return "";
    }
  return std::string("log-level ") + value + " is none of debug, info, warn, error, fatal";
}

std::string Takeswitch(const char* name, const char* value, bool& to) {
  if (std::strcmp(value, "on") == 0 || std::strcmp(value, "off") == 0) {
    to = std::strcmp(value, "on") == 0;
    return "";
  }
  return std::string(name) + " takes on or off, not " + value;
}

std::string Takeport(const char* value, int& port) {
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  if (!*value || *end || n < 1 || n > 65535)
    return std::string("server-port ") + value + " is not a port from 1 to 65535";
  port = static_cast<int>(n);
  return "";
}

// The state directory and those the server keeps in it (statedir.h).
bool Makedirs(const Appconfig& config) {
  for (const std::string& dir : {config.statedir, config.statedir + "/spool"})
    if (const std::string error = Privatedir(dir); !error.empty()) {
      std::cerr << "glyphprint-app: " << error << "\n";
      return false;
    }
  return true;
}

bool Save(pappl_system_t* system, void* data) {
  return papplSystemSaveState(system, static_cast<App*>(data)->statefile.c_str());
}

// PAPPL 1.3 announces a printer made while the server runs (Create-Printer, the web
// interface) only from its next start: setting its DNS-SD name again announces it now.
void Created(pappl_printer_t* printer, void* data) {
  Setsupplies(printer);
  char name[256] = "";
  if (!static_cast<App*>(data)->dnssd) papplPrinterSetDNSSDName(printer, nullptr);
  else if (papplPrinterGetDNSSDName(printer, name, sizeof name)) papplPrinterSetDNSSDName(printer, name);
}

void Quiet(pappl_printer_t* printer, void*) { papplPrinterSetDNSSDName(printer, nullptr); }

// A job is reported completed only once its output is in place: a file: device's file is put
// there when the filter has printed everything (filedevice.h), and not for a job canceled.
bool Placed(pappl_job_t* job, pappl_device_t* device) {
  if (papplJobIsCanceled(job)) return true;
  const std::string why = Finishfile(device);
  return why.empty() || Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, why);
}

template <pappl_mime_filter_cb_t filter>
bool Finished(pappl_job_t* job, pappl_device_t* device, void* data) {
  return filter(job, device, data) && Placed(job, device);
}

bool Finishedraw(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  return Printraw(job, options, device) && Placed(job, device);
}

// A printer a client makes (Create-Printer, the web interface) may have a file: device only
// inside the file directory. Those of the saved state are made as they were, so that none is
// lost; their jobs are refused when they open the device.
bool Makeprinter(pappl_system_t* system, const char* driver, const char* uri, const char* id,
                 pappl_pr_driver_data_t* data, ipp_t** attrs, void* context) {
  if (!static_cast<App*>(context)->loading)
    if (const std::string why = Allowedfile(uri); !why.empty()) {
      papplLog(system, PAPPL_LOGLEVEL_ERROR, "Printer refused: %s", why.c_str());
      errno = EACCES;
      return false;
    }
  if (!Setdriver(system, driver, uri, id, data, attrs, context)) return false;
  if (data->printfile_cb == Printraw) data->printfile_cb = Finishedraw;
  return true;
}

// A document sent without its format (glyphprint-app submit gives a .txt file none) is text
// when its first bytes are UTF-8 with no controls but tab, line ends and form feed; PAPPL's own
// typing knows pictures and rasters only. A character cut off at the header's end still counts.
const char* Typetext(const unsigned char* header, size_t size, void*) {
  const std::string_view text(reinterpret_cast<const char*>(header), size);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = Decodeutf8(text, pos);
    if (c == badchar) return text.size() - at < 4 ? "text/plain" : nullptr;
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) return nullptr;
  }
  return size > 0 ? "text/plain" : nullptr;
}

pappl_system_t* Create(const Appconfig& config) {
  pappl_soptions_t options = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE |
                             PAPPL_SOPTIONS_WEB_LOG | PAPPL_SOPTIONS_WEB_SECURITY;
  if (!config.tls) options |= PAPPL_SOPTIONS_NO_TLS;
  const std::string spool = config.statedir + "/spool";
  const std::string log =
      config.logfile.empty() ? config.statedir + "/glyphprint-app.log" : config.logfile;
  if (!Makedirs(config)) return nullptr;
  return papplSystemCreate(options, "glyphprint", config.port, dnssdsubtypes, spool.c_str(),
                           log.c_str(), config.loglevel, nullptr, false);
}

void Describe(pappl_system_t* system) {
  pappl_version_t version{};
  std::snprintf(version.name, sizeof version.name, "glyphprint-app");
  std::snprintf(version.sversion, sizeof version.sversion, "%s", glyphprint_version);
  papplSystemSetVersions(system, 1, &version);
  const std::string footer = std::string("glyphprint printer application ") + glyphprint_version;
  papplSystemSetFooterHTML(system, footer.c_str());
  // PAPPL decodes a whole JPEG or PNG before it scales it: this bounds a job's memory.
  papplSystemSetMaxImageSize(system, 64 << 20, 8192, 8192);
}

// The font set of text jobs, and the filter that prints them when it loads.
void Addtext(App& app, const Appconfig& config) {
  const std::vector<std::string> installed = Installedfonts();
  const std::string dir = Fontdirectory(config.fonts, std::getenv("GLYPHPRINT_FONTS"), installed);
  std::string error = dir.empty() ? Noset(installed, "fonts=DIR") : "";
  app.texts = dir.empty() ? nullptr : Newtextset(dir, error);
  if (!app.texts) {
    papplLog(app.system, PAPPL_LOGLEVEL_WARN, "No text jobs: %s", error.c_str());
    return;
  }
  papplSystemAddMIMEFilter(app.system, "text/plain", "image/pwg-raster", Finished<Printtextjob>,
                           app.texts);
  papplSystemSetMIMECallback(app.system, Typetext, nullptr);
}

}  // namespace

std::string Readconfig(int count, cups_option_t* options, Appconfig& config) {
  config.statedir = Defaultstate();
  for (int i = 0; i < count; ++i) {
    const char* name = options[i].name;
    const char* value = options[i].value;
    std::string error;
    if (std::strcmp(name, "state-directory") == 0) config.statedir = value;
    else if (std::strcmp(name, "listen-hostname") == 0) config.listen = value;
    else if (std::strcmp(name, "server-port") == 0) error = Takeport(value, config.port);
    else if (std::strcmp(name, "dnssd") == 0) error = Takeswitch(name, value, config.dnssd);
    else if (std::strcmp(name, "tls") == 0) error = Takeswitch(name, value, config.tls);
    else if (std::strcmp(name, "log-file") == 0) config.logfile = value;
    else if (std::strcmp(name, "log-level") == 0) error = Takelevel(value, config.loglevel);
    else if (std::strcmp(name, "fonts") == 0) config.fonts = value;
    else if (std::strcmp(name, "file-directory") == 0) config.filedir = value;
    if (!error.empty()) return error;
  }
  if (!config.filedir.empty() && config.filedir[0] != '/')
    return "file-directory " + config.filedir + " is not an absolute path";
  return "";
}

App* Newapp(const Appconfig& config) {
  for (const std::string& error : {Opengate(), Openavahi()})
    if (!error.empty()) {
      std::cerr << "glyphprint-app: " << error << "\n";
      return nullptr;
    }
  // A printer that goes away mid-job must show as a failed write, not end the server.
  std::signal(SIGPIPE, SIG_IGN);
  pappl_system_t* system = Create(config);
  if (!system) return nullptr;
  // The default file directory is the server's own; one the administrator names is theirs.
  std::string files = config.filedir;
  if (files.empty()) {
    files = config.statedir + "/files";
    if (const std::string error = Privatedir(files); !error.empty()) {
      std::cerr << "glyphprint-app: " << error << "\n";
      papplSystemDelete(system);
      return nullptr;
    }
  }
  Registerfiles(system, files);
  const char* host = config.listen == "*" ? nullptr : config.listen.c_str();
  if (!papplSystemAddListeners(system, host)) {
    std::cerr << "glyphprint-app: cannot listen on " << config.listen << " port " << config.port
              << "\n";
    papplSystemDelete(system);
    return nullptr;
  }
  auto* app = new App{system, config.statedir + "/glyphprint-app.state", config.dnssd};
  Describe(system);
  Addjobpage(system);
  Addtext(*app, config);
  // Pictures and rasters read here, for both printers' formats (image.h, raster.h).
  for (const char* language : {laserformat, dotsformat}) {
    for (const char* format : {"image/jpeg", "image/png"})
      papplSystemAddMIMEFilter(system, format, language, Finished<Printimage>, nullptr);
    for (const char* format : {"image/pwg-raster", "image/urf"})
      papplSystemAddMIMEFilter(system, format, language, Finished<Printrasterjob>, nullptr);
  }
  papplSystemSetPrinterDrivers(system, drivercount, drivers, Matchdriver, Created, Makeprinter,
                               app);
  app->loading = true;
  papplSystemLoadState(system, app->statefile.c_str());
  app->loading = false;
  papplSystemSetSaveCallback(system, Save, app);
  if (!config.dnssd) {
    papplSystemSetDNSSDName(system, nullptr);
    papplSystemIteratePrinters(system, Quiet, nullptr);
  }
  return app;
}

void Freeapp(App* app) {
  if (!app) return;
  papplSystemDelete(app->system);
  Dropapp(app);
}

void Dropapp(App* app) {
  if (!app) return;
  Freetextset(app->texts);
  delete app;
}

pappl_system_t* Mainsystem(int count, cups_option_t* options, void* data) {
  Appconfig config;
  const std::string error = Readconfig(count, options, config);
  if (!error.empty()) {
    std::cerr << "glyphprint-app: " << error << "\n";
    return nullptr;
  }
  App* app = Newapp(config);
  *static_cast<App**>(data) = app;
  return app ? app->system : nullptr;
}
