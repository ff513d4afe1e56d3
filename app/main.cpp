// glyphprint-app: the printer application. PAPPL's main loop reads the sub-command and its
// options (server, add, submit, ...; see --help); the settings of system.h come as -o NAME=VALUE.
#include <cstdio>
#include <cstring>

#include "app/drivers.h"
#include "app/system.h"
#include "version.h"

namespace {

void Usage(void*) {
  std::puts(
      "\nSettings for the server (-o NAME=VALUE): state-directory=DIR, listen-hostname=HOST|*,\n"
      "server-port=N, dnssd=on|off, tls=on|off, log-file=FILE|-, log-level=LEVEL.\n"
      "Drivers: laser (75 dpi), laser-300 (75, 150, 300 dpi), dots (8-pin, 120 x 72 dpi).");
}

}  // namespace

int main(int argc, char** argv) {
  // The main loop's own --version prints the bare number.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("glyphprint-app %s\n", glyphprint_version);
    return 0;
  }
  return papplMainloop(argc, argv, glyphprint_version, nullptr, drivercount, drivers,
                       Matchdriver, Setdriver, nullptr, nullptr, Mainsystem, Usage, nullptr);
}
