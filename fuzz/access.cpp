// What clients send that the application reads itself: the first byte picks an HTTP
// Authorization field, read for Basic credentials (access.h), or a device URI, checked against
// the file directory /tmp (filedevice.h: realpath and stat only, nothing written); the rest,
// to its first NUL, is the text. Credentials read back from their own encoding are the same;
// a URI that is not file: is never refused; a file: URI taken leads inside the directory.
#include <cups/cups.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "app/access.h"
#include "app/filedevice.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const bool uri = in.byte() & 1;
  std::string text(reinterpret_cast<const char*>(in.rest()), in.left());
  text = text.substr(0, text.find('\0'));
  if (!uri) {
    std::string user, password;
    if (!Basiccredentials(text.c_str(), user, password)) return 0;
    if (user.empty() || user.find(':') != std::string::npos) abort();
    const std::string both = user + ":" + password;
    char encoded[4096];
    httpEncode64_2(encoded, sizeof encoded, both.data(), static_cast<int>(both.size()));
    std::string again, againpassword;
    if (!Basiccredentials(("Basic " + std::string(encoded)).c_str(), again, againpassword) ||
        again != user || againpassword != password)
      abort();
    return 0;
  }
  static const bool registered = (Registerfiles(nullptr, "/tmp"), true);
  (void)registered;
  const std::string why = Allowedfile(text.c_str());
  if (text.compare(0, 5, "file:") != 0) {
    if (!why.empty()) abort();
    return 0;
  }
  if (!why.empty()) return 0;
  char scheme[32], user[256], host[256], resource[1024], real[PATH_MAX];
  int port = 0;
  httpSeparateURI(HTTP_URI_CODING_ALL, text.c_str(), scheme, sizeof scheme, user, sizeof user,
                  host, sizeof host, &port, resource, sizeof resource);
  std::string path = resource;
  path = path.substr(0, path.find('?'));
  if (realpath(path.c_str(), real)) {
    const std::string r = real, tmp = realpath("/tmp", real) ? real : "/tmp";
    if (r != tmp && r.compare(0, tmp.size() + 1, tmp + "/") != 0) abort();
  }
  return 0;
}
