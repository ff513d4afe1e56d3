#include "app/control.h"

#include <pappl/pappl.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "app/drivers.h"
#include "app/jobpage.h"
#include "app/modify.h"
#include "app/system.h"

namespace {

constexpr int timeout = 30000;  // ms, for connecting

bool Fail(const std::string& why) {
  std::fprintf(stderr, "glyphprint-app: %s\n", why.c_str());
  return false;
}

// The password of -u's URI, once: a second ask means the server refused it.
std::string password;
const char* Givepassword(const char*, http_t*, const char*, const char*, void*) {
  static bool given = false;
  if (given || password.empty()) return nullptr;
  given = true;
  return password.c_str();
}

// How each option -o takes is sent: its IPP type, and whether it is an operation attribute.
struct Optiontype {
  const char* name;
  ipp_tag_t tag;  // IPP_TAG_ENUM, INTEGER, KEYWORD, RESOLUTION, RANGE, TEXT, URI, MIMETYPE
  bool job;       // a job option (submit), taken as NAME-default by add and modify
};
const Optiontype optiontypes[] = {
    {"copies", IPP_TAG_INTEGER, true},
    {"media", IPP_TAG_KEYWORD, true},
    {"orientation-requested", IPP_TAG_ENUM, true},
    {"page-ranges", IPP_TAG_RANGE, true},
    {"print-color-mode", IPP_TAG_KEYWORD, true},
    {"print-content-optimize", IPP_TAG_KEYWORD, true},
    {"print-quality", IPP_TAG_ENUM, true},
    {"print-scaling", IPP_TAG_KEYWORD, true},
    {"printer-resolution", IPP_TAG_RESOLUTION, true},
    {"sides", IPP_TAG_KEYWORD, true},
    {"job-hold-until", IPP_TAG_KEYWORD, true},
    {"job-priority", IPP_TAG_INTEGER, true},
    {"document-format", IPP_TAG_MIMETYPE, true},
    {"printer-location", IPP_TAG_TEXT, false},
    {"printer-geo-location", IPP_TAG_URI, false},
    {"printer-organization", IPP_TAG_TEXT, false},
    {"printer-organizational-unit", IPP_TAG_TEXT, false},
};

// The type of an option for the sub-command (NAME-default for printer settings); null for
// none it takes.
const Optiontype* Typeof(const std::string& name, bool printer) {
  const std::string suffix = "-default";
  const bool isdefault = name.size() > suffix.size() &&
                         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  const std::string base = isdefault ? name.substr(0, name.size() - suffix.size()) : name;
  for (const Optiontype& t : optiontypes)
    if (base == t.name && (printer ? (t.job ? isdefault && base != "document-format" &&
                                                  base != "page-ranges" && base != "job-hold-until"
                                            : !isdefault)
                                   : t.job && !isdefault))
      return &t;
  return nullptr;
}

// Adds the option to the request in its group. An error text, empty when good.
std::string Addoption(ipp_t* request, ipp_tag_t group, const std::string& name,
                      const std::string& value, const Optiontype& t) {
  const char* v = value.c_str();
  char* end = nullptr;
  switch (t.tag) {
    case IPP_TAG_INTEGER: {
      const long n = std::strtol(v, &end, 10);
      if (!*v || *end || n < 1 || n > 9999) break;
      ippAddInteger(request, group, IPP_TAG_INTEGER, name.c_str(), static_cast<int>(n));
      return "";
    }
    case IPP_TAG_ENUM: {
      const std::string base = name.substr(0, name.find("-default"));
      int n = ippEnumValue(base.c_str(), v);
      if (n <= 0) {
        n = static_cast<int>(std::strtol(v, &end, 10));
        if (!*v || *end || n <= 0) break;
      }
      ippAddInteger(request, group, IPP_TAG_ENUM, name.c_str(), n);
      return "";
    }
    case IPP_TAG_RANGE: {
      int first = 0, last = 0;
      char extra = 0;
      if (std::sscanf(v, "%d-%d%c", &first, &last, &extra) == 2 && first >= 1 && last >= first) {
        ippAddRange(request, group, name.c_str(), first, last);
        return "";
      }
      break;
    }
    case IPP_TAG_RESOLUTION: {
      int x = 0, y = 0;
      char extra = 0;
      if (std::sscanf(v, "%dx%ddpi%c", &x, &y, &extra) != 2) {
        if (std::sscanf(v, "%ddpi%c", &x, &extra) != 1) break;
        y = x;
      }
      if (x < 1 || y < 1) break;
      ippAddResolution(request, group, name.c_str(), IPP_RES_PER_INCH, x, y);
      return "";
    }
    default:
      if (!*v) break;
      ippAddString(request, group, t.tag, name.c_str(), nullptr, v);
      return "";
  }
  return "-o " + name + "=" + value + " is no value it takes";
}

// Adds the command's options of the kind; false, with the reason on standard error, for one
// it does not take.
bool Addoptions(ipp_t* request, const Command& c, bool printer) {
  for (const auto& [name, value] : c.options) {
    if (name == "state-directory") continue;
    const Optiontype* t = Typeof(name, printer);
    if (!t) return Fail("the " + c.name + " sub-command takes no option -o " + name);
    const ipp_tag_t group = printer ? IPP_TAG_PRINTER
                            : name == "document-format" ? IPP_TAG_OPERATION
                                                        : IPP_TAG_JOB;
    if (const std::string why = Addoption(request, group, name, value, *t); !why.empty())
      return Fail(why);
  }
  return true;
}

bool Anyoptions(const Command& c) {
  for (const auto& option : c.options)
    if (option.first != "state-directory") return true;
  return false;
}

ipp_t* Request(ipp_op_t op, const char* uritag, const std::string& uri) {
  ipp_t* request = ippNewRequest(op);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uritag, nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

// The path of a URI, for the HTTP request.
std::string Pathof(const std::string& uri) {
  char scheme[32], user[256], host[256], resource[1024] = "/";
  int port = 0;
  httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user,
                  host, sizeof host, &port, resource, sizeof resource);
  return resource;
}

// The response to a request sent with its document, or null with the reason on standard
// error.
ipp_t* Answer(ipp_t* response, const std::string& what) {
  if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING) return response;
  Fail(what + cupsLastErrorString());
  ippDelete(response);
  return nullptr;
}


