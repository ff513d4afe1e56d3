#include "driver/printjob.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A write the printer refused sets the stream's error flag for good; writing on would only
// repeat the back-end's report for every line of the job and every job after it.
void Checkprinter(Printjob& job) {
  if (std::ferror(job.out)) job.refused = job.failed = true;
}


// The job's own bytes; none once the printer has refused.
void Send(Printjob& job, const char* bytes, size_t n) {
  if (job.refused) return;
  std::fwrite(bytes, 1, n, job.out);
  Checkprinter(job);
}


// Draws the codes up to the first 0. A code with no font behind it draws nothing and leaves
// the pen where it is. The glyphs between tabs go to Wputglyphs together, as many at a time
// as a run holds.
void Drawcodes(Window& w, const FontSet& fonts, const GlyphCode* codes, const Linegeometry& line,
               Glyphcells* cells) {
  constexpr int most = 128;
  Fontglyph run[most];
  int n = 0;
  for (;; ++codes) {
    if (*codes == 0 || *codes == tabcode || n == most) {
      Wputglyphs(w, run, n, cells);
      n = 0;
    }
    if (*codes == 0) break;
    if (*codes == tabcode) {
      if (const int16_t stop = Tabstop(w.pen.x, line); stop >= 0) w.pen.x = stop;
      continue;
    }
    Font* font = Fontof(fonts, *codes);
    if (!font) continue;
    w.font = font;
    run[n++] = {font, static_cast<uint16_t>(*codes & 0xFF)};
  }
}

// The page rule: a form feed before the line that passes the limit or asks for a new page,
// and that line is not counted on its page.
void Page(Printjob& job, bool newpage) {
  ++job.count;
  if (newpage || job.count >= job.page.pagelines) {
    Send(job, "\f", 1);
    job.count = 0;
    job.onpage = false;
  }
}

bool Stopped(const Printjob& job) { return job.stop && job.stop->load() != 0; }

}  // namespace

void Openjob(Printjob& job) {
  if (job.page.line.height == 0) job.page = Fixedpage(*job.kind);
  // The first page's lines counted as if the lines it lacks were on it.
  job.count = static_cast<int16_t>(job.page.pagelines - job.page.firstlines - 1);
  job.pages = 0;
  job.onpage = false;
  Checkprinter(job);
  if (*job.kind->reset) Send(job, job.kind->reset, std::strlen(job.kind->reset));
  if (*job.page.setup) Send(job, job.page.setup, std::strlen(job.page.setup));
  Send(job, "\r\n", 2);
  const Linegeometry& line = job.page.line;
  const Point size{line.width, line.height};
  job.window = Newwindow(&size);
  if (job.window == nowindow) {
    // No window to render into: the job ends without lines, framed as usual.
    std::fputs("Cannot allocate line window\n", stderr);
    job.window = nullptr;
    job.failed = true;
  }
  // Without cells the glyphs are drawn one at a time: slower, the same pixels.
  job.cells = Newglyphcells();
}

void Drawline(Window& w, const FontSet& fonts, const GlyphCode* codes, const Linegeometry& line,
              Glyphcells* cells) {
  // The whole bitmap, not only the view Clearwindow clears: ink that a tall glyph left on the
  // outer rows or columns would print again under every later line.
  Fillrect(w, Rect{0, 0, w.width, w.height}, 0);
  w.pen = Point{line.penx, line.baseline};
  Drawcodes(w, fonts, codes, line, cells);
}

void Buildline(const Printjob& job, const Window& w, Linebytes& bytes) {
  const Linegeometry& line = job.page.line;
  const Rect area{0, 0, line.width, line.height};
  switch (job.kind->backend) {
    case Backend::raster:
      return Buildlaserpacked(bytes, w, area, job.kind->xdpi, job.packing);
    case Backend::columns24:
      return Builddots24(bytes, w, area, job.kind->xdpi);
    case Backend::columns144:
      return Builddots144(bytes, w, area);
    default:
      return Builddots(bytes, w, area);
  }
}

int16_t Sendline(Printjob& job, bool newpage, const Linebytes& bytes) {
  if (job.refused) return -1;
  Page(job, newpage);
  if (job.refused) return -1;
  if (!job.onpage) ++job.pages, job.onpage = true;
  const int16_t result = Sendbytes(job.out, bytes);
  // A line the back-end could not send whole (no memory, a refused write) is a lost line.
  if (result != 0) job.failed = true;
  Checkprinter(job);
  return result;
}

int16_t Printline(Printjob& job, const Jobline& line) {
  if (!job.window || job.refused) return -1;
  if (job.kind->backend == Backend::none) {
    Page(job, line.newpage);
    if (job.refused) return -1;
    std::printf("Printer not supported\n");
    return -1;
  }
  Drawline(*job.window, *job.fonts, line.codes, job.page.line, job.cells);
  Buildline(job, *job.window, job.bytes);
  return Sendline(job, line.newpage, job.bytes);
}

void Closejob(Printjob& job) {
  if (job.window) Freewindow(job.window);
  job.window = nullptr;
  Freeglyphcells(job.cells);
  job.cells = nullptr;
  if (*job.kind->reset) Send(job, job.kind->reset, std::strlen(job.kind->reset));
}

int16_t Printlines(Printjob& job, const Linesource& source) {
  int16_t status = statusok;
  Jobline line;
  while (!Stopped(job) && !job.refused && (status = source(line = Jobline{})) == statusok)
    Printline(job, line);
  if (line.report) Putmessage(line.report);
  // Only a stop or a refusal leaves the loop before the source has ended.
  if (status == statusok) status = job.refused ? statusrefused : statusstopped;
  return status;
}

int16_t Printsource(Printjob& job, const Linesource& source) {
  Openjob(job);
  int16_t status = statuseof;
  if (job.window) {
    const bool threaded = job.threads != 0 && job.kind->backend != Backend::none;
    status = threaded ? Printthreaded(job, source) : Printlines(job, source);
  }
  if (status != statuseof && status != statusstopped) job.failed = true;
  Closejob(job);
  return status;
}

Linesource Codelines(FILE* file) {
  // A Linesource is copied: the reader, which owns its block, is shared.
  return [reader = std::make_shared<Codereader>(Readerof(file)),
          buffer = std::array<GlyphCode, codelinesize>{}](Jobline& line) mutable {
    line.codes = buffer.data();
    return Readline(*reader, buffer.data(), codelinesize, line.report);
  };
}
