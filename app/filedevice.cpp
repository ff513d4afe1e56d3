#include "app/filedevice.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "app/gate.h"

// PAPPL's own, exported but not in its headers: they add its network and USB device schemes.
extern "C" void _papplDeviceAddNetworkSchemes(void);
extern "C" void _papplDeviceAddUSBScheme(void);

namespace {

std::mutex lock;
std::string allowed;  // the allowed directory, as set
pappl_system_t* logto = nullptr;
std::set<pappl_device_t*> devices;  // the devices of this scheme now open

std::string Allowed() {
  const std::lock_guard<std::mutex> hold(lock);
  return allowed;
}

std::string Real(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : std::string();
}

bool Inside(const std::string& path, const std::string& dir) {
  return dir == "/" || path == dir ||
         (path.compare(0, dir.size(), dir) == 0 && path.size() > dir.size() &&
          path[dir.size()] == '/');
}

// Where a file: device writes: a directory, or a file in one.
struct Target {
  std::string dir, file;  // file empty: the directory itself
};

// The path of a file: URI, decoded, without a query; empty when it is none.
std::string Pathof(const char* uri) {
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  if (!uri || httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user,
                              host, sizeof host, &port, resource, sizeof resource) <
                  HTTP_URI_STATUS_OK ||
      std::strcmp(scheme, "file") != 0 || (*host && std::strcmp(host, "localhost") != 0))
    return "";
  std::string path = resource;
  return path.substr(0, path.find('?'));
}