// Sends the request and drops the response; false when it failed.
bool Do(Connection& c, ipp_t* request, const std::string& uri) {
  ipp_t* response = Sendrequest(c, request, uri);
  ippDelete(response);
  return response != nullptr;
}

std::string Text(ipp_t* response, const char* name) {
  const char* s = ippGetString(ippFindAttribute(response, name, IPP_TAG_ZERO), 0, nullptr);
  return s ? s : "";
}

int Integer(ipp_t* response, const char* name) {
  return ippGetInteger(ippFindAttribute(response, name, IPP_TAG_ZERO), 0);
}

// The printer's id, 0 when it cannot be had.
int Printerid(Connection& c) {
  ipp_t* request = Request(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", c.printer);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-id");
  ipp_t* response = Sendrequest(c, request, c.printer);
  const int id = response ? Integer(response, "printer-id") : 0;
  ippDelete(response);
  return id;
}

// Every attribute of the groups of the kind, group by group (one printer's, one job's).
template <typename Each>
void Groups(ipp_t* response, ipp_tag_t kind, Each each) {
  std::map<std::string, ipp_attribute_t*> group;
  for (ipp_attribute_t* a = ippFirstAttribute(response);; a = ippNextAttribute(response)) {
    if (!a || ippGetGroupTag(a) != kind || !ippGetName(a)) {
      if (!group.empty()) each(group);
      group.clear();
      if (!a) break;
      continue;
    }
    group[ippGetName(a)] = a;
  }
}

std::string Valueof(const std::map<std::string, ipp_attribute_t*>& group, const char* name) {
  const auto at = group.find(name);
  if (at == group.end()) return "";
  char value[1024];
  ippAttributeString(at->second, value, sizeof value);
  return value;
}

