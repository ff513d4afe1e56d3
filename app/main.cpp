// glyphprint-app: the printer application. PAPPL's main loop reads the sub-command and its
// options (server, add, submit, ...; see --help); the settings of system.h come as -o NAME=VALUE.
#include <cstdio>
#include <cstring>

#include "app/drivers.h"
#include "app/jobpage.h"
#include "app/system.h"
#include "version.h"

namespace {

// PAPPL's main loop prints this for --help in place of its own text.
void Usage(void*) {
  std::fputs(
      "Usage: glyphprint-app SUB-COMMAND [OPTIONS] [FILE]\n"
      "       glyphprint-app [OPTIONS] [FILE]\n"
      "       glyphprint-app --help | --version\n"
      "\n"
      "Sub-commands:\n"
      "  add PRINTER      add a printer (-d NAME -m DRIVER -v DEVICE-URI)\n"
      "  autoadd          add every supported printer found\n"
      "  cancel           cancel a job (-j ID) or all jobs (-a)\n"
      "  default          show or set the default printer\n"
      "  delete           delete a printer\n"
      "  devices          list the USB and network printers found\n"
      "  drivers          list the drivers\n"
      "  job              show a printer's jobs, or one (-j), with pages, reasons and message\n"
      "  jobs             list the jobs\n"
      "  modify           change a printer\n"
      "  options          list a printer's job options\n"
      "  printers         list the printers\n"
      "  server           run the server\n"
      "  shutdown         stop a running server\n"
      "  status           show the server's, a printer's or a job's state\n"
      "  submit           print files (the default sub-command)\n"
      "\n"
      "Options:\n"
      "  -a               all jobs (cancel)\n"
      "  -d PRINTER       the printer\n"
      "  -j JOB-ID        the job (cancel, job)\n"
      "  -m DRIVER        the driver (add, modify)\n"
      "  -n COPIES        the number of copies (submit)\n"
      "  -o NAME=VALUE    a setting (add, modify, server, submit)\n"
      "  -u URI           an ipp: or ipps: printer or server\n"
      "  -v DEVICE-URI    the device: usb://..., socket://HOST:9100, file:///DIR (add, modify)\n"
      "\n"
      "Server settings (-o NAME=VALUE): state-directory=DIR, listen-hostname=HOST (* every address,\n"
      "the default), server-port=N (8000), dnssd=on|off, tls=on|off, log-file=FILE (- standard\n"
      "error), log-level=debug|info|warn|error|fatal, fonts=DIR (the font set of text jobs).\n"
      "\n"
      "Drivers: laser (PCL laser, 75 dpi), laser-300 (75, 150 and 300 dpi), dots (8-pin dot\n"
      "matrix, 120 x 72 dpi).\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // The main loop's own --version prints the bare number.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("glyphprint-app %s\n", glyphprint_version);
    return 0;
  }
  App* app = nullptr;
  const int status = papplMainloop(argc, argv, glyphprint_version, nullptr, drivercount,
                                   drivers, Matchdriver, Setdriver, "job", Showjobs, Mainsystem,
                                   Usage, &app);
  Dropapp(app);
  return status;
}
