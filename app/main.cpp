// glyphprint-app: the printer application. The first word is the sub-command (control.h;
// "server" runs the server, serve.h), the settings of system.h come as -o NAME=VALUE.
#include <cstdio>

#include "app/control.h"
#include "app/serve.h"
#include "version.h"

namespace {

void Usage() {
  std::fputs(
      "Usage: glyphprint-app SUB-COMMAND [OPTIONS] [FILE]\n"
      "       glyphprint-app [OPTIONS] FILE...\n"
      "       glyphprint-app --help | --version\n"
      "\n"
      "Sub-commands:\n"
      "  add              add a printer (-d NAME -m DRIVER -v DEVICE-URI)\n"
      "  autoadd          add every supported printer found\n"
      "  cancel           cancel a job (-j ID) or all jobs (-a)\n"
      "  default          show or set (-d) the default printer\n"
      "  delete           delete a printer\n"
      "  devices          list the USB and network printers found\n"
      "  drivers          list the drivers\n"
      "  job              show a printer's jobs, or one (-j), with pages, reasons and message\n"
      "  jobs             list the jobs not ended yet\n"
      "  modify           change a printer (-v, -m, -o)\n"
      "  options          list a printer's job options\n"
      "  printers         list the printers\n"
      "  server           run the server\n"
      "  shutdown         stop a running server\n"
      "  status           show the server's, a printer's or a job's state\n"
      "  submit           print files (the default sub-command)\n"
      "\n"
      "Options:\n"
      "  -a               all jobs (cancel)\n"
      "  -d PRINTER       the printer (the default printer without it)\n"
      "  -j JOB-ID        the job (cancel, job, status)\n"
      "  -m DRIVER        the driver (add, modify)\n"
      "  -n COPIES        the number of copies (submit)\n"
      "  -o NAME=VALUE    a setting (add, modify, server, submit)\n"
      "  -u URI           the server or printer: ipp://[USER:PASSWORD@]HOST:PORT/... or ipps://;\n"
      "                   without it, the server of the state directory's control socket\n"
      "  -v DEVICE-URI    the device: usb://..., socket://HOST:9100, file:///DIR (add, modify)\n"
      "\n"
      "No sub-command starts a server; \"server\" runs one in the foreground.\n"
      "Server settings (-o NAME=VALUE): state-directory=DIR, listen-hostname=HOST (* every address,\n"
      "the default), server-port=N (8000), dnssd=on|off, tls=on|off, log-file=FILE (- standard\n"
      "error), log-level=debug|info|warn|error|fatal, fonts=DIR (the font set of text jobs),\n"
      "file-directory=DIR (the only directory file: devices write in).\n"
      "\n"
      "Drivers: laser (PCL laser, 75 dpi), laser-300 (75, 150 and 300 dpi), dots (8-pin dot\n"
      "matrix, 120 x 72 dpi), dots24 (24-pin dot matrix, 180 dpi).\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Command command;
  if (const std::string error = Parsecommand(argc, argv, command); !error.empty()) {
    std::fprintf(stderr, "glyphprint-app: %s (see --help)\n", error.c_str());
    return 1;
  }
  if (command.help) return Usage(), 0;
  if (command.version) return std::printf("glyphprint-app %s\n", glyphprint_version), 0;
  if (command.name != "server") return Runcommand(command);
  Appconfig config;
  std::string error = Readconfig(command.options, config);
  if (error.empty() && !command.files.empty()) error = "the server sub-command takes no files";
  if (!error.empty()) {
    std::fprintf(stderr, "glyphprint-app: %s\n", error.c_str());
    return 1;
  }
  return Serve(config);
}