bool Needprinter(const Command& c, const char* why) {
  if (!c.printer.empty()) return true;
  return Fail("the " + c.name + " sub-command needs " + why);
}

// Whether the option is a printer's description, which Modify-Printer sets (modify.h).
bool Describing(const std::string& name) {
  return name == "printer-location" || name == "printer-geo-location" ||
         name == "printer-organization" || name == "printer-organizational-unit";
}

// Sends the printer settings of -o: the job defaults with Set-Printer-Attributes, the
// description, and any new device (-v) or driver (-m), with Modify-Printer.
bool Setprinter(const Command& c, Connection& s, bool remake) {
  Command defaults = c, description = c;
  defaults.options.clear();
  description.options.clear();
  for (const auto& option : c.options)
    (Describing(option.first) ? description : defaults).options.push_back(option);
  if (remake || Anyoptions(description)) {
    const int id = Printerid(s);
    if (!id) return false;
    ipp_t* request = Request(modifyop, "system-uri", s.system);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "printer-id", id);
    if (remake && !c.device.empty())
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "smi55357-device-uri", nullptr,
                   c.device.c_str());
    if (remake && !c.driver.empty())
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "smi55357-driver", nullptr,
                   c.driver.c_str());
    if (!Addoptions(request, description, true)) return ippDelete(request), false;
    if (!Do(s, request, s.system)) return false;
  }
  if (!Anyoptions(defaults)) return true;
  ipp_t* request = Request(IPP_OP_SET_PRINTER_ATTRIBUTES, "printer-uri", s.printer);
  if (!Addoptions(request, defaults, true)) return ippDelete(request), false;
  return Do(s, request, s.printer);
}

int Add(const Command& c, Connection& s) {
  if (c.printer.empty() || c.driver.empty() || c.device.empty())
    return Fail("the add sub-command needs -d NAME, -m DRIVER and -v DEVICE-URI"), 1;
  // The settings are checked before the printer is made.
  ipp_t* settings = ippNewRequest(IPP_OP_SET_PRINTER_ATTRIBUTES);
  const bool good = Addoptions(settings, c, true);
  ippDelete(settings);
  if (!good) return 1;
  ipp_t* request = Request(IPP_OP_CREATE_PRINTER, "system-uri", s.system);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "printer-service-type", nullptr,
               "print");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "smi55357-driver", nullptr,
               c.driver.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "smi55357-device-uri", nullptr,
               c.device.c_str());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr,
               c.printer.c_str());
  return Do(s, request, s.system) && Setprinter(c, s, false) ? 0 : 1;
}

// The names and device URIs of the server's printers.
std::map<std::string, std::string> Printers(Connection& s, bool& ok) {
  std::map<std::string, std::string> printers;
  ipp_t* request = Request(IPP_OP_GET_PRINTERS, "system-uri", s.system);
  static const char* const wanted[] = {"printer-name", "smi55357-device-uri"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                wanted);
  ipp_t* response = Sendrequest(s, request, s.system);
  ok = response != nullptr;
  Groups(response, IPP_TAG_PRINTER, [&](const std::map<std::string, ipp_attribute_t*>& g) {
    printers[Valueof(g, "printer-name")] = Valueof(g, "smi55357-device-uri");
  });
  ippDelete(response);
  return printers;
}

struct Device {
  std::string info, uri, id;
};

std::vector<Device> Devices() {
  std::vector<Device> found;
  papplDeviceList(
      PAPPL_DEVTYPE_ALL,
      [](const char* info, const char* uri, const char* id, void* data) {
        static_cast<std::vector<Device>*>(data)->push_back({info ? info : "", uri ? uri : "",
                                                            id ? id : ""});
        return false;
      },
      &found, [](const char* message, void*) { std::fprintf(stderr, "%s\n", message); }, nullptr);
  return found;
}

