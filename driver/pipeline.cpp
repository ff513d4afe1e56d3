// The print job on several threads. Lines are independent once read, so the calling thread
// reads them into slots, a few lines to a slot, drawing threads take whole slots and draw and
// build their lines, each in a line window of its own, and the calling thread sends the built
// lines in order.
//
// The calling thread never waits long on a drawing thread: a line that no drawing thread has
// taken it draws itself (and with it the rest of its slot); while a drawing thread is at work
// on the line it is to send, it draws the lines after it that no thread has taken; and a line
// that a drawing thread has not finished within about two lines' drawing time (a thread the
// system has put aside, on a busy machine) it draws again itself. So a job whose drawing threads fall behind
// goes on at the pace of the job in turn. A drawing thread with nothing to draw sleeps on a
// condition variable, and is woken when some 200 microseconds of drawing wait for it (or the
// caller finds a slot no thread has touched); it never spins.
//
// How many threads draw: with Printjob::threads at linethreadsauto, none at first: the job
// starts in turn and measures its time and CPU time a line and what
// drawing a line costs against the rest of its work on the calling thread (reading the line and
// sending it, the printer's writes included). It then tries as many drawing threads as let the
// drawing keep up with that rest, up to the processors it may run on less the calling thread
// (Mostlinethreads), and none when drawing is less than a quarter of it (a slow printer: the
// threads would save next to nothing) or when the machine is busy: the job in turn had under
// 85 % of a processor, the system took the processor from it for other work, or no processor
// it may run on is free (the threads would wait their turn for a processor beside the caller
// and other work, and lose it as often). It keeps them while a
// line goes at least 5 % faster for under 20 % more CPU time (the lines they draw must still
// travel to the calling thread's cache) and the caller keeps its processor, otherwise it goes
// on in turn; about every tenth of a second it measures itself in turn again (after trials
// that did not pay, up to eight times as seldom). Each measure takes some 8 ms. A short job
// never starts a thread. With a number, exactly that many draw from the first line.
//
// Reading stays close to the printer: at most 6 lines are read ahead of the line being sent at
// first, one more for every 8 sent, so memory stays flat and a job whose input or printer
// fails early reads what the one-thread job reads.
//
// Every byte and message stays where the one-thread job puts it: the page rule and all writes
// happen on the calling thread in line order; the back-ends' reports come from their sending
// step; the source's report of its ending status is written after the last line. A stop is
// looked at before each line is read and before it is sent, and the printer's refusal before
// it is sent, as the one-thread job looks before reading.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "driver/printjob.h"

