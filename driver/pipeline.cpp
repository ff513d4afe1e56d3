// The print job on several threads. Lines are independent once read, so one thread reads them
// into a ring of slots, a few lines to a slot, drawing threads each take every n-th slot, draw
// its lines into a line window of their own and build their printer bytes, and the calling
// thread sends the built lines in order. Each slot passes from reader to drawer to sender
// through its own state, so that no lock is shared by all, and a slot of several lines makes
// one hand-over serve them all.
//
// Reading stays close to the printer: a slot holds one line more for every 4 lines sent, up to
// 32, and the reader keeps at most 6 slots ahead of the sender at first, so at most 6 lines
// are read before the first is sent and memory stays flat. A job whose input or printer fails
// early thus reads what the one-thread job reads.
//
// Waking a sleeping thread costs more than a slot's work on a virtual machine, so a thread
// that finds its slot not ready spins a little before it sleeps, and the reader, which waits
// on the slowest part (most often the printer), sleeps until a quarter of the ring is free
// rather than waking for every slot.
//
// Every byte and message stays where the one-thread job puts it: the page rule and all writes
// happen on the sending thread in line order; the back-ends' reports come from their sending
// step; the source's report of its ending status is written after the last line. A stop is
// looked at before each line is read and before it is sent, and the printer's refusal (which
// only the sender sees) before it is sent, as the one-thread job looks before reading it.
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "driver/printjob.h"

namespace {

// A slot's state: free for the reader, read for its drawer, built for the sender; end (no more
// lines for its drawer) and over (the sender is done) stop whoever waits on it.
enum : int { freed, read, built, end, over };

constexpr int batch = 32;
constexpr int ringslots = 12;  // at least; a whole number of rounds of the drawers
constexpr int spins = 2000;    // about 20 to 50 microseconds

struct Item {
  std::array<GlyphCode, codelinesize> codes;
  bool newpage = false;
  bool nomemory = false;  // building the line ran out of memory
  Linebytes bytes;
};

struct Slot {
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<int> state{freed};  // written under lock, read without it while spinning
  std::array<Item, batch> items;
  int count = 0;      // lines in the slot
  bool last = false;  // the source ended after them
};

struct Pipe {
  Printjob& job;
  const Linesource& source;
  std::vector<Slot> slots;
  int drawers;
  std::atomic<long> sent{0};   // lines sent, for the size of the slots read
  int16_t status = statuseof;  // the source's last status, set before its last slot passes
  const char* report = nullptr;
  bool cut = false;  // the sender ended the job before the source's end

