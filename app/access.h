#pragma once
// Who may administer the server: make, change and delete printers, change the system's
// settings, stop it, cancel another user's job (PAPPL's administrative operations and web
// pages). Printing, what a printing client asks about, and a job's own user (by the name the
// request gives, as PAPPL takes it) are for everyone.
//
// auth=pam, the default for a server run by root: a client authenticates with HTTP Basic
// (asked for with 401), checked by PAM (the service auth-service, "glyphprint-app" by
// default, which the build installs in /etc/pam.d), and must be in the admin group
// (admin-group, "lpadmin" by default); one on another machine needs TLS as well. A server run
// as a user of its own (the systemd unit) reads /etc/shadow through the group shadow to check
// other users' passwords.
//
// auth=owner, the default for any other user, for a server that is its user's own: a client
// on this machine whose connection belongs to the server's user or to root, as the kernel's
// table of TCP sockets (/proc/net/tcp, tcp6) says, is let in with no password; every other
// client is refused (403), with or without one.
//
// Either way a client of the control socket is let in: the socket is in the state directory,
// which only the server's user (and root) may enter (statedir.h).
//
// PAPPL 1.3 cannot do this itself: with an auth service or callback set, it asks every client
// for credentials, printing ones included (a phone, a CUPS queue), and refuses a client on
// another machine without TLS even to print; without one, any local user is an administrator.
// So the app stands in for PAPPL's _papplClientIsAuthorizedForGroup, which PAPPL calls through
// its symbol table for every check: an administrative one (no remote access, or the admin
// group named) follows the rules above; any other is PAPPL's own, with no auth service set,
// as before. The admin group is always set (for auth=owner the server's own group), as PAPPL
// names it in its administrative checks, and the web interface's Security page, which could
// change it, is not offered.
//
// PAPPL's web interface, with no auth service set, let every client into its administrative
// pages and took their forms with the page's form token alone, which anyone may read off a
// page (a local user added printers and paused them through it). The app stands in for
// papplClientHTMLAuthorize, which those pages call first: they get the administrative check
// (401 asks a browser for the password); and for papplClientIsValidForm: every form, a
// printer's home page's (pause, make default) included, is taken from an administrator alone.
#include <pappl/pappl.h>
#include <sys/types.h>

#include <string>

enum class Auth { pam, owner };

// The default: pam for root, owner for any other user.
Auth Defaultauth();

// The rules for the system, before it runs; the admin group set. An error text, empty when
// good: the program's check must be PAPPL's.
std::string Setaccess(pappl_system_t* system, Auth auth, const std::string& service,
                      const std::string& group);

// The user and password of an HTTP Authorization field of the Basic scheme ("Basic " and
// base64 of USER:PASSWORD). False for any other field, a value that does not decode, no ':', an
// empty user, or a NUL in either (PAM takes C strings), or more than 1,024 bytes decoded.
bool Basiccredentials(const char* field, std::string& user, std::string& password);

// The user that owns the other end of a TCP connection on this machine (fd is this end).
// False when the connection is not a local TCP one or its owner cannot be found.
bool Peeruid(int fd, uid_t& uid);
