#pragma once
// The program's command line and its client side: every sub-command but "server" talks to a
// server that runs already, and none ever starts one.
//
// Which server: the one -u names (ipp://HOST:PORT/PATH or ipps://...; a printer URI,
// /ipp/print/NAME, also names the printer for every sub-command as -d does, add's new one
// too, and one with a -d of another name is refused), else the one whose control socket is in
// the state directory (-o state-directory=DIR, else system.h's default for the user). When none answers
// the sub-command says so and ends with status 1. A server that asks for credentials gets the
// user and password of the URI (ipp://USER:PASSWORD@HOST...), else those asked for on the
// terminal (libcups), else none.
//
// Sub-commands ("submit" when the first word is not one):
//   add        -d NAME -m DRIVER -v DEVICE-URI [-o SETTING=VALUE]: makes a printer
//   autoadd    a printer for every device found whose IEEE 1284 ID a driver takes
//   cancel     -j ID, or -a for all of the printer's jobs
//   default    prints the default printer; with -d NAME, makes it the default
//   delete     -d NAME
//   devices    the devices found, one a line: URI, its description, its device ID (no server)
//   drivers    the drivers, one a line: name and description (no server)
//   job        the printer's jobs or one (-j), with pages, reasons and message (jobpage.h)
//   jobs       the printer's jobs not ended yet, one a line: ID, state, name, user
//   modify     -d NAME [-v DEVICE-URI] [-m DRIVER] [-o SETTING=VALUE]: changes a printer
//   options    the printer's job options: each with its default and what it takes
//   printers   the printers, one name a line
//   shutdown   stops the server
//   status     the server's state, or with -d the printer's, or with -j the job's
//   submit     [-n COPIES] [-o OPTION=VALUE] FILE...: one job a file; prints each job's ID
// A printer not named with -d (or by -u) is the default printer.
//
// -o takes, besides state-directory: for submit the job options copies, media,
// orientation-requested, page-ranges, print-color-mode, print-content-optimize, print-quality,
// print-scaling, printer-resolution, sides, job-hold-until, job-priority, document-format;
// for add and modify those with "-default" (print-quality-default=high) and printer-location,
// printer-geo-location, printer-organization, printer-organizational-unit. Anything else is
// refused before anything is sent.
#include <cups/cups.h>

#include <string>
#include <vector>

struct Command {
  std::string name;  // the sub-command
  std::string printer, device, driver, uri;  // -d, -v, -m, -u
  int job = 0;                               // -j
  bool all = false;                          // -a
  int copies = 0;                            // -n
  std::vector<std::pair<std::string, std::string>> options;  // -o, in order
  std::vector<std::string> files;
  bool help = false, version = false;
};

// Reads the command line. An error text, empty when good.
std::string Parsecommand(int argc, char** argv, Command& command);

// The option's value, null when it was not given.
const char* Optionvalue(const Command& command, const std::string& name);

// A connection to the server the command names, with the URIs it takes its requests at.
struct Connection {
  http_t* http = nullptr;
  std::string system;   // the system's URI
  std::string printer;  // the printer's URI, empty when no printer is named and none is default
};

// Connects to the server; with printer, works out the printer's URI too. False, with the
// reason on standard error, when the server or the printer cannot be reached.
bool Connectserver(const Command& command, bool printer, Connection& connection);
void Closeserver(Connection& connection);

// Sends the request to the URI's path; the response, or null with the server's reason on
// standard error.
ipp_t* Sendrequest(Connection& connection, ipp_t* request, const std::string& uri);

// Runs a client sub-command. The program's exit status.
int Runcommand(const Command& command);
