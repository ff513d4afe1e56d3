#include "app/text.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <string>
#include <thread>

#include "app/device.h"
#include "app/drivers.h"
#include "app/failjob.h"
#include "app/raster.h"
#include "fontsrc/documentset.h"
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

// Why the text cannot be printed, empty when it can; text is read to its end. When set lacks
// characters of it, doc gets a set built for it as glyphlp builds one, which prints what no
// font has as a box.
std::string Unprintable(pappl_job_t* job, const Textset& set, const char* name, std::FILE* text,
                        Documentset& doc) {
  Needs needs;
  int error = 0;
  if (!Readneeds(text, true, needs, error)) return "The document cannot be read.";
  if (!needs.badbytes.empty())
    return "The text is not UTF-8 (line " + std::to_string(needs.badbytes[0].line) + ").";
  const std::vector<Needed> lacking = Lacking(needs, set.encoding);
  if (lacking.empty()) return "";
  std::string why;
  if (!Newdocumentset(set.map.identity, Defaultfallbacks(), {name}, doc, why)) return why;
  papplLogJob(job, PAPPL_LOGLEVEL_INFO,
              "The font set lacks %zu of the text's characters: printing with a set built for it.",
              lacking.size());
  return "";
}

ssize_t Discard(void*, const char*, size_t n) { return static_cast<ssize_t>(n); }

// The text's pages, set once into nothing: PAPPL knows no count of a text before it prints,
// and a text longer than the printer takes must be refused before its first page, as a
// raster's announced count is (a 2 GB text ran to 230,000 pages). -1 when it could not be set
// to its end (stopped, unreadable): the printing pass says why.
long Countpages(const Textset& set, const Printerkind& kind, std::FILE* text,
                const std::atomic<int>* stop) {
  cookie_io_functions_t io{};
  io.write = Discard;
  std::FILE* nothing = fopencookie(nullptr, "wb", io);
  if (!nothing) return -1;
  int readerror = 0;
  long pages = 0;
  const bool whole = std::fseek(text, 0, SEEK_SET) == 0 &&
                     Printtext(set, Textprinter{&kind}, text, nothing, stop, readerror, &pages) == statuseof;
  std::fclose(nothing);
  return whole ? pages : -1;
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
  // Text prints at the 75-dpi line of the laser kind or the dot printer's, whatever the raster
  // resolution the driver is set to.
  const Printerkind& kind =
      Backendof(papplJobGetPrinter(job)) == Backend::columns ? dotskind : laserkind;
  // A job canceled before it started has no file any more.
  const char* name = papplJobGetFilename(job);
  std::FILE* text = name ? std::fopen(name, "rb") : nullptr;
  if (!text) return Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, "The document cannot be read.");
  Documentset doc;
  const std::string why = Unprintable(job, set, name, text, doc);
  if (!why.empty()) {
    std::fclose(text);
    return Failjob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, why);
  }
  const Textset& with = doc.set ? *doc.set : set;
  std::FILE* out = Opendevice(device);
  int16_t status = out ? statuseof : statusrefused;
  {
    const Cancelwatch watch(job);
    const int copies = Copies(job);
    const long count = out ? Countpages(with, kind, text, watch.flag()) : -1;
    if (count > 0) papplJobSetImpressions(job, static_cast<int>(count));
    if (count > 0 && count * copies > static_cast<long>(maxpages)) {
      std::fclose(text);
      Freetextset(doc.set);
      Closedevice(out);
      return Failjob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
                     "The document has more pages than the printer takes in one job.");
    }
    for (int copy = 0; status == statuseof && copy < copies && !watch.flag()->load(); ++copy) {
      int readerror = 0;
      long pages = 0;
      status = std::fseek(text, 0, SEEK_SET) == 0
                   ? Printtext(with, Textprinter{&kind}, text, out, watch.flag(), readerror, &pages)
                   : statuserror;
      papplJobSetImpressionsCompleted(job, static_cast<int>(pages));
    }
  }
  std::fclose(text);
  Freetextset(doc.set);
  const bool sent = out && Closedevice(out);
  if (status == statuserror)
    return Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, "The document cannot be read.");
  if (!sent || (status != statuseof && status != statusstopped))
    return Failjob(job, PAPPL_JREASON_JOB_CANCELED_AT_DEVICE, "The printer stopped taking data.");
  return true;
}
