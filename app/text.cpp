#include "app/text.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/bands.h"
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
long Countpages(const Textset& set, const Textprinter& where, std::FILE* text,
                const std::atomic<int>* stop) {
  cookie_io_functions_t io{};
  io.write = Discard;
  std::FILE* nothing = fopencookie(nullptr, "wb", io);
  if (!nothing) return -1;
  int readerror = 0;
  long pages = 0;
  const bool whole = std::fseek(text, 0, SEEK_SET) == 0 &&
                     Printtext(set, where, text, nothing, stop, readerror, &pages) == statuseof;
  std::fclose(nothing);
  return whole ? pages : -1;
}

// Where a job's text prints, and its copies; why not when no set is there for it.
struct Textjob {
  const Printerkind* kind = nullptr;
  const Textset* set = nullptr;
  const Papersize* paper = &letter;
  Packing packing = Packing::none;
  int copies = 1;
  std::string why;
};

std::string Dpi(const Printerkind& k) { return Dpiname(k.xdpi, k.ydpi); }

Textjob Textjobof(pappl_job_t* job, const Textsets& sets) {
  Textjob t;
  pappl_printer_t* printer = papplJobGetPrinter(job);
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(printer, &data);
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  if (!options) return t.why = "The job's options cannot be read.", t;
  const Backend backend = Backendof(printer);
  const auto kindat = [&](int x, int y) { return Bandkind(backend, x, y); };
  const auto setof = [&](const Printerkind* k) { return k ? sets.of[k - printerkinds] : nullptr; };
  ipp_attribute_t* quality = papplJobGetAttribute(job, "print-quality");
  if (data.num_resolution == 1 || papplJobGetAttribute(job, "printer-resolution")) {
    const Resolution dots = Jobdots(job, *options, data, {});
    t.kind = kindat(dots.x, dots.y);
  } else if (quality && ippGetInteger(quality, 0) == IPP_QUALITY_DRAFT) {
    t.kind = kindat(data.x_resolution[0], data.y_resolution[0]);
  } else {
    // The finest the driver takes that has a set, as a text prints sharpest there: normal
    // quality too, which CUPS names in every job.
    for (int i = 0; i < data.num_resolution; ++i)
      if (const Printerkind* k = kindat(data.x_resolution[i], data.y_resolution[i]);
          k && setof(k) && (!t.kind || k->xdpi * k->ydpi > t.kind->xdpi * t.kind->ydpi))
        t.kind = k;
    if (!t.kind) t.kind = kindat(data.x_resolution[0], data.y_resolution[0]);
  }
  if (!t.kind) {
    t.why = "The printer has no resolution text prints at.";
  } else if (!(t.set = setof(t.kind))) {
    t.why = "No font set for text at " + Dpi(*t.kind) + " dpi: " + sets.why[t.kind - printerkinds];
  } else if (!Fixedline(*t.kind)) {
    if (std::strcmp(options->media.size_name, "iso_a4_210x297mm") == 0) t.paper = Papernamed("a4");
    t.packing = t.kind->backend == Backend::raster ? Jobpacking(job, *options) : Packing::none;
  }
  t.copies = std::max(1, options->copies);
  papplJobDeletePrintOptions(options);
  return t;
}

// A set directory as loaded: the set, or why it did not load.
struct Loaded {
  std::string dir;
  Textset* set;
  std::string why;
};

// The set found for kind from dir, loaded once for every kind it serves; null with why when
// there is none for the kind.
Textset* Setfor(Textsets& sets, const std::string& dir, const Printerkind& kind,
                std::vector<Loaded>& loaded, std::string& why) {
  const std::string at = Setdirectory(dir, kind);
  auto found = std::find_if(loaded.begin(), loaded.end(), [&](const Loaded& l) { return l.dir == at; });
  if (found == loaded.end()) {
    Loaded l{at, nullptr, ""};
    if ((l.set = Newtextset(at, l.why))) sets.owned.push_back(l.set);
    found = loaded.insert(loaded.end(), l);
  }
  why = found->set ? Unfit(found->set->map.identity, kind) : found->why;
  return why.empty() ? found->set : nullptr;
}

}  // namespace

Textsets* Newtextsets(const std::string& dir, std::string& error) {
  auto* sets = new Textsets;
  std::vector<Loaded> loaded;
  bool any = false;
  for (size_t i = 0; i < std::size(printerkinds); ++i) {
    if (printerkinds[i].bandrows == 0) continue;
    sets->of[i] = Setfor(*sets, dir, printerkinds[i], loaded, sets->why[i]);
    any = any || sets->of[i];
  }
  if (any) return sets;
  error = sets->why[&laserkind - printerkinds];
  Freetextsets(sets);
  return nullptr;
}

void Freetextsets(Textsets* sets) {
  if (!sets) return;
  for (Textset* set : sets->owned) Freetextset(set);
  delete sets;
}

bool Printtextjob(pappl_job_t* job, pappl_device_t* device, void* data) {
  const Textjob t = Textjobof(job, *static_cast<const Textsets*>(data));
  if (!t.set) return Failjob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, t.why);
  // A job canceled before it started has no file any more.
  const char* name = papplJobGetFilename(job);
  std::FILE* text = name ? std::fopen(name, "rb") : nullptr;
  if (!text) return Failjob(job, PAPPL_JREASON_ERRORS_DETECTED, "The document cannot be read.");
  Documentset doc;
  const std::string why = Unprintable(job, *t.set, name, text, doc);
  if (!why.empty()) {
    std::fclose(text);
    return Failjob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, why);
  }
  const Textset& with = doc.set ? *doc.set : *t.set;
  const Textprinter where{t.kind, Pagefor(with, *t.kind, *t.paper), t.packing};
  papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Printing the text at %s dpi, %s rows.", Dpi(*t.kind).c_str(),
              Packingname(t.packing));
  std::FILE* out = Opendevice(device);
  int16_t status = out ? statuseof : statusrefused;
  {
    const Cancelwatch watch(job);
    const long count = out ? Countpages(with, where, text, watch.flag()) : -1;
    if (count > 0) papplJobSetImpressions(job, static_cast<int>(count));
    if (count > 0 && count * t.copies > static_cast<long>(maxpages)) {
      std::fclose(text);
      Freetextset(doc.set);
      Closedevice(out);
      return Failjob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
                     "The document has more pages than the printer takes in one job.");
    }
    for (int copy = 0; status == statuseof && copy < t.copies && !watch.flag()->load(); ++copy) {
      int readerror = 0;
      long pages = 0;
      status = std::fseek(text, 0, SEEK_SET) == 0
                   ? Printtext(with, where, text, out, watch.flag(), readerror, &pages)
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