int Autoadd(const Command&, Connection& s) {
  bool ok = false;
  const std::map<std::string, std::string> printers = Printers(s, ok);
  if (!ok) return 1;
  int failed = 0;
  for (const Device& d : Devices()) {
    bool known = false;
    for (const auto& [name, uri] : printers) known = known || uri == d.uri;
    const char* driver = Matchdriver(d.info.c_str(), d.uri.c_str(), d.id.c_str(), nullptr);
    if (known || !driver) continue;
    // The printer's name: the device's description, every byte that is no letter or digit a '_'.
    std::string name;
    for (const char ch : d.info.substr(0, 60))
      name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    Command add;
    add.name = "add";
    add.printer = name.empty() ? "printer" : name;
    add.driver = driver;
    add.device = d.uri;
    if (Add(add, s) == 0) std::printf("%s %s %s\n", add.printer.c_str(), driver, d.uri.c_str());
    else ++failed;
  }
  return failed ? 1 : 0;
}

int Cancel(const Command& c, Connection& s) {
  if (!c.job && !c.all) return Fail("the cancel sub-command needs -j ID or -a"), 1;
  ipp_t* request = Request(c.all ? IPP_OP_CANCEL_JOBS : IPP_OP_CANCEL_JOB, "printer-uri", s.printer);
  if (!c.all) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", c.job);
  return Do(s, request, s.printer) ? 0 : 1;
}

int Default(const Command& c, Connection& s) {
  if (c.printer.empty()) {
    ipp_t* response = Sendrequest(s, Request(IPP_OP_CUPS_GET_DEFAULT, "system-uri", s.system), s.system);
    if (!response && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) return 1;
    const std::string name = Text(response, "printer-name");
    ippDelete(response);
    std::printf("%s\n", name.empty() ? "(none)" : name.c_str());
    return 0;
  }
  const int id = Printerid(s);
  if (!id) return 1;
  ipp_t* request = Request(IPP_OP_SET_SYSTEM_ATTRIBUTES, "system-uri", s.system);
  ippAddInteger(request, IPP_TAG_SYSTEM, IPP_TAG_INTEGER, "system-default-printer-id", id);
  return Do(s, request, s.system) ? 0 : 1;
}

int Delete(const Command& c, Connection& s) {
  if (!Needprinter(c, "-d NAME")) return 1;
  const int id = Printerid(s);
  if (!id) return 1;
  ipp_t* request = Request(IPP_OP_DELETE_PRINTER, "system-uri", s.system);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "printer-id", id);
  return Do(s, request, s.system) ? 0 : 1;
}

int Jobs(const Command&, Connection& s) {
  ipp_t* request = Request(IPP_OP_GET_JOBS, "printer-uri", s.printer);
  static const char* const wanted[] = {"job-id", "job-state", "job-name", "job-originating-user-name"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr,
                wanted);
  ipp_t* response = Sendrequest(s, request, s.printer);
  if (!response) return 1;
  Groups(response, IPP_TAG_JOB, [](const std::map<std::string, ipp_attribute_t*>& g) {
    std::printf("%s %s %s %s\n", Valueof(g, "job-id").c_str(), Valueof(g, "job-state").c_str(),
                Valueof(g, "job-name").c_str(), Valueof(g, "job-originating-user-name").c_str());
  });
  ippDelete(response);
  return 0;
}

int Modify(const Command& c, Connection& s) {
  if (!Needprinter(c, "-d NAME")) return 1;
  const bool remake = !c.device.empty() || !c.driver.empty();
  if (!remake && !Anyoptions(c)) return Fail("the modify sub-command needs -o, -v or -m"), 1;
  // The settings are checked before the printer is changed.
  ipp_t* settings = ippNewRequest(IPP_OP_SET_PRINTER_ATTRIBUTES);
  const bool good = Addoptions(settings, c, true);
  ippDelete(settings);
  return good && Setprinter(c, s, remake) ? 0 : 1;
}

