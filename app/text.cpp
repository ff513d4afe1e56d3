#include "app/text.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <string>
#include <thread>

#include "app/device.h"
#include "app/drivers.h"
#include "app/failjob.h"
#include "text/needs.h"

namespace {

// The job's cancel as the flag Printtext reads between lines, looked at every 50 ms while
// the text prints (PAPPL has no callback for it).
class Cancelwatch {
 public:
  explicit Cancelwatch(pappl_job_t* job)
      : thread_([this, job] {
          std::unique_lock<std::mutex> hold(lock_);
          while (!done_ && !(stop_ = papplJobIsCanceled(job) ? 1 : 0))
            wake_.wait_for(hold, std::chrono::milliseconds(50));
        }) {}
  ~Cancelwatch() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  const std::atomic<int>* flag() const { return &stop_; }

 private:
  std::atomic<int> stop_{0};
  bool done_ = false;
  std::mutex lock_;
  std::condition_variable wake_;
  std::thread thread_;
};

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
  const auto& set = *static_cast<const Textset*>(data);
  const PrinterKind kind = Languageof(papplJobGetPrinter(job)) == Language::dots ? 1 : 0;
  // A job canceled before it started has no file any more.
  const char* name = papplJobGetFilename(job);
  std::FILE* text = name ? std::fopen(name, "rb") : nullptr;
  if (!text) return Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, "The document cannot be read.");
  const std::string why = Unprintable(set, text);
  if (!why.empty()) {
    std::fclose(text);
    return Failjob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, why);
  }
  std::FILE* out = Opendevice(device);
  int16_t status = out ? statuseof : statusrefused;
  {
    const Cancelwatch watch(job);
    const int copies = Copies(job);
    for (int copy = 0; status == statuseof && copy < copies && !watch.flag()->load(); ++copy) {
      int readerror = 0;
      long pages = 0;
      status = std::fseek(text, 0, SEEK_SET) == 0
                   ? Printtext(set, kind, text, out, watch.flag(), readerror, &pages)
                   : statuserror;
      if (copy == 0) papplJobSetImpressions(job, static_cast<int>(pages));
      papplJobSetImpressionsCompleted(job, static_cast<int>(pages));
    }
  }
  std::fclose(text);
  const bool sent = out && Closedevice(out);
  if (status == statuserror)
    return Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, "The document cannot be read.");
  if (!sent || (status != statuseof && status != statusstopped))
    return Failjob(job, PAPPL_JREASON_JOB_CANCELED_AT_DEVICE, "The printer stopped taking data.");
  return true;
}
