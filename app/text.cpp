#include "app/text.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/device.h"
#include "app/drivers.h"
#include "text/needs.h"

namespace {

bool Fail(pappl_job_t* job, pappl_jreason_t reason, const std::string& why) {
  papplJobSetMessage(job, "%s", why.c_str());
  papplJobSetReasons(job, reason, PAPPL_JREASON_NONE);
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", why.c_str());
  return false;
}

// Why the text cannot be printed with set, empty when it can; text is read to its end.
std::string Unprintable(const Textset& set, std::FILE* text) {
  Needs needs;
  int error = 0;
  if (!Readneeds(text, true, needs, error)) return "The document cannot be read.";
  if (!needs.badbytes.empty())
    return "The text is not UTF-8 (line " + std::to_string(needs.badbytes[0].line) + ").";
  const std::vector<Needed> lacking = Lacking(needs, set.encoding);
  if (lacking.empty()) return "";
  char first[16];
  std::snprintf(first, sizeof first, "U+%04X", static_cast<unsigned>(lacking[0].c));
  return "The font set lacks " + std::to_string(lacking.size()) + " of the text's characters, " +
         first + " first (line " + std::to_string(lacking[0].line) + ").";
}

int Copies(pappl_job_t* job) {
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  const int copies = options ? options->copies : 1;
  papplJobDeletePrintOptions(options);
  return copies;
}

}  // namespace

bool Printtextjob(pappl_job_t* job, pappl_device_t* device, void* data) {
  const std::lock_guard<std::mutex> printing(Joblock(job));
  const auto& set = *static_cast<const Textset*>(data);
  const char* driver = papplPrinterGetDriverName(papplJobGetPrinter(job));
  const PrinterKind kind = driver && std::strcmp(driver, "dots") == 0 ? 1 : 0;
  // A job canceled before it started has no file any more.
  const char* name = papplJobGetFilename(job);
  std::FILE* text = name ? std::fopen(name, "rb") : nullptr;
  if (!text) return Fail(job, PAPPL_JREASON_ERRORS_DETECTED, "The document cannot be read.");
  const std::string why = Unprintable(set, text);
  if (!why.empty()) {
    std::fclose(text);
    return Fail(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, why);
  }
  std::FILE* out = Opendevice(device);
  bool ok = out != nullptr;
  for (int copy = Copies(job); ok && copy > 0 && !papplJobIsCanceled(job); --copy) {
    int readerror = 0;
    ok = std::fseek(text, 0, SEEK_SET) == 0 &&
         Printtext(set, kind, text, out, nullptr, readerror) == statuseof && !std::ferror(out);
  }
  std::fclose(text);
  if (out && !Closedevice(out)) ok = false;
  if (!ok) return Fail(job, PAPPL_JREASON_JOB_CANCELED_AT_DEVICE, "The printer stopped taking data.");
  return true;
}
