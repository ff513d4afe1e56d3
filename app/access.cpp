#include "app/access.h"

#include <dlfcn.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// An address and port as the kernel's socket tables write them: each 32-bit word of the
// address as it lies in memory, in hex, then the port.
std::string Tablename(const sockaddr_storage& a) {
  char text[64];
  if (a.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(a);
    uint32_t word;
    std::memcpy(&word, &in.sin_addr, 4);
    std::snprintf(text, sizeof text, "%08X:%04X", word, ntohs(in.sin_port));
  } else {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(a);
    uint32_t words[4];
    std::memcpy(words, &in6.sin6_addr, 16);
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", words[0], words[1], words[2],
                  words[3], ntohs(in6.sin6_port));
  }
  return text;
}

// An IPv4 address in an IPv6 one (a dual-stack listener's peer) as the IPv4 one it is: the
// other end's socket is an IPv4 socket, in the IPv4 table.
sockaddr_storage Unmapped(const sockaddr_storage& a) {
  const auto& in6 = reinterpret_cast<const sockaddr_in6&>(a);
  if (a.ss_family != AF_INET6 || !IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr)) return a;
  sockaddr_storage v4{};
  auto& in = reinterpret_cast<sockaddr_in&>(v4);
  in.sin_family = AF_INET;
  in.sin_port = in6.sin6_port;
  std::memcpy(&in.sin_addr, in6.sin6_addr.s6_addr + 12, 4);
  return v4;
}

}  // namespace

Auth Defaultauth() { return getuid() == 0 ? Auth::pam : Auth::owner; }

bool Basiccredentials(const char* field, std::string& user, std::string& password) {
  if (!field || std::strncmp(field, "Basic ", 6) != 0) return false;
  const char* value = field + 6;
  while (*value == ' ') ++value;
  // Base64 takes 4 bytes for every 3: more than this decodes past the limit.
  constexpr size_t most = 1024;
  if (std::strlen(value) > most / 3 * 4 + 4) return false;
  char text[most + 4];
  int length = static_cast<int>(sizeof text);
  if (!httpDecode64_2(text, &length, value) || length < 0 || length > static_cast<int>(most))
    return false;
  const std::string decoded(text, static_cast<size_t>(length));
  std::fill_n(text, sizeof text, '\0');
  const size_t colon = decoded.find(':');
  if (colon == 0 || colon == std::string::npos || decoded.find('\0') != std::string::npos)
    return false;
  user = decoded.substr(0, colon);
  password = decoded.substr(colon + 1);
  return true;
}

bool Peeruid(int fd, uid_t& uid) {
  sockaddr_storage local{}, peer{};
  socklen_t n = sizeof local, m = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &n) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &m) != 0 ||
      (peer.ss_family != AF_INET && peer.ss_family != AF_INET6))
    return false;
  // The other end's socket: its local address is our peer, its remote one our local.
  const std::string theirs = Tablename(Unmapped(peer)), ours = Tablename(Unmapped(local));
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, from, to, state, queues, timer, retransmits;
      long owner = -1;
      if (fields >> slot >> from >> to >> state >> queues >> timer >> retransmits >> owner &&
          from == theirs && to == ours) {
        uid = static_cast<uid_t>(owner);
        return true;
      }
    }
  }
  return false;
}

namespace {

struct Rules {
  Auth auth = Auth::pam;
  std::string service, group;
};
Rules rules;

using Checkfn = http_status_t (*)(pappl_client_t*, bool, const char*, gid_t);
Checkfn realcheck = nullptr;
using Formfn = bool (*)(pappl_client_t*, int, cups_option_t*);
Formfn realform = nullptr;

// The user and password the server's PAM service takes.
struct Credentials {
  const char* user;
  const char* password;
};

int Converse(int count, const pam_message** messages, pam_response** replies, void* data) {
  const auto& c = *static_cast<const Credentials*>(data);
  auto* answers = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
  if (!answers) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    const int style = messages[i]->msg_style;
    if (style == PAM_PROMPT_ECHO_ON) answers[i].resp = strdup(c.user);
    else if (style == PAM_PROMPT_ECHO_OFF) answers[i].resp = strdup(c.password);
  }
  *replies = answers;
  return PAM_SUCCESS;
}

bool Authenticated(const std::string& service, const Credentials& c, const char* host) {
  pam_conv conversation{Converse, const_cast<Credentials*>(&c)};
  pam_handle_t* pam = nullptr;
  int status = pam_start(service.c_str(), c.user, &conversation, &pam);
  if (status == PAM_SUCCESS) status = pam_set_item(pam, PAM_RHOST, host);
  if (status == PAM_SUCCESS) status = pam_authenticate(pam, PAM_SILENT);
  if (status == PAM_SUCCESS) status = pam_acct_mgmt(pam, PAM_SILENT);
  if (pam) pam_end(pam, status);
  return status == PAM_SUCCESS;
}

bool Ingroup(const char* user, const std::string& group) {
  char buf[16384];
  passwd pw{}, *found = nullptr;
  if (getpwnam_r(user, &pw, buf, sizeof buf, &found) != 0 || !found) return false;
  char gbuf[16384];
  struct group gr {}, *g = nullptr;
  if (getgrnam_r(group.c_str(), &gr, gbuf, sizeof gbuf, &g) != 0 || !g) return false;
  gid_t groups[256];
  int count = 256;
  if (getgrouplist(user, pw.pw_gid, groups, &count) < 0) return false;
  for (int i = 0; i < count; ++i)
    if (groups[i] == g->gr_gid) return true;
  return false;
}

