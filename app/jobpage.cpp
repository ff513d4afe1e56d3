#include "app/jobpage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// PAPPL's own, exported but not in its headers: how its sub-commands reach the server (the
// local one by its control socket), so that this one reaches the same.
extern "C" {
http_t* _papplMainloopConnect(const char* base_name, bool auto_start);
http_t* _papplMainloopConnectURI(const char* base_name, const char* printer_uri, char* resource,
                                 size_t rsize);
char* _papplMainloopGetDefaultPrinter(http_t* http, char* buffer, size_t bufsize);
void _papplMainloopAddPrinterURI(ipp_t* request, const char* printer_name, char* resource,
                                 size_t rsize);
}

namespace {

const char* Statename(ipp_jstate_t state) {
  switch (state) {
    case IPP_JSTATE_PENDING: return "pending";
    case IPP_JSTATE_HELD: return "held";
    case IPP_JSTATE_PROCESSING: return "printing";
    case IPP_JSTATE_STOPPED: return "stopped";
    case IPP_JSTATE_CANCELED: return "canceled";
    case IPP_JSTATE_ABORTED: return "aborted";
    case IPP_JSTATE_COMPLETED: return "completed";
  }
  return "unknown";
}

void Jobrow(pappl_job_t* job, void* data) {
  auto* client = static_cast<pappl_client_t*>(data);
  papplClientHTMLPrintf(client, "<tr><td>%d</td><td>", papplJobGetID(job));
  papplClientHTMLEscape(client, papplJobGetName(job) ? papplJobGetName(job) : "", 0);
  papplClientHTMLPuts(client, "</td><td>");
  papplClientHTMLEscape(client, papplJobGetUsername(job) ? papplJobGetUsername(job) : "", 0);
  papplClientHTMLPrintf(client, "</td><td>%d</td><td>%s</td><td>", papplJobGetImpressionsCompleted(job),
                        Statename(papplJobGetState(job)));
  papplClientHTMLEscape(client, papplJobGetMessage(job) ? papplJobGetMessage(job) : "", 0);
  papplClientHTMLPuts(client, "</td></tr>\n");
}

void Printerjobs(pappl_printer_t* printer, void* data) {
  auto* client = static_cast<pappl_client_t*>(data);
  papplClientHTMLPuts(client, "<h2 class=\"title\">");
  papplClientHTMLEscape(client, papplPrinterGetName(printer), 0);
  papplClientHTMLPuts(client,
                      "</h2>\n<table class=\"list\" summary=\"Jobs\"><thead><tr><th>Job #</th>"
                      "<th>Name</th><th>Owner</th><th>Pages</th><th>State</th><th>Message</th>"
                      "</tr></thead><tbody>\n");
  papplPrinterIterateAllJobs(printer, Jobrow, client, 1, 0);
  papplClientHTMLPuts(client, "</tbody></table>\n");
}

bool Jobpage(pappl_client_t* client, void*) {
  if (!papplClientRespond(client, HTTP_STATUS_OK, nullptr, "text/html", 0, 0)) return false;
  papplClientHTMLHeader(client, "Jobs", 10);
  papplClientHTMLPuts(client, "<div class=\"content\"><div class=\"row\"><div class=\"col-12\">\n");
  papplSystemIteratePrinters(papplClientGetSystem(client), Printerjobs, client);
  papplClientHTMLPuts(client, "</div></div></div>\n");
  papplClientHTMLFooter(client);
  return true;
}

// The attribute's strings joined by ", ".
std::string Joined(ipp_attribute_t* attr) {
  std::string s;
  for (int i = 0; attr && i < ippGetCount(attr); ++i) {
    if (i) s += ", ";
    s += ippGetString(attr, i, nullptr) ? ippGetString(attr, i, nullptr) : "";
  }
  return s;
}

// One job of a response, gathered from its attributes.
struct Jobline {
  int id = 0, state = 0, pages = 0;
  std::string name, reasons, message;
  bool any = false;
};

void Take(Jobline& j, ipp_attribute_t* a) {
  const std::string n = ippGetName(a);
  const char* text = ippGetString(a, 0, nullptr);
  j.any = true;
  if (n == "job-id") j.id = ippGetInteger(a, 0);
  else if (n == "job-state") j.state = ippGetInteger(a, 0);
  else if (n == "job-impressions-completed") j.pages = ippGetInteger(a, 0);
  else if (n == "job-name") j.name = text ? text : "";
  else if (n == "job-state-reasons") j.reasons = Joined(a);
  else if (n == "job-state-message") j.message = text ? text : "";
}

void Flush(Jobline& j) {
  if (!j.any) return;
  std::printf("%d %s %d pages %s\n", j.id, Statename(static_cast<ipp_jstate_t>(j.state)), j.pages,
              j.name.c_str());
  if (j.state == IPP_JSTATE_ABORTED || j.state == IPP_JSTATE_CANCELED || j.state == IPP_JSTATE_STOPPED)
    std::printf("  %s: %s\n", j.reasons.c_str(), j.message.c_str());
  j = Jobline{};
}

}  // namespace

void Addjobpage(pappl_system_t* system) {
  papplSystemAddResourceCallback(system, "/jobs", "text/html", Jobpage, nullptr);
  papplSystemAddLink(system, "Jobs", "/jobs", PAPPL_LOPTIONS_NAVIGATION);
}

int Showjobs(const char* base_name, int num_options, cups_option_t* options, int, char**, void*) {
  char resource[1024];
  http_t* http = nullptr;
  ipp_t* request = nullptr;
  const char* id = cupsGetOption("job-id", num_options, options);
  const ipp_op_t op = id ? IPP_OP_GET_JOB_ATTRIBUTES : IPP_OP_GET_JOBS;
  if (const char* uri = cupsGetOption("printer-uri", num_options, options)) {
    if (!(http = _papplMainloopConnectURI(base_name, uri, resource, sizeof resource))) return 1;
    request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  } else {
    if (!(http = _papplMainloopConnect(base_name, false))) return 1;
    char printer[256];
    const char* name = cupsGetOption("printer-name", num_options, options);
    if (!name && !(name = _papplMainloopGetDefaultPrinter(http, printer, sizeof printer))) {
      std::fprintf(stderr, "%s: No default printer available.\n", base_name);
      httpClose(http);
      return 1;
    }
    request = ippNewRequest(op);
    _papplMainloopAddPrinterURI(request, name, resource, sizeof resource);
  }
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  if (id) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", std::atoi(id));
  else ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  static const char* const wanted[] = {"job-id", "job-name", "job-state", "job-state-reasons",
                                       "job-state-message", "job-impressions-completed"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 6, nullptr,
                wanted);
  ipp_t* response = cupsDoRequest(http, request, resource);
  const bool ok = cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
  if (!ok) std::fprintf(stderr, "%s: %s\n", base_name, cupsLastErrorString());
  Jobline job;
  for (ipp_attribute_t* a = ippFirstAttribute(response); ok && a; a = ippNextAttribute(response)) {
    if (ippGetGroupTag(a) == IPP_TAG_JOB && ippGetName(a)) Take(job, a);
    else Flush(job);
  }
  Flush(job);
  ippDelete(response);
  httpClose(http);
  return ok ? 0 : 1;
}