// Where the path leads, every link followed, checked against the allowed directory. An error
// text, empty when good.
std::string Resolve(const std::string& path, Target& target) {
  const std::string set = Allowed();
  if (set.empty()) return "This server takes no file: devices (no file-directory is set).";
  const std::string root = Real(set);
  struct stat st {};
  if (root.empty() || stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return "The file directory " + set + " does not exist.";
  if (path.empty() || path[0] != '/') return "The device is not a file: URI with a path.";
  if (const std::string real = Real(path); !real.empty()) {
    if (stat(real.c_str(), &st) != 0) return "The device " + path + " cannot be reached.";
    if (S_ISDIR(st.st_mode)) {
      target = {real, ""};
    } else if (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      const size_t slash = real.rfind('/');
      target = {slash == 0 ? "/" : real.substr(0, slash), real.substr(slash + 1)};
    } else {
      return "The device " + path + " is neither a directory nor a file.";
    }
  } else {
    // A file to be made: its directory must be there.
    const size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    const std::string dir = Real(slash == 0 ? "/" : path.substr(0, slash));
    if (dir.empty() || name.empty() || name == "." || name == "..")
      return "The device " + path + " is in no directory there is.";
    target = {dir, name};
  }
  if (!Inside(target.dir, root))
    return "The device " + path + " is outside the directory " + set +
           " that this server writes in.";
  return "";
}

// A file name from a job's name.
std::string Safename(const char* name) {
  std::string safe;
  for (const char* c = name && *name ? name : "job"; *c && safe.size() < 64; ++c)
    safe += std::isalnum(static_cast<unsigned char>(*c)) || std::strchr("-_.", *c) ? *c : '_';
  if (safe[0] == '.') safe[0] = '_';
  return safe;
}

struct Filedevice {
  int dir = -1;
  std::string target;  // the file's name in dir
  bool inplace = false;
  pappl_job_t* job = nullptr;  // the job it is opened for, null for none
  int fd = -1;
  std::string temp;  // the temporary name, empty when written in place
  bool failed = false;
};

std::atomic<unsigned> made{0};

// Makes the output at the first write: the device in place, else a temporary file.
bool Create(pappl_device_t* device, Filedevice& d) {
  struct stat st {};
  d.inplace = fstatat(d.dir, d.target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
              (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
  if (d.inplace) {
    d.fd = openat(d.dir, d.target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  } else {
    for (int tries = 0; d.fd < 0 && tries < 100; ++tries) {
      d.temp = "." + d.target + "." + std::to_string(getpid()) + "-" + std::to_string(++made);
      d.fd = openat(d.dir, d.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0640);
      if (d.fd < 0 && errno != EEXIST) break;
    }
  }
  if (d.fd < 0) {
    papplDeviceError(device, "Unable to create %s: %s", d.target.c_str(), std::strerror(errno));
    d.temp.clear();
    return false;
  }
  return true;
}

bool Open(pappl_device_t* device, const char* uri, const char* name) {
  Target target;
  if (const std::string why = Resolve(Pathof(uri), target); !why.empty()) {
    papplDeviceError(device, "%s", why.c_str());
    return false;
  }
  auto* d = new Filedevice;
  d->dir = open(target.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The directory opened is the one checked: a link swapped in meanwhile shows here.
  const std::string opened = d->dir < 0 ? "" : Real("/proc/self/fd/" + std::to_string(d->dir));
  if (opened.empty() || !Inside(opened, Real(Allowed()))) {
    papplDeviceError(device, "The device %s moved outside the file directory.", uri);
    if (d->dir >= 0) close(d->dir);
    delete d;
    return false;
  }
  d->job = Currentjob();
  d->target = !target.file.empty() ? target.file
              : d->job ? std::to_string(papplJobGetID(d->job)) + "-" + Safename(name) + ".prn"
                       : Safename(name) + ".prn";
  papplDeviceSetData(device, d);
  const std::lock_guard<std::mutex> hold(lock);
  devices.insert(device);
  return true;
}

ssize_t Write(pappl_device_t* device, const void* buffer, size_t bytes) {
  auto& d = *static_cast<Filedevice*>(papplDeviceGetData(device));
  if (d.failed || (d.fd < 0 && !Create(device, d))) {
    d.failed = true;
    return -1;
  }
  const char* at = static_cast<const char*>(buffer);
  for (size_t left = bytes; left > 0;) {
    const ssize_t n = write(d.fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      papplDeviceError(device, "Unable to write %s: %s", d.target.c_str(), std::strerror(errno));
      d.failed = true;
      return -1;
    }
    at += n, left -= static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(bytes);
}

// Puts a written file in place. An error text, empty when good.
std::string Place(Filedevice& d) {
  const bool written = close(d.fd) == 0 && !d.failed;
  d.fd = -1;
  if (d.temp.empty()) return written ? "" : "The printer stopped taking data.";
  const std::string temp = d.temp;
  d.temp.clear();
  if (written && renameat(d.dir, temp.c_str(), d.dir, d.target.c_str()) == 0) return "";
  const std::string why = std::string("The output file cannot be put in place: ") +
                          std::strerror(written ? errno : EIO) + ".";
  unlinkat(d.dir, temp.c_str(), 0);
  return why;
}

// A file written outside a job is kept; a job's file not finished by then is not.
void Close(pappl_device_t* device) {
  auto* d = static_cast<Filedevice*>(papplDeviceGetData(device));
  {
    const std::lock_guard<std::mutex> hold(lock);
    devices.erase(device);
  }
  if (!d) return;
  if (d->fd >= 0 && !d->job) {
    if (const std::string why = Place(*d); !why.empty()) papplDeviceError(device, "%s", why.c_str());
  } else if (d->fd >= 0) {
    close(d->fd);
    if (!d->temp.empty()) unlinkat(d->dir, d->temp.c_str(), 0);
  }
  close(d->dir);
  delete d;
  papplDeviceSetData(device, nullptr);
}

}  // namespace

void Registerfiles(pappl_system_t* system, const std::string& directory) {
  static std::once_flag once;
  {
    const std::lock_guard<std::mutex> hold(lock);
    allowed = directory;
    logto = system;
  }
  std::call_once(once, [] {
    papplDeviceAddScheme("file", PAPPL_DEVTYPE_FILE, nullptr, Open, Close, nullptr, Write,
                         nullptr, nullptr);
    _papplDeviceAddNetworkSchemes();
    _papplDeviceAddUSBScheme();
  });
}

std::string Finishfile(pappl_device_t* device) {
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (!devices.count(device)) return "";
  }
  papplDeviceFlush(device);
  auto& d = *static_cast<Filedevice*>(papplDeviceGetData(device));
  // A job that wrote nothing still leaves its (empty) file.
  if (d.fd < 0 && !Create(device, d)) return "The output file cannot be made.";
  return Place(d);
}

void Dropfile(pappl_device_t* device) {
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (!devices.count(device)) return;
  }
  auto& d = *static_cast<Filedevice*>(papplDeviceGetData(device));
  if (d.inplace) return;
  d.failed = true;  // what PAPPL still flushes goes nowhere
  if (d.fd < 0) return;
  close(d.fd);
  d.fd = -1;
  unlinkat(d.dir, d.temp.c_str(), 0);
  d.temp.clear();
}

std::string Allowedfile(const char* uri) {
  if (!uri || std::strncmp(uri, "file:", 5) != 0) return "";
  Target target;
  return Resolve(Pathof(uri), target);
}

// Create-Printer asks PAPPL whether it supports the device URI before it makes the printer:
// a file: URI outside the directory is one it does not, which the client is told.
extern "C" bool papplDeviceIsSupported(const char* uri) {
  using Supportedfn = bool (*)(const char*);
  static const auto real = reinterpret_cast<Supportedfn>(dlsym(RTLD_NEXT, "papplDeviceIsSupported"));
  if (const std::string why = Allowedfile(uri); !why.empty()) {
    const std::lock_guard<std::mutex> hold(lock);
    if (logto) papplLog(logto, PAPPL_LOGLEVEL_ERROR, "Device refused: %s", why.c_str());
    return false;
  }
  return real && real(uri);
}

// PAPPL's Create-Printer answers a device papplDeviceIsSupported refused with this alone
// ("Unsupported smi55357-device-uri uri value."): a file: device refused for where it is gets
// its reason as the status message, the rest of PAPPL's answer kept.
extern "C" void papplClientRespondIPPUnsupported(pappl_client_t* client, ipp_attribute_t* attr) {
  using Unsupportedfn = void (*)(pappl_client_t*, ipp_attribute_t*);
  static const auto real =
      reinterpret_cast<Unsupportedfn>(dlsym(RTLD_NEXT, "papplClientRespondIPPUnsupported"));
  if (real) real(client, attr);
  const char* name = ippGetName(attr);
  if (!name || std::strcmp(name, "smi55357-device-uri") != 0 ||
      ippGetValueTag(attr) != IPP_TAG_URI || ippGetCount(attr) != 1)
    return;
  const std::string why = Allowedfile(ippGetString(attr, 0, nullptr));
  if (why.empty()) return;
  if (!real) {
    papplClientRespondIPP(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, "%s", why.c_str());
    return;
  }
  ipp_t* response = papplClientGetResponse(client);
  ipp_attribute_t* message = ippFindAttribute(response, "status-message", IPP_TAG_TEXT);
  if (message) ippSetString(response, &message, 0, why.c_str());
  else ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, why.c_str());
}
