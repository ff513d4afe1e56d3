#include "app/system.h"

#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <iostream>

#include "app/dnssd.h"
#include "app/drivers.h"
#include "app/failjob.h"
#include "app/filedevice.h"
#include "app/gate.h"
#include "app/image.h"
#include "app/modify.h"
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

std::string Takeauth(const char* value, Auth& auth) {
  if (std::strcmp(value, "pam") == 0 || std::strcmp(value, "owner") == 0) {
    auth = std::strcmp(value, "pam") == 0 ? Auth::pam : Auth::owner;
    return "";
  }
  return std::string("auth takes pam or owner, not ") + value;
}

// A whole number from lo to hi for the setting name; what it counts names it in the error.
std::string Takenumber(const char* name, const char* value, long lo, long hi, const char* what,
                       int& out) {
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  if (!*value || *end || n < lo || n > hi)
    return std::string(name) + " " + value + " is not " + what + " from " + std::to_string(lo) +
           " to " + std::to_string(hi);
  out = static_cast<int>(n);
  return "";
}

// The control socket's path free for this server: none answers there (a stale socket file is
// removed), and it fits a socket address. An error text, empty when good.
std::string Freesocket(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path)
    return "the state directory's path is too long for its control socket " + path;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool answers = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  if (answers) return "a server runs already with the state directory of " + path;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
  return "";
}

// Whether another server holds the port on an address this one listens on (host null: every
// address). PAPPL listens on each address of the name it can bind and only logs the others, so
// a port another server holds on one of them (localhost's IPv4 one, say) left this one
// listening on the rest, and clients reached either server by chance. An error text, empty
// when the port is free; an address this machine lacks (no IPv6) is left to PAPPL, which
// skips it too.
std::string Portinuse(const char* host, int port) {
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  if (getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0) return "";
  std::string error;
  for (const addrinfo* a = found; a && error.empty(); a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // As PAPPL's listeners are made: an address reused, IPv6 apart from IPv4.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (a->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 && errno == EADDRINUSE) {
      char name[NI_MAXHOST] = "";
      getnameinfo(a->ai_addr, a->ai_addrlen, name, sizeof name, nullptr, 0, NI_NUMERICHOST);
      error = "port " + std::to_string(port) + " is in use on " + name +
              " (another server listens there)";
    }
    close(fd);
  }
  freeaddrinfo(found);
  return error;
}

// PAPPL 1.3 saves a job that was printing when the server stopped as processing, and loads
// it so: it never prints. The state is loaded from a copy in which such a job is pending, to
// print again from its start, when its document is still spooled, and aborted when not. The
// file to load: the state file itself when it holds no such job.
std::string Loadable(const std::string& statefile) {
  std::ifstream in(statefile);
  std::string text, line;
  bool changed = false;
  while (std::getline(in, line)) {
    for (const char* state : {" state=\"5\"", " state=\"6\""}) {
      const size_t at = line.rfind("Job ", 0) == 0 ? line.find(state) : std::string::npos;
      if (at == std::string::npos) continue;
      const size_t file = line.find(" filename=\"");
      const std::string name = file == std::string::npos
                                   ? ""
                                   : line.substr(file + 11, line.find('"', file + 11) - file - 11);
      struct stat st {};
      line.replace(at, std::strlen(state),
                   !name.empty() && stat(name.c_str(), &st) == 0 ? " state=\"3\"" : " state=\"8\"");
      changed = true;
    }
    text += line + "\n";
  }
  if (!changed) return statefile;
  const std::string copy = statefile + ".load";
  std::ofstream out(copy, std::ios::trunc);
  out << text;
  return out.good() ? copy : statefile;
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

// A job is reported ended only once a file: device's output is in place, when the filter has
// printed everything, or gone, when it has not or the job was canceled (filedevice.h).
bool Placed(pappl_job_t* job, pappl_device_t* device, bool printed) {
  if (!printed || papplJobIsCanceled(job)) {
    Dropfile(device);
    return printed;
  }
  const std::string why = Finishfile(device);
  return why.empty() || Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, why);
}

template <pappl_mime_filter_cb_t filter>
bool Finished(pappl_job_t* job, pappl_device_t* device, void* data) {
  return Placed(job, device, filter(job, device, data));
}

bool Finishedraw(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  return Placed(job, device, Printraw(job, options, device));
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
  // No Security page: it would let the admin group be changed (access.h).
  pappl_soptions_t options = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE |
                             PAPPL_SOPTIONS_WEB_LOG;
  if (!config.tls) options |= PAPPL_SOPTIONS_NO_TLS;
  const std::string spool = config.statedir + "/spool";
  const std::string log =
      config.logfile.empty() ? config.statedir + "/glyphprint-app.log" : config.logfile;
  if (!Makedirs(config)) return nullptr;
  // No auth service: the app decides who administers the server (access.h).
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

// The font sets of text jobs, and the filter that prints them when one loads.
void Addtext(App& app, const Appconfig& config) {
  const std::vector<std::string> installed = Installedfonts();
  const std::string dir = Fontdirectory(config.fonts, std::getenv("GLYPHPRINT_FONTS"), installed);
  std::string error = dir.empty() ? Noset(installed, "fonts=DIR") : "";
  app.texts = dir.empty() ? nullptr : Newtextsets(dir, error);
  if (!app.texts) {
    papplLog(app.system, PAPPL_LOGLEVEL_WARN, "No text jobs: %s", error.c_str());
    return;
  }
  for (size_t i = 0; i < std::size(printerkinds); ++i)
    if (!app.texts->why[i].empty())
      papplLog(app.system, PAPPL_LOGLEVEL_WARN, "No text at %d x %d dpi: %s", printerkinds[i].xdpi,
               printerkinds[i].ydpi, app.texts->why[i].c_str());
  papplSystemAddMIMEFilter(app.system, "text/plain", "image/pwg-raster", Finished<Printtextjob>,
                           app.texts);
  papplSystemSetMIMECallback(app.system, Typetext, nullptr);
}

}  // namespace