  // Each slot belongs to one drawer: the ring holds a whole number of rounds.
  Pipe(Printjob& j, const Linesource& s, int n)
      : job(j), source(s), slots(n * std::max(1, (ringslots + n - 1) / n)), drawers(n) {}
  Slot& at(long seq) { return slots[seq % static_cast<long>(slots.size())]; }
};

bool Stopped(const Printjob& job) { return job.stop && job.stop->load() != 0; }

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Waits until the slot is in state want, end or over, and returns which; spins first when
// spin is set.
int Await(Slot& s, int want, bool spin = true) {
  const auto ready = [&] {
    const int now = s.state.load(std::memory_order_acquire);
    return now == want || now == end || now == over;
  };
  for (int i = 0; spin && i < spins; ++i, Relax())
    if (ready()) return s.state.load(std::memory_order_acquire);
  std::unique_lock lk(s.lock);
  s.changed.wait(lk, ready);
  return s.state.load(std::memory_order_acquire);
}

// Moves the slot on from state from; false when the sender ended the job meanwhile.
bool Pass(Slot& s, int from, int to) {
  {
    std::lock_guard lk(s.lock);
    if (s.state != from) return false;
    s.state = to;
  }
  s.changed.notify_all();
  return true;
}

// Copies the line the source gave, which it keeps only up to the next read.
void Keep(const Jobline& line, Item& item) {
  int n = 0;
  while (n < codelinesize - 1 && line.codes[n] != 0) ++n;
  std::copy_n(line.codes, n, item.codes.begin());
  item.codes[n] = 0;
  item.newpage = line.newpage;
}

// Fills the slot with up to size lines; false when the source ended (its status kept).
bool Fill(Pipe& p, Slot& s, int size) {
  s.count = 0;
  while (s.count < size) {
    // No line is read once the job is stopped, as the one-thread job reads none.
    Jobline line;
    const int16_t status = Stopped(p.job) ? statusstopped : p.source(line);
    if (status != statusok) {
      p.status = status, p.report = line.report;
      return false;
    }
    Keep(line, s.items[s.count++]);
  }
  return true;
}

// Waits until slot seq may be filled; false when the sender is done. The sender frees slots in
// order, and at most ahead slots are read beyond those it has freed: 6 at first, so that a job
// whose input or printer fails early reads what the one-thread job reads, the whole ring once
// lines flow. When it must wait, the reader sleeps until a quarter of the ring is free.
bool Mayfill(Pipe& p, long seq) {
  const long ring = static_cast<long>(p.slots.size());
  const long sentlines = p.sent.load(std::memory_order_relaxed);
  const long ahead = std::clamp(6 + sentlines / 8, std::min(6L, ring), ring);
  if (seq < ahead) return Await(p.at(seq), freed) != over;
  const long sent = seq - ahead;  // freed before slot seq is filled
  if (p.at(sent).state.load(std::memory_order_acquire) != freed) {
    const long lag = std::clamp(ring / 4, 1L, ahead);
    if (Await(p.at(sent + lag - 1), freed, false) == over) return false;
  }
  return Await(p.at(sent), freed) != over && Await(p.at(seq), freed) != over;
}

// Reads every line into the ring, then marks the next slot of every drawer with the end.
void Readall(Pipe& p) {
  long seq = 0;
  for (bool more = true; more; ++seq) {
    if (!Mayfill(p, seq)) return;
    Slot& s = p.at(seq);
    const long size = std::clamp(1 + p.sent.load(std::memory_order_relaxed) / 4, 1L, long{batch});
    more = Fill(p, s, static_cast<int>(size));
    s.last = !more;
    if (!Pass(s, freed, read)) return;
  }
  for (long e = seq; e < seq + p.drawers; ++e)
    if (Await(p.at(e), freed) == over || !Pass(p.at(e), freed, end)) return;
}

void Draw(Pipe& p, int first, Window& w) {
  for (long seq = first;; seq += p.drawers) {
    Slot& s = p.at(seq);
    if (Await(s, read) != read) return;
    for (int i = 0; i < s.count; ++i) {
      Item& item = s.items[i];
      Drawline(w, *p.job.fonts, item.codes.data());
      try {
        item.nomemory = false;
        Buildline(p.job, w, item.bytes);
      } catch (const std::bad_alloc&) {
        item.nomemory = true;  // thrown on the sender's thread at the line's turn
      }
    }
    if (!Pass(s, read, built)) return;
  }
}

// The status of a job that the sender ends before the source's end: as the one-thread job,
// which looks at the stop and the printer's refusal before it reads each line.
int16_t Cutshort(Pipe& p) {
  p.cut = true;
  return p.job.refused ? statusrefused : statusstopped;
}

bool Ending(const Pipe& p) { return Stopped(p.job) || p.job.refused; }

struct Streamlock {
  FILE* f;
  explicit Streamlock(FILE* stream) : f(stream) { flockfile(f); }
  ~Streamlock() { funlockfile(f); }
  Streamlock(const Streamlock&) = delete;
  Streamlock& operator=(const Streamlock&) = delete;
};

void Prefetch(const std::vector<uint8_t>& bytes) {
  for (size_t at = 0; at < bytes.size(); at += 64) __builtin_prefetch(bytes.data() + at);
}

// Sends the lines in order until the source's end, a stop or a refusal; returns the job's
// status.
int16_t Sendall(Pipe& p) {
  long sent = 0;
  for (long seq = 0;; ++seq) {
    Slot& s = p.at(seq);
    Await(s, built);
    // The stream's lock once for the slot, not once for each of its writes.
    const Streamlock lock(p.job.out);
    for (int i = 0; i < s.count; ++i, ++sent) {
      if (Ending(p)) return Cutshort(p);
      if (s.items[i].nomemory) throw std::bad_alloc();
      // The next line was built on another processor: have it on its way to this one's cache.
      if (i + 1 < s.count) Prefetch(s.items[i + 1].bytes.bytes);
      Sendline(p.job, s.items[i].newpage, s.items[i].bytes);
    }
    p.sent.store(sent, std::memory_order_relaxed);
    if (s.last) return Ending(p) ? Cutshort(p) : p.status;
    Pass(s, built, freed);
  }
}

// Line windows for the drawing threads; none when one cannot be had.
std::vector<Window*> Windows(int n) {
  std::vector<Window*> ws;
  ws.reserve(n);
  const Point size{line75.width, line75.height};
  for (int i = 0; i < n; ++i) {
    Window* w = Newwindow(&size);
    if (w == nowindow) break;
    ws.push_back(w);
  }
  if (static_cast<int>(ws.size()) < n) {
    for (Window* w : ws) Freewindow(w);
    ws.clear();
  }
  return ws;
}

// Ends the drawing threads and the reader, wherever they wait.
void Finish(Pipe& p, std::vector<std::thread>& threads) {
  for (Slot& s : p.slots) {
    {
      std::lock_guard lk(s.lock);
      s.state = over;
    }
    s.changed.notify_all();
  }
  for (std::thread& t : threads) t.join();
}

// Starts the drawers, then the reader, so that no line is read unless all of them run.
bool Start(Pipe& p, const std::vector<Window*>& windows, std::vector<std::thread>& threads) {
  try {
    threads.reserve(p.drawers + 1);
    for (int i = 0; i < p.drawers; ++i)
      threads.emplace_back([&p, i, w = windows[i]] { Draw(p, i, *w); });
    threads.emplace_back([&p] { Readall(p); });
    return true;
  } catch (const std::exception&) {  // no thread or no memory for one
    Finish(p, threads);
    return false;
  }
}

// The pipeline's parts, or none when their memory cannot be had.
std::unique_ptr<Pipe> Newpipe(Printjob& job, const Linesource& source, std::vector<Window*>& windows) {
  try {
    windows = Windows(job.threads);
    if (!windows.empty()) return std::make_unique<Pipe>(job, source, job.threads);
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

// The processors this process may run on: those of its affinity mask where the system keeps
// one (taskset, a container's CPU set), otherwise all of them.
int Processors() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

int Linethreads() {
  if (const char* v = std::getenv("GLYPHPRINT_THREADS"); v && *v) return std::max(0, std::atoi(v));
  return std::clamp(Processors() - 2, 0, 6);
}

int16_t Printthreaded(Printjob& job, const Linesource& source) {
  std::vector<Window*> windows;
  const std::unique_ptr<Pipe> p = Newpipe(job, source, windows);
  std::vector<std::thread> threads;
  if (!p || !Start(*p, windows, threads)) {
    for (Window* w : windows) Freewindow(w);
    return Printlines(job, source);
  }
  int16_t status;
  try {
    status = Sendall(*p);
  } catch (const std::bad_alloc&) {
    Finish(*p, threads);
    for (Window* w : windows) Freewindow(w);
    throw;
  }
  Finish(*p, threads);
  for (Window* w : windows) Freewindow(w);
  if (!p->cut && p->report) Putmessage(p->report);
  return status;
}