int Options(const Command&, Connection& s) {
  ipp_t* response = Sendrequest(s, Request(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", s.printer),
                         s.printer);
  if (!response) return 1;
  ipp_attribute_t* names = ippFindAttribute(response, "job-creation-attributes-supported",
                                            IPP_TAG_KEYWORD);
  for (int i = 0; i < ippGetCount(names); ++i) {
    const std::string name = ippGetString(names, i, nullptr);
    char def[1024] = "", supported[2048] = "";
    if (ipp_attribute_t* a = ippFindAttribute(response, (name + "-default").c_str(), IPP_TAG_ZERO))
      ippAttributeString(a, def, sizeof def);
    if (ipp_attribute_t* a = ippFindAttribute(response, (name + "-supported").c_str(), IPP_TAG_ZERO))
      ippAttributeString(a, supported, sizeof supported);
    std::printf("%s (default %s): %s\n", name.c_str(), *def ? def : "none", supported);
  }
  ippDelete(response);
  return 0;
}

int Listprinters(const Command&, Connection& s) {
  bool ok = false;
  for (const auto& [name, uri] : Printers(s, ok)) std::printf("%s\n", name.c_str());
  return ok ? 0 : 1;
}

int Shutdown(const Command&, Connection& s) {
  return Do(s, Request(IPP_OP_SHUTDOWN_ALL_PRINTERS, "system-uri", s.system), s.system) ? 0 : 1;
}

int Status(const Command& c, Connection& s) {
  const std::string kind = c.job ? "job" : s.printer.empty() ? "system" : "printer";
  const std::string& uri = kind == "system" ? s.system : s.printer;
  ipp_t* request = Request(kind == "job"       ? IPP_OP_GET_JOB_ATTRIBUTES
                           : kind == "printer" ? IPP_OP_GET_PRINTER_ATTRIBUTES
                                               : IPP_OP_GET_SYSTEM_ATTRIBUTES,
                           kind == "system" ? "system-uri" : "printer-uri", uri);
  if (c.job) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", c.job);
  ipp_t* response = Sendrequest(s, request, uri);
  if (!response) return 1;
  char state[64] = "", reasons[1024] = "";
  ippAttributeString(ippFindAttribute(response, (kind + "-state").c_str(), IPP_TAG_ZERO), state,
                     sizeof state);
  ippAttributeString(ippFindAttribute(response, (kind + "-state-reasons").c_str(), IPP_TAG_ZERO),
                     reasons, sizeof reasons);
  const std::string message = Text(response, (kind + "-state-message").c_str());
  std::printf("%s (%s)%s%s\n", state, reasons, message.empty() ? "" : ": ", message.c_str());
  ippDelete(response);
  return 0;
}

// The format of a file, by its name; the server works out one sent as octet-stream.
const char* Formatof(const std::string& file) {
  static const std::pair<const char*, const char*> formats[] = {
      {".txt", "text/plain"},          {".text", "text/plain"},
      {".pwg", "image/pwg-raster"},    {".urf", "image/urf"},
      {".jpg", "image/jpeg"},          {".jpeg", "image/jpeg"},
      {".png", "image/png"},           {".pcl", "application/vnd.hp-pcl"},
  };
  for (const auto& [ending, format] : formats) {
    const size_t n = std::strlen(ending);
    if (file.size() > n && strcasecmp(file.c_str() + file.size() - n, ending) == 0) return format;
  }
  return "application/octet-stream";
}

int Submit(const Command& c, Connection& s) {
  if (c.files.empty()) return Fail("nothing to print: name the files"), 1;
  const std::string printer = s.printer.substr(s.printer.rfind('/') + 1);
  int failed = 0;
  for (const std::string& file : c.files) {
    ipp_t* request = Request(IPP_OP_PRINT_JOB, "printer-uri", s.printer);
    const std::string name = file.substr(file.rfind('/') + 1);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
    if (!Optionvalue(c, "document-format"))
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                   Formatof(file));
    if (c.copies > 0) ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", c.copies);
    if (!Addoptions(request, c, false)) {
      ippDelete(request);
      return 1;
    }
    ipp_t* response = Answer(
        cupsDoFileRequest(s.http, request, Pathof(s.printer).c_str(), file.c_str()), file + ": ");
    if (response) std::printf("%s-%d\n", printer.c_str(), Integer(response, "job-id"));
    else ++failed;
    ippDelete(response);
  }
  return failed ? 1 : 0;
}

