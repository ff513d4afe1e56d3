#pragma once
// The printer application's system: PAPPL's IPP server and web interface with the drivers of
// drivers.h, its state in a directory of its own.
//
// The state directory holds the state file (glyphprint-app.state: printers, their settings and
// the system's), the spool (spool/) and, unless told otherwise, the log (glyphprint-app.log)
// and the file directory (files/). By default it is /var/lib/glyphprint-app for root and
// $XDG_STATE_HOME/glyphprint-app (~/.local/state/glyphprint-app) for other users; it and the
// directories in it are made 0700 when missing and refused when anyone may write in them or
// they belong to another user (statedir.h).
//
// Settings, as the server sub-command's "-o NAME=VALUE" options:
//   state-directory=DIR   the state directory
//   listen-hostname=HOST  where the server listens: a host name, an address, or "*" (every
//                         address, the default)
//   server-port=N         its port, 8000 by default
//   dnssd=off             no DNS-SD advertising of the system or of any printer
//   tls=off               no TLS (ipps) at all
//   log-file=FILE|-       the log, "-" standard error
//   log-level=LEVEL       debug, info (the default), warn, error or fatal
//   fonts=DIR             the font set for text jobs; without it GLYPHPRINT_FONTS, the
//                         installed default set, the current directory (as glyphlp looks)
//   file-directory=DIR    the only directory file: devices may write in (filedevice.h), an
//                         absolute path; STATE/files by default
//   auth=pam|owner        who administers the server (access.h): PAM and the admin group,
//                         the default for root, or the server's own user alone, the default
//                         for any other
//   auth-service=NAME     the PAM service of auth=pam, glyphprint-app by default
//   admin-group=GROUP     the group of auth=pam's administrators, lpadmin by default
//   client-timeout=S      how long a client may send or take nothing in a request before it
//                         is dropped, 10 s by default (clients.h)
// Without a font set text/plain is not offered; the other formats are.
#include <pappl/pappl.h>

#include "app/access.h"
#include "app/clients.h"

#include <string>
#include <utility>
#include <vector>

struct Appconfig {
  std::string statedir;
  std::string listen = "*";
  int port = 8000;
  bool dnssd = true;
  bool tls = true;
  std::string logfile;  // empty: in the state directory
  pappl_loglevel_t loglevel = PAPPL_LOGLEVEL_INFO;
  std::string fonts;
  std::string filedir;  // empty: STATE/files
  Auth auth = Defaultauth();
  std::string authservice = "glyphprint-app";
  std::string admingroup = "lpadmin";
  int clienttimeout = defaultclienttimeout;
};

// The settings -o gives, NAME and VALUE, in order.
using Settings = std::vector<std::pair<std::string, std::string>>;

// The configuration the settings give, on top of the defaults. An error text, empty when
// good: a setting the server does not take is one.
std::string Readconfig(const Settings& settings, Appconfig& config);

struct Textsets;

struct App {
  pappl_system_t* system = nullptr;
  std::string statefile;
  std::string control;  // the control socket
  bool dnssd = true;
  Textsets* texts = nullptr;  // the font sets of text jobs, null when none loaded
  bool loading = false;      // the saved state is being read
};

// Makes the state directory, creates the system, listening on the control socket and on the
// listen-hostname and port, and loads the saved state. Null, with the reason on standard
// error, when the directories or the listeners cannot be made, or a server answers on the
// control socket already.
App* Newapp(const Appconfig& config);
// Deletes the system (after papplSystemRun has returned) and the record.
void Freeapp(App* app);

// The server's control socket: glyphprint-app.sock in the state directory, whose mode lets in
// only the server's user (statedir.h); PAPPL takes every client of it for an administrator.
std::string Controlsocket(const std::string& statedir);