namespace {

constexpr int batch = 32;          // lines in a slot at most
constexpr int poolslots = 12;      // slots read ahead, being drawn or being sent
constexpr int mostthreads = 6;
// The job's own choice of threads: lines in turn before it first measures; the time (ns) left
// to settle after a change and the time measured, each at least fewest lines; the measured
// stretches a choice is kept before the job measures itself in turn again.
constexpr long firstlook = 32, fewest = 64, settletime = 1000000, stretchtime = 8000000;
constexpr int keepfor = 12;
// Threads are kept while they make a line this much faster for at most this much more CPU
// (the trials and their threads' start cost some more: the whole job stays within 1.3 times).
constexpr double fasterby = 0.95, costlier = 1.2;
// Threads are tried only when the job in turn had at least this share of a processor, and
// none of its time was taken by other work.
constexpr double ownshare = 0.85;
// A line a drawing thread has taken is waited for about as long as drawing two lines takes,
// within these bounds (ns), before the caller draws it again.
constexpr long shortestwait = 500, longestwait = 4000;
// A sleeping drawing thread is woken when this much drawing (ns) is queued, so that a thread
// faster than the caller draws a good stretch each time it is woken rather than a slot.
constexpr long wakework = 200000;

// A slot's state: free for the caller to fill, being filled, ready to be drawn and sent.
enum : int { freed, filling, ready };

struct Item {
  std::array<GlyphCode, codelinesize> codes;
  bool newpage = false;
  bool nomemory = false;  // building the line ran out of memory
  Linebytes bytes;
};

// What the caller looks at while a drawing thread writes a line stands in cache lines of its
// own: a read of a line that a thread is writing takes the line from that thread's cache, and
// every write after it must take it back (the line's bytes as they grow, above all).
struct Slot {
  std::array<Item, batch> items;
  alignas(64) std::array<std::atomic<bool>, batch> done{};  // line i built by a drawing thread
  alignas(64) std::atomic<int> claim{0};  // the next line a drawing thread may take
  alignas(64) std::atomic<int> state{freed};
  std::atomic<int> inside{0};  // drawing threads at work in the slot
  int count = 0;
  bool last = false;  // the source ended after these lines
};

long Clock(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec * 1000000000L + t.tv_nsec;
}
long Now() { return Clock(CLOCK_MONOTONIC); }
// The process's CPU time, every thread's.
long Cputime() { return Clock(CLOCK_PROCESS_CPUTIME_ID); }
// The times the system took the processor from the calling thread to run other work.
long Preemptions() {
#ifdef RUSAGE_THREAD
  rusage u;
  if (getrusage(RUSAGE_THREAD, &u) == 0) return u.ru_nivcsw;
#endif
  return 0;
}

struct Pipe {
  Printjob& job;
  std::vector<Slot> pool;
  // The pool index of slot number seq, for the drawing threads: those numbered below
  // published are queued, and taken is the next one a drawing thread takes.
  std::array<std::atomic<int>, 2 * poolslots> queue{};
  std::atomic<long> published{0}, taken{0};
  std::atomic<int> active{0};  // the drawing threads that take slots: those numbered below
  std::mutex lock;
  std::condition_variable wake;
  int sleepers = 0;   // under lock
  bool over = false;  // under lock: the drawing threads end
  // The drawing threads' time at work (ns) and lines drawn, since the caller last looked.
  std::atomic<long> drawns{0}, drawnlines{0};