// The sub-commands that need a server, and whether they need a printer.
struct Subcommand {
  const char* name;
  bool printer;
  int (*run)(const Command&, Connection&);
};
const Subcommand subcommands[] = {
    {"add", false, Add},           {"autoadd", false, Autoadd}, {"cancel", true, Cancel},
    {"default", false, Default},   {"delete", true, Delete},    {"jobs", true, Jobs},
    {"modify", true, Modify},      {"options", true, Options},  {"printers", false, Listprinters},
    {"shutdown", false, Shutdown}, {"status", false, Status},   {"submit", true, Submit},
};

// The printer an ipp: or ipps: URI names (ipp://HOST/ipp/print/NAME), its %-escapes undone;
// empty for any other URI.
std::string Printernamed(const std::string& uri) {
  char scheme[32], user[256], host[256], path[1024];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user,
                      host, sizeof host, &port, path, sizeof path) < HTTP_URI_STATUS_OK ||
      (std::strcmp(scheme, "ipp") != 0 && std::strcmp(scheme, "ipps") != 0))
    return "";
  const std::string prefix = "/ipp/print/", resource = path;
  if (resource.rfind(prefix, 0) != 0) return "";
  const std::string name = resource.substr(prefix.size());
  return name.substr(0, name.find('/'));
}

// -o state-directory, else the default.
std::string Statedirectory(const Command& c) {
  if (const char* dir = Optionvalue(c, "state-directory")) return dir;
  Appconfig config;
  Readconfig({}, config);
  return config.statedir;
}

}  // namespace

std::string Parsecommand(int argc, char** argv, Command& c) {
  static const char* const names[] = {"add",     "autoadd", "cancel", "default", "delete",
                                      "devices", "drivers", "job",    "jobs",    "modify",
                                      "options", "printers", "server", "shutdown", "status",
                                      "submit"};
  int i = 1;
  c.name = "submit";
  if (i < argc && argv[i][0] != '-') {
    for (const char* name : names)
      if (std::strcmp(argv[i], name) == 0) {
        c.name = argv[i++];
        break;
      }
  }
  for (; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help") {
      c.help = true;
      continue;
    }
    if (word == "--version") {
      c.version = true;
      continue;
    }
    if (word.size() < 2 || word[0] != '-') {
      c.files.push_back(word);
      continue;
    }
    const char letter = word[1];
    if (letter == 'a' && word.size() == 2) {
      c.all = true;
      continue;
    }
    if (!std::strchr("djmnouv", letter)) return "unknown option " + word;
    std::string value = word.substr(2);
    if (value.empty()) {
      if (++i >= argc) return "option -" + std::string(1, letter) + " needs a value";
      value = argv[i];
    }
    char* end = nullptr;
    switch (letter) {
      case 'd': c.printer = value; break;
      case 'm': c.driver = value; break;
      case 'u': c.uri = value; break;
      case 'v': c.device = value; break;
      case 'j':
        c.job = static_cast<int>(std::strtol(value.c_str(), &end, 10));
        if (*end || c.job < 1) return "-j " + value + " is no job ID";
        break;
      case 'n':
        c.copies = static_cast<int>(std::strtol(value.c_str(), &end, 10));
        if (*end || c.copies < 1 || c.copies > 9999) return "-n " + value + " is no number of copies";
        break;
      case 'o': {
        const size_t equals = value.find('=');
        if (equals == std::string::npos || equals == 0) return "-o " + value + " is not NAME=VALUE";
        c.options.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        break;
      }
    }
  }
  // A printer's URI names the printer as -d does, for every sub-command (add names the new
  // printer so); one that names another printer than -d is refused rather than guessed at.
  const std::string named = Printernamed(c.uri);
  if (!named.empty() && !c.printer.empty() && named != c.printer)
    return "-d " + c.printer + " and -u " + c.uri + " name two printers";
  if (!named.empty()) c.printer = named;
  return "";
}