std::string Readconfig(const Settings& settings, Appconfig& config) {
  config.statedir = Defaultstate();
  for (const auto& [setting, text] : settings) {
    const char* name = setting.c_str();
    const char* value = text.c_str();
    std::string error;
    if (std::strcmp(name, "state-directory") == 0) config.statedir = value;
    else if (std::strcmp(name, "listen-hostname") == 0) config.listen = value;
    else if (std::strcmp(name, "server-port") == 0) error = Takenumber(name, value, 1, 65535, "a port", config.port);
    else if (std::strcmp(name, "dnssd") == 0) error = Takeswitch(name, value, config.dnssd);
    else if (std::strcmp(name, "tls") == 0) error = Takeswitch(name, value, config.tls);
    else if (std::strcmp(name, "log-file") == 0) config.logfile = value;
    else if (std::strcmp(name, "log-level") == 0) error = Takelevel(value, config.loglevel);
    else if (std::strcmp(name, "fonts") == 0) config.fonts = value;
    else if (std::strcmp(name, "file-directory") == 0) config.filedir = value;
    else if (std::strcmp(name, "auth") == 0) error = Takeauth(value, config.auth);
    else if (std::strcmp(name, "auth-service") == 0) config.authservice = value;
    else if (std::strcmp(name, "admin-group") == 0) config.admingroup = value;
    else if (std::strcmp(name, "client-timeout") == 0) error = Takenumber(name, value, 1, 3600, "a number of seconds", config.clienttimeout);
    else error = "the server takes no setting " + setting;
    if (!error.empty()) return error;
  }
  if (!config.filedir.empty() && config.filedir[0] != '/')
    return "file-directory " + config.filedir + " is not an absolute path";
  return "";
}

// PAPPL 1.3 gives a printer made with an id of 0 (every one a client makes) the next id, but
// reports 0 as its printer-id until the next start, so that Delete-Printer, which names a
// printer by its id, cannot be sent for it. Each printer is made with an id of its own here:
// the next after every id in use, PAPPL's next id, and those given before.
extern "C" pappl_printer_t* papplPrinterCreate(pappl_system_t* system, int id, const char* name,
                                               const char* driver, const char* deviceid,
                                               const char* uri) {
  using Createfn = pappl_printer_t* (*)(pappl_system_t*, int, const char*, const char*,
                                        const char*, const char*);
  static const auto real = reinterpret_cast<Createfn>(dlsym(RTLD_NEXT, "papplPrinterCreate"));
  static std::mutex lock;
  static int given = 0;
  const std::lock_guard<std::mutex> hold(lock);
  if (id == 0) {
    int next = std::max(given, papplSystemGetNextPrinterID(system));
    papplSystemIteratePrinters(
        system,
        [](pappl_printer_t* printer, void* data) {
          int& n = *static_cast<int*>(data);
          n = std::max(n, papplPrinterGetID(printer) + 1);
        },
        &next);
    id = std::max(next, 1);
  }
  given = std::max(given, id + 1);
  return real(system, id, name, driver, deviceid, uri);
}

App* Newapp(const Appconfig& config) {
  for (const std::string& error : {Opengate(), Openavahi(), Boundclients(config.clienttimeout)})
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
  const std::string control = Controlsocket(config.statedir);
  const char* host = config.listen == "*" ? nullptr : config.listen.c_str();
  std::string error = Freesocket(control);
  if (error.empty() && !papplSystemAddListeners(system, control.c_str()))
    error = "cannot listen on " + control;
  if (error.empty()) error = Portinuse(host, config.port);
  if (error.empty() && !papplSystemAddListeners(system, host))
    error = "cannot listen on " + config.listen + " port " + std::to_string(config.port);
  if (!error.empty()) {
    std::cerr << "glyphprint-app: " << error << "\n";
    papplSystemDelete(system);
    return nullptr;
  }
  auto* app = new App{system, config.statedir + "/glyphprint-app.state", control, config.dnssd};
  Describe(system);
  Addjobpage(system);
  Addmodify(system);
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
  const std::string load = Loadable(app->statefile);
  papplSystemLoadState(system, load.c_str());
  if (load != app->statefile) unlink(load.c_str());
  app->loading = false;
  // After the state, which may name another admin group.
  if (const std::string error =
          Setaccess(system, config.auth, config.authservice, config.admingroup);
      !error.empty()) {
    std::cerr << "glyphprint-app: " << error << "\n";
    Freeapp(app);
    return nullptr;
  }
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
  Freetextsets(app->texts);
  delete app;
}

std::string Controlsocket(const std::string& statedir) {
  return statedir + "/glyphprint-app.sock";
}
