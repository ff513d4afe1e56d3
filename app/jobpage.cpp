#include "app/jobpage.h"

#include <cstdio>
#include <string>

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

int Showjobs(const Command& command) {
  Connection server;
  if (!Connectserver(command, true, server)) {
    Closeserver(server);
    return 1;
  }
  const ipp_op_t op = command.job ? IPP_OP_GET_JOB_ATTRIBUTES : IPP_OP_GET_JOBS;
  ipp_t* request = ippNewRequest(op);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               server.printer.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  if (command.job) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", command.job);
  else ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  static const char* const wanted[] = {"job-id", "job-name", "job-state", "job-state-reasons",
                                       "job-state-message", "job-impressions-completed"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 6, nullptr,
                wanted);
  ipp_t* response = Sendrequest(server, request, server.printer);
  const bool ok = response != nullptr;
  Jobline job;
  for (ipp_attribute_t* a = ippFirstAttribute(response); ok && a; a = ippNextAttribute(response)) {
    if (ippGetGroupTag(a) == IPP_TAG_JOB && ippGetName(a)) Take(job, a);
    else Flush(job);
  }
  Flush(job);
  ippDelete(response);
  Closeserver(server);
  return ok ? 0 : 1;
}
