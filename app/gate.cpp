#include "app/gate.h"

#include <dlfcn.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "app/failjob.h"

// PAPPL's own entry point, which the definition below stands in for.
extern "C" void* _papplJobProcess(pappl_job_t* job);

namespace {

using Processfn = void* (*)(pappl_job_t*);
Processfn realprocess = nullptr;

// What the gate knows of a printer: the jobs a thread has taken (the newest few thousand: a
// second thread for a job comes within moments of the first), the job printing, and whether
// a job thread waits for it to end.
struct Printergate {
  std::set<int> taken;
  pappl_job_t* printing = nullptr;
  bool waiting = false;
};
constexpr size_t remembered = 4096;

std::mutex lock;
std::condition_variable turn;
std::map<int, Printergate> gates;  // by printer id
thread_local pappl_job_t* current = nullptr;

// The printer's next job: its pending job with the lowest id that no thread has taken and
// whose document is all spooled (a job is pending while its document still arrives).
pappl_job_t* Nextjob(pappl_printer_t* printer, const Printergate& gate) {
  struct Look {
    const Printergate& gate;
    pappl_job_t* next;
  } look{gate, nullptr};
  papplPrinterIterateActiveJobs(
      printer,
      [](pappl_job_t* j, void* data) {
        auto& l = *static_cast<Look*>(data);
        if (papplJobGetState(j) == IPP_JSTATE_PENDING && papplJobGetFilename(j) &&
            !l.gate.taken.count(papplJobGetID(j)) &&
            (!l.next || papplJobGetID(j) < papplJobGetID(l.next)))
          l.next = j;
      },
      &look, 1, 0);
  return look.next;
}

void Take(Printergate& gate, pappl_job_t* job) {
  gate.taken.insert(papplJobGetID(job));
  if (gate.taken.size() > remembered) gate.taken.erase(gate.taken.begin());
  gate.printing = job;
  current = job;
}

// A thread PAPPL started for one of the printer's jobs prints the printer's next job once no
// other is printing, whichever job PAPPL started it for: PAPPL 1.3 starts the newest pending
// job first. Null when this thread prints nothing: another thread already waits for the
// printer (the end of every job starts a thread for the next one), or no job is pending.
pappl_job_t* Enterthread(pappl_job_t* job, int& printerid) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  pappl_system_t* system = papplPrinterGetSystem(printer);
  printerid = papplPrinterGetID(printer);
  std::unique_lock<std::mutex> hold(lock);
  Printergate& gate = gates[printerid];
  if (gate.waiting) return nullptr;
  gate.waiting = true;
  pappl_job_t* next = nullptr;
  while (gate.printing) turn.wait(hold);
  // The printer is looked up afresh: it may have been deleted meanwhile.
  printer = papplSystemFindPrinter(system, nullptr, printerid, nullptr);
  if (printer) next = Nextjob(printer, gate);
  if (next) Take(gate, next);
  gate.waiting = false;
  turn.notify_all();
  return next;
}

void Leave(int printerid) {
  const std::lock_guard<std::mutex> hold(lock);
  gates[printerid].printing = nullptr;
  current = nullptr;
  turn.notify_all();
}

}  // namespace

extern "C" void* _papplJobProcess(pappl_job_t* job) {
  int printer = 0;
  if (pappl_job_t* next = Enterthread(job, printer)) {
    Printableformat(next);  // PAPPL then aborts a job it is false for, with this reason
    realprocess(next);
    Leave(printer);
  }
  return nullptr;
}

std::string Opengate() {
  realprocess = reinterpret_cast<Processfn>(dlsym(RTLD_NEXT, "_papplJobProcess"));
  if (!realprocess) return "PAPPL's job thread entry point is not there";
  // PAPPL reaches it through its symbol table: this definition must be the one it finds.
  if (dlsym(RTLD_DEFAULT, "_papplJobProcess") != reinterpret_cast<void*>(&_papplJobProcess))
    return "the program does not export its job thread entry point";
  return "";
}

pappl_job_t* Currentjob() { return current; }

void Startwaiting(pappl_system_t* system) {
  papplSystemIteratePrinters(
      system,
      [](pappl_printer_t* printer, void*) {
        pappl_job_t* next = nullptr;
        {
          const std::lock_guard<std::mutex> hold(lock);
          next = Nextjob(printer, gates[papplPrinterGetID(printer)]);
        }
        // As PAPPL starts a job, on a thread of its own: the gate picks the job.
        if (next) std::thread(_papplJobProcess, next).detach();
      },
      nullptr);
}

bool Printing() {
  const std::lock_guard<std::mutex> hold(lock);
  for (const auto& [id, gate] : gates)
    if (gate.printing) return true;
  return false;
}