  explicit Pipe(Printjob& j) : job(j), pool(poolslots) {}
};

bool Stopped(const Printjob& job) { return job.stop && job.stop->load() != 0; }
bool Ending(const Printjob& job) { return Stopped(job) || job.refused; }

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Copies the line the source gave, which it keeps only up to the next read.
void Keep(const Jobline& line, Item& item) {
  int n = 0;
  while (n < codelinesize - 1 && line.codes[n] != 0) ++n;
  std::copy_n(line.codes, n, item.codes.begin());
  item.codes[n] = 0;
  item.newpage = line.newpage;
}

// A thread's line window and the glyphs drawn on it.
struct Drawer {
  Window* w;
  Glyphcells* cells;
};

void Free(const Drawer& d) {
  Freewindow(d.w);
  Freeglyphcells(d.cells);
}

// Draws the item's codes on the drawer's window and builds them into bytes; false when that
// ran out of memory (thrown on the calling thread at the line's turn).
bool Build(const Printjob& job, const Drawer& d, const Item& item, Linebytes& bytes) {
  Window& w = *d.w;
  Drawline(w, *job.fonts, item.codes.data(), job.page.line, d.cells);
  try {
    Buildline(job, w, bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Drawing thread number id: takes the queued slots in order and draws the lines no one has.
void Draw(Pipe& p, int id, const Drawer& d) {
  for (;;) {
    long seq = p.taken.load();
    if (id < p.active.load() && seq < p.published.load()) {
      if (!p.taken.compare_exchange_weak(seq, seq + 1)) continue;
      Slot& s = p.pool[p.queue[seq % p.queue.size()].load()];
      // The slot may have been sent and filled again since it was queued as seq: whatever it
      // holds, it is drawn only while it stays ready, and the claims share out its lines.
      s.inside.fetch_add(1);
      if (s.state.load() == ready) {
        const long start = Now();
        long lines = 0;
        for (int i; (i = s.claim.fetch_add(1)) < s.count; ++lines) {
          Item& item = s.items[i];
          item.nomemory = !Build(p.job, d, item, item.bytes);
          s.done[i].store(true, std::memory_order_release);
        }
        p.drawns.fetch_add(Now() - start, std::memory_order_relaxed);
        p.drawnlines.fetch_add(lines, std::memory_order_relaxed);
      }
      s.inside.fetch_sub(1);
      continue;
    }
    std::unique_lock lk(p.lock);
    if (p.over) return;
    if (id < p.active.load() && p.taken.load() < p.published.load()) continue;
    ++p.sleepers;
    p.wake.wait(lk);
    --p.sleepers;
  }
}

void Prefetch(const std::vector<uint8_t>& bytes) {
  for (size_t at = 0; at < bytes.size(); at += 64) __builtin_prefetch(bytes.data() + at);
}

struct Streamlock {
  FILE* f;
  explicit Streamlock(FILE* stream) : f(stream) { flockfile(f); }
  ~Streamlock() { funlockfile(f); }
  Streamlock(const Streamlock&) = delete;
  Streamlock& operator=(const Streamlock&) = delete;
};

// The processors this process may run on: those of its affinity mask where the system keeps
// one (taskset, a container's CPU set), otherwise all of them.
int Processors() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

// The threads of the whole system that run or wait for a processor now, the caller among them
// (the fourth field of /proc/loadavg, "running/all"); -1 when it cannot be read.
long Runnable() {
  char buf[128];
  const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  const char* p = buf;
  for (int field = 0; field < 3 && p; ++field)
    if ((p = std::strchr(p, ' '))) ++p;
  return p && *p >= '0' && *p <= '9' ? std::strtol(p, nullptr, 10) : -1;
}

// The calling thread's part: reading, sending, drawing what no drawing thread drew, and
// choosing how many draw.
struct Sender {
  Pipe& p;
  Printjob& job;
  const Linesource& source;
  std::vector<Drawer> drawers;  // the drawing threads'
  std::vector<std::thread> threads;
  bool fixed;      // exactly wanted threads, from the first line
  int wanted = 0;  // drawing threads the job takes now
  int most;        // at most
  int processors = Processors();  // those the job may run on
  // The slots read and not yet sent, in order: numbers sendseq to readseq - 1.
  std::array<int, poolslots> order{};
  long sendseq = 0, readseq = 0;
  int queuedlines = 0;
  long sent = 0;
  int16_t status = statusok;  // the source's, once it has ended
  const char* report = nullptr;
  bool ended = false;     // the source has ended
  bool cutshort = false;  // the caller ended the job before the source's end
  // Since the job last looked: its start (wall and CPU time), the caller's own drawing (ns,
  // every eighth line timed) and waiting, the lines the caller drew and those it sent.
  long lookstart = 0, lookcpu = 0, owndraw = 0, waited = 0, ownlines = 0, sentsince = 0;
  long lookpreempted = 0;  // the calling thread's preemptions at the start
  long nextlook = firstlook;  // the lines sent at the next look
  long linedraw = 1000;       // ns that drawing a line takes, as last measured
  long wakelines = batch;     // lines queued that wake a sleeping drawing thread
  // The choice: measuring the job in turn, trying threads, keeping them, or keeping to the job
  // in turn; when settling, the next look only starts the measuring.
  enum { measuring, trying, keeping, holding } phase = measuring;
  bool settling = true;
  int holds = 0, rejected = 0;
  double turnwall = 0, turncpu = 0;  // ns a line in turn, wall and CPU time

  Sender(Pipe& pipe, const Linesource& s, bool exact, int n)
      : p(pipe), job(pipe.job), source(s), fixed(exact), wanted(exact ? n : 0), most(n) {}

  // Whether the system runs fewer threads, the caller among them, than the processors this job
  // may run on: a processor a drawing thread would not take from other work. The count is the
  // whole system's, whatever processors the job may use, so a job kept to a few of them stays
  // in turn while work runs on the others.
  bool Processorfree() const {
    const long runnable = Runnable();
    return runnable < 0 || runnable < processors;
  }

  // Starts drawing threads up to wanted; false when one more could not be had.
  bool Grow() {
    while (static_cast<int>(threads.size()) < wanted) {
      const Point size{job.page.line.width, job.page.line.height};
      Window* w = Newwindow(&size);
      if (w == nowindow) return false;
      const Drawer d{w, Newglyphcells()};
      try {
        drawers.push_back(d);
      } catch (const std::bad_alloc&) {
        Free(d);
        return false;
      }
      try {
        threads.emplace_back([this, id = static_cast<int>(threads.size()), d] { Draw(p, id, d); });
      } catch (const std::exception&) {  // no thread, or no memory for one
        drawers.pop_back();
        Free(d);
        return false;
      }
    }
    return true;
  }

  void Setactive() {
    p.active.store(std::min(wanted, static_cast<int>(threads.size())));
    std::lock_guard lk(p.lock);
    if (p.sleepers) p.wake.notify_all();
  }

  // The job chooses its threads by measuring itself: in turn, then with as many drawing
  // threads as let the drawing keep up with the rest of the caller's work per line (none when
  // drawing is less than a quarter of that rest). The threads are kept when a line goes
  // faster with them for not much more CPU time, otherwise the job keeps to itself; either way
  // for a while, then it measures itself in turn again (the machine's load, the printer's pace
  // and the lines change as it goes).
  void Look() {
    const long now = Now(), cpu = Cputime(), preempted = Preemptions();
    // Other work took the caller's processor: the processors are shared.
    const bool shared = preempted != lookpreempted;
    const long lines = p.drawnlines.exchange(0) + ownlines;
    const long drawing = p.drawns.exchange(0) + owndraw;
    const long rest = now - lookstart - owndraw - waited;
    double suggested = 0;
    if (lines > 0 && sentsince > 0 && rest > 0) {
      linedraw = std::max(1L, drawing / lines);
      wakelines = std::clamp(wakework / linedraw, long{batch} / 2, long{poolslots} * batch / 2);
      suggested = static_cast<double>(linedraw) / (static_cast<double>(rest) / sentsince);
    }
    const double wall = sentsince ? static_cast<double>(now - lookstart) / sentsince : 0;
    const double cost = sentsince ? static_cast<double>(cpu - lookcpu) / sentsince : 0;
    // The next look in lines: some milliseconds' worth at the pace just measured.
    const auto lines_for = [&](long ns) {
      return std::max(fewest, wall > 0 ? static_cast<long>(ns / wall) : fewest);
    };
    long next = lines_for(stretchtime);
    if (settling) {
      settling = false;
    } else {
      switch (phase) {
        case measuring:
          turnwall = wall, turncpu = cost;
          // A caller that shares the processors with other work (or waits on the printer)
          // would have drawing threads wait their turn beside it, and draw each line at twice
          // the CPU time.
          if (suggested >= 0.25 && !shared && cost >= ownshare * wall && Processorfree()) {
            wanted = std::clamp(static_cast<int>(suggested + 0.999), 1, most);
            phase = trying;
          } else {
            phase = holding, holds = keepfor;
          }
          break;
        case trying:
          if (wall < fasterby * turnwall && cost < costlier * turncpu && !shared) {
            phase = keeping, holds = keepfor, rejected = 0;
          } else {
            // Each trial that did not pay waits twice as long for the next, up to some 0.8 s.
            wanted = 0;
            phase = holding, holds = keepfor << std::min(rejected++, 3);
          }
          break;
        case keeping:
          // Still paying: faster than in turn and not much dearer, or back to the job in turn.
          if (wall >= turnwall || cost >= costlier * turncpu || shared) {
            wanted = 0;
            phase = holding, holds = keepfor;
          } else if (--holds == 0) {
            wanted = 0, phase = measuring;
          }
          break;
        case holding:
          if (--holds == 0) phase = measuring;
          break;
      }
      settling = phase == trying || phase == measuring;
      if (settling) next = lines_for(settletime);
    }
    if (wanted > static_cast<int>(threads.size()) && !Grow())
      wanted = static_cast<int>(threads.size());
    Setactive();
    lookstart = now, lookcpu = cpu, lookpreempted = preempted;
    owndraw = waited = ownlines = sentsince = 0;
    nextlook = sent + next;
  }

  // Draws into bytes on the caller's window, every eighth line timed; false when that ran
  // out of memory.
  bool Timed(const Item& item, Linebytes& bytes) {
    const bool timed = (ownlines++ & 7) == 0;
    const long start = timed ? Now() : 0;
    const bool built = Build(job, Drawer{job.window, job.cells}, item, bytes);
    if (timed) owndraw += 8 * (Now() - start);
    return built;
  }

  // Reads up to size lines into a free slot and queues it; false when no slot is free or the
  // source has ended.
  bool Fill(int size) {
    if (ended) return false;
    int index = 0;
    for (; index < poolslots; ++index) {
      Slot& c = p.pool[index];
      int st = freed;
      if (!c.state.compare_exchange_strong(st, filling)) continue;
      if (c.inside.load() == 0) break;
      c.state.store(freed);  // a drawing thread is still at work in it: another one
    }
    if (index == poolslots) return false;
    Slot& s = p.pool[index];
    s.count = 0;
    while (s.count < size) {
      // No line is read once the job is stopped, as the one-thread job reads none.
      Jobline line;
      const int16_t got = Stopped(job) ? statusstopped : source(line);
      if (got != statusok) {
        status = got, report = line.report, ended = true;
        break;
      }
      s.done[s.count].store(false, std::memory_order_relaxed);
      Keep(line, s.items[s.count++]);
    }
    s.last = ended;
    s.claim.store(0);
    s.state.store(ready);
    order[readseq % poolslots] = index;
    queuedlines += s.count;
    const long seq = readseq++;
    p.queue[seq % p.queue.size()].store(index);
    p.published.store(seq + 1);
    if ((p.published.load() - p.taken.load()) * size >= wakelines) Wake();
    return true;
  }

  void Wake() {
    std::lock_guard lk(p.lock);
    if (p.sleepers) p.wake.notify_one();
  }

  // Reads ahead as far as the lines sent so far allow.
  void Readahead() {
    const long ahead = std::min<long>(6 + sent / 8, poolslots * batch);
    const int size = static_cast<int>(std::clamp<long>(1 + sent / 4, 1, batch));
    while (queuedlines < ahead && readseq - sendseq < poolslots && Fill(size)) {
    }
  }

  // Line i of slot s, sent: built by a drawing thread, or by the caller, which takes the rest
  // of the slot, from line own on, once it finds a line no one has taken. While a drawing
  // thread is at work on line i, the caller draws the slot's lines after it that no one has
  // taken yet; when there are none, it waits a little, then draws line i again itself.
  void Send(Slot& s, int i, int& own) {
    Item& item = s.items[i];
    const Linebytes* bytes = &item.bytes;
    bool built = true;
    std::atomic<bool>& done = s.done[i];
    if (i < own && !done.load(std::memory_order_acquire)) {
      if (s.claim.load() <= i) {
        own = s.claim.exchange(s.count);
        if (i == 0 && own == 0) Wake();  // no thread touched the slot: one may be asleep
      }
      if (i < own) {
        for (int j; !done.load(std::memory_order_acquire) && (j = s.claim.fetch_add(1)) < s.count;) {
          Item& ahead = s.items[j];
          ahead.nomemory = !Timed(ahead, ahead.bytes);
          s.done[j].store(true, std::memory_order_release);
        }
        const long start = Now();
        const long until = start + std::clamp(2 * linedraw, shortestwait, longestwait);
        for (int n = 1; !done.load(std::memory_order_acquire); ++n) {
          Relax();
          if ((n & 15) == 0 && Now() > until) {
            built = Timed(item, job.bytes);
            bytes = &job.bytes;
            break;
          }
        }
        waited += Now() - start;
      }
    }
    if (i >= own)
      built = Timed(item, item.bytes);
    else if (bytes == &item.bytes)
      built = !item.nomemory;
    if (!built) throw std::bad_alloc();
    // The next line was built on another processor: have it on its way to this one's cache.
    if (i + 1 < s.count && s.done[i + 1].load(std::memory_order_relaxed))
      Prefetch(s.items[i + 1].bytes.bytes);
    Sendline(job, item.newpage, *bytes);
  }

  // One line read, drawn and sent in turn, when none is queued; false at the source's end.
  bool Direct() {
    Jobline line;
    const int16_t got = Stopped(job) ? statusstopped : source(line);
    if (got != statusok) {
      status = got, report = line.report, ended = true;
      return false;
    }
    const bool timed = (ownlines++ & 7) == 0;
    const long start = timed ? Now() : 0;
    Drawline(*job.window, *job.fonts, line.codes, job.page.line, job.cells);
    Buildline(job, *job.window, job.bytes);
    if (timed) owndraw += 8 * (Now() - start);
    Sendline(job, line.newpage, job.bytes);
    return true;
  }

  // The status of a job that the caller ends before the source's end: as the one-thread job,
  // which looks at the stop and the printer's refusal before it reads each line.
  int16_t Cut() {
    cutshort = true;
    return job.refused ? statusrefused : statusstopped;
  }

  // Sends the lines in order, reading ahead as it goes, up to the source's end, a stop or a
  // refusal; the job's status.
  int16_t Run() {
    lookstart = Now(), lookcpu = Cputime(), lookpreempted = Preemptions();
    for (;;) {
      if (!fixed && sent >= nextlook) Look();
      if (wanted > 0) Readahead();
      if (sendseq == readseq) {
        if (ended) return Ending(job) ? Cut() : status;
        if (Ending(job)) return Cut();
        if (!Direct()) return Ending(job) ? Cut() : status;
        ++sent, ++sentsince;
        continue;
      }
      Slot& s = p.pool[order[sendseq % poolslots]];
      {
        // The stream's lock once for the slot, not once for each of its writes.
        const Streamlock locked(job.out);
        int own = s.count;
        for (int i = 0; i < s.count; ++i, ++sent, ++sentsince) {
          if (Ending(job)) return Cut();
          Send(s, i, own);
        }
      }
      s.claim.store(s.count);
      queuedlines -= s.count;
      const bool last = s.last;
      s.state.store(freed);
      ++sendseq;
      if (last) return Ending(job) ? Cut() : status;
    }
  }

  void Finish() {
    // Nothing more is sent: a drawing thread ends with the line in hand.
    for (Slot& s : p.pool) s.claim.store(batch);
    {
      std::lock_guard lk(p.lock);
      p.over = true;
    }
    p.wake.notify_all();
    for (std::thread& t : threads) t.join();
    threads.clear();
    for (const Drawer& d : drawers) Free(d);
    drawers.clear();
  }
};

}  // namespace

int Linethreads() {
  if (const char* v = std::getenv("GLYPHPRINT_THREADS"); v && *v) return std::max(0, std::atoi(v));
  return linethreadsauto;
}

int Mostlinethreads() {
  const int n = Linethreads();
  return n == linethreadsauto ? std::clamp(Processors() - 1, 0, mostthreads) : n;
}

int16_t Printthreaded(Printjob& job, const Linesource& source) {
  const bool fixed = job.threads != linethreadsauto;
  const int most = fixed ? job.threads : Mostlinethreads();
  if (most <= 0) return Printlines(job, source);
  std::unique_ptr<Pipe> p;
  try {
    p = std::make_unique<Pipe>(job);
  } catch (const std::bad_alloc&) {
    return Printlines(job, source);
  }
  Sender sender(*p, source, fixed, most);
  if (fixed && !sender.Grow()) {
    // Not all the threads asked for: as many as could be had, or the job in turn.
    sender.wanted = static_cast<int>(sender.threads.size());
    if (sender.wanted == 0) {
      sender.Finish();
      return Printlines(job, source);
    }
  }
  sender.Setactive();
  int16_t status;
  try {
    status = sender.Run();
  } catch (...) {
    sender.Finish();
    throw;
  }
  sender.Finish();
  if (!sender.cutshort && sender.report) Putmessage(sender.report);
  return status;
}