const char* Optionvalue(const Command& c, const std::string& name) {
  const char* value = nullptr;
  for (const auto& option : c.options)
    if (option.first == name) value = option.second.c_str();
  return value;
}

bool Connectserver(const Command& c, bool printer, Connection& s) {
  std::string host;
  int port = 0;
  http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  std::string base;  // scheme://host:port of the URIs in requests
  if (!c.uri.empty()) {
    char scheme[32], user[256], hostname[256], path[1024];
    if (httpSeparateURI(HTTP_URI_CODING_ALL, c.uri.c_str(), scheme, sizeof scheme, user,
                        sizeof user, hostname, sizeof hostname, &port, path, sizeof path) <
            HTTP_URI_STATUS_OK ||
        (std::strcmp(scheme, "ipp") != 0 && std::strcmp(scheme, "ipps") != 0))
      return Fail(c.uri + " is no ipp: or ipps: URI");
    if (std::strcmp(scheme, "ipps") == 0) encryption = HTTP_ENCRYPTION_ALWAYS;
    if (const char* colon = std::strchr(user, ':')) {
      password = colon + 1;
      cupsSetUser(std::string(user, static_cast<size_t>(colon - user)).c_str());
      cupsSetPasswordCB2(Givepassword, nullptr);
    } else if (*user) {
      cupsSetUser(user);
    }
    host = hostname;
    base = std::string(scheme) + "://" + hostname + ":" + std::to_string(port);
  } else {
    const std::string state = Statedirectory(c);
    host = Controlsocket(state);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0 && errno == EACCES)
      return Fail("cannot reach the control socket in " + state +
                  ": Permission denied (another user's server: name it with -u)");
    if (stat(host.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
      return Fail("no server runs with the state directory " + state +
                  " (glyphprint-app server starts one)");
    base = "ipp://localhost";
  }
  s.http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, encryption, 1, timeout, nullptr);
  if (!s.http) return Fail("cannot reach the server at " + host + ": " + cupsLastErrorString());
  s.system = base + "/ipp/system";
  if (!printer) return true;
  std::string name = c.printer;
  if (name.empty()) {
    ipp_t* response = Sendrequest(s, Request(IPP_OP_CUPS_GET_DEFAULT, "system-uri", s.system), s.system);
    name = Text(response, "printer-name");
    ippDelete(response);
    if (name.empty()) return Fail("no printer named (-d) and no default printer");
  }
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/ipp/print/%s", name.c_str());
  s.printer = base + Pathof(uri);
  return true;
}

ipp_t* Sendrequest(Connection& c, ipp_t* request, const std::string& uri) {
  return Answer(cupsDoRequest(c.http, request, Pathof(uri).c_str()), "");
}

void Closeserver(Connection& s) {
  httpClose(s.http);
  s.http = nullptr;
}

int Runcommand(const Command& c) {
  if (c.name == "drivers") {
    for (int i = 0; i < drivercount; ++i)
      std::printf("%s %s\n", drivers[i].name, drivers[i].description);
    return 0;
  }
  if (c.name == "devices") {
    for (const Device& d : Devices())
      std::printf("%s %s %s\n", d.uri.c_str(), d.info.c_str(), d.id.c_str());
    return 0;
  }
  if (c.name == "job") return Showjobs(c);
  for (const Subcommand& sub : subcommands) {
    if (c.name != sub.name) continue;
    // status is the system's unless a printer or a job is named.
    const bool printer = sub.printer || !c.printer.empty() || c.job;
    Connection s;
    if (!Connectserver(c, printer, s)) {
      Closeserver(s);
      return 1;
    }
    const int status = sub.run(c, s);
    Closeserver(s);
    return status;
  }
  return Fail("unknown sub-command " + c.name), 1;
}