// The administrative check of auth=pam: Basic credentials, PAM, the admin group.
http_status_t Pamcheck(pappl_client_t* client, http_t* http) {
  if (!httpIsEncrypted(http) && !httpAddrLocalhost(httpGetAddress(http)))
    return HTTP_STATUS_UPGRADE_REQUIRED;
  std::string user, password;
  if (!Basiccredentials(httpGetField(http, HTTP_FIELD_AUTHORIZATION), user, password))
    return HTTP_STATUS_UNAUTHORIZED;
  const Credentials c{user.c_str(), password.c_str()};
  const bool good = Authenticated(rules.service, c, papplClientGetHostName(client));
  std::fill(password.begin(), password.end(), '\0');
  if (!good) {
    papplLogClient(client, PAPPL_LOGLEVEL_ERROR, "Authentication of \"%s\" failed.", c.user);
    return HTTP_STATUS_UNAUTHORIZED;
  }
  if (!Ingroup(c.user, rules.group)) {
    papplLogClient(client, PAPPL_LOGLEVEL_ERROR, "\"%s\" is not in the group %s.", c.user,
                   rules.group.c_str());
    return HTTP_STATUS_FORBIDDEN;
  }
  papplClientSetUsername(client, c.user);
  return HTTP_STATUS_CONTINUE;
}

http_status_t Ownercheck(pappl_client_t* client, http_t* http) {
  uid_t uid = 0;
  if (Peeruid(httpGetFd(http), uid) && (uid == geteuid() || uid == 0)) return HTTP_STATUS_CONTINUE;
  papplLogClient(client, PAPPL_LOGLEVEL_ERROR,
                 "Refused: this server is administered by its own user alone.");
  return HTTP_STATUS_FORBIDDEN;
}

// Whether the request names as its user the owner of the job it is about.
bool Ownjob(pappl_client_t* client) {
  pappl_job_t* job = papplClientGetJob(client);
  const char* user = ippGetString(ippFindAttribute(papplClientGetRequest(client),
                                                   "requesting-user-name", IPP_TAG_NAME),
                                  0, nullptr);
  const char* owner = job ? papplJobGetUsername(job) : nullptr;
  return user && owner && std::strcmp(user, owner) == 0;
}

// The group auth=owner's administrative checks name: the server's own, whose members get
// nothing from it.
std::string Ownergroup() {
  char buf[4096];
  struct group gr {}, *g = nullptr;
  return getgrgid_r(getegid(), &gr, buf, sizeof buf, &g) == 0 && g ? g->gr_name : "root";
}

}  // namespace

extern "C" http_status_t _papplClientIsAuthorizedForGroup(pappl_client_t* client, bool remote,
                                                          const char* group, gid_t groupid) {
  if (!client) return HTTP_STATUS_BAD_REQUEST;
  char admins[256] = "";
  papplSystemGetAdminGroup(papplClientGetSystem(client), admins, sizeof admins);
  const bool administer = !remote || (group && *admins && std::strcmp(group, admins) == 0);
  if (!administer) return realcheck(client, remote, group, groupid);
  // PAPPL asks for an administrator on another user's job, and on a job of a client that did
  // not authenticate (it knows it by name only): the job's owner by name is let in, as before.
  if (remote && Ownjob(client)) return HTTP_STATUS_CONTINUE;
  http_t* http = papplClientGetHTTP(client);
  if (httpAddrFamily(const_cast<http_addr_t*>(httpGetAddress(http))) == AF_LOCAL)
    return HTTP_STATUS_CONTINUE;
  return rules.auth == Auth::pam ? Pamcheck(client, http) : Ownercheck(client, http);
}

// PAPPL's administrative web pages ask here first; with no auth service set PAPPL's own
// answer lets everyone in, so they get the administrative check above, and a client it
// refuses gets its answer (401 makes a browser ask for the password).
extern "C" bool papplClientHTMLAuthorize(pappl_client_t* client) {
  if (!client) return false;
  const http_status_t status = papplClientIsAuthorized(client);
  if (status == HTTP_STATUS_CONTINUE) return true;
  papplClientRespond(client, status, nullptr, nullptr, 0, 0);
  return false;
}

// Every form of PAPPL's web interface changes something of the system's (a printer's home page
// pauses it or makes it the default without asking the above), so a form is taken from an
// administrator alone, once its token is right.
extern "C" bool papplClientIsValidForm(pappl_client_t* client, int count, cups_option_t* form) {
  if (!realform || !realform(client, count, form)) return false;
  if (papplClientIsAuthorized(client) == HTTP_STATUS_CONTINUE) return true;
  papplLogClient(client, PAPPL_LOGLEVEL_ERROR, "Refused a form: it is for administrators.");
  return false;
}

std::string Setaccess(pappl_system_t* system, Auth auth, const std::string& service,
                      const std::string& group) {
  realcheck = reinterpret_cast<Checkfn>(dlsym(RTLD_NEXT, "_papplClientIsAuthorizedForGroup"));
  realform = reinterpret_cast<Formfn>(dlsym(RTLD_NEXT, "papplClientIsValidForm"));
  if (!realcheck || !realform ||
      dlsym(RTLD_DEFAULT, "_papplClientIsAuthorizedForGroup") !=
          reinterpret_cast<void*>(&_papplClientIsAuthorizedForGroup) ||
      dlsym(RTLD_DEFAULT, "papplClientHTMLAuthorize") !=
          reinterpret_cast<void*>(&papplClientHTMLAuthorize) ||
      dlsym(RTLD_DEFAULT, "papplClientIsValidForm") != reinterpret_cast<void*>(&papplClientIsValidForm))
    return "the program does not take PAPPL's authorization checks over";
  rules = {auth, service, group};
  papplSystemSetAdminGroup(system, auth == Auth::pam ? group.c_str() : Ownergroup().c_str());
  return "";
}
