#pragma once
// One print job: the lines of one document drawn into a line window with the fonts of a font
// set and sent through the back-end of the job's printer kind, framed and paged. The window and
// the page are the job's (printers/kinds.h: Jobpage): the print utility's 650 x 25 line and its
// page limits unless the caller gives another.
//
// Everything a job changes lives in its Printjob record; nothing here writes a global (the only
// one read is the glyph drawer's curstyle, which stays 0), so jobs run on any thread, one
// record each. The font set is only read and may be shared by
// jobs at the same time. The printer stream belongs to the caller: a job writes to it and never
// flushes or closes it, so several jobs may follow each other on one stream.
//
// The bytes a job sends, by the row of its printer kind (printers/kinds.h):
// - Openjob: the kind's reset (ESC E on the laser kind), the page's setup (the finer laser
//   kinds' paper), then CR LF on every kind.
// - Printline: a form feed first when the line would pass the page's lines (the line counter
//   passes 29 on the laser kind, 22 on the others) or when the line asks for a new page; either
//   way the counter restarts at 0, so the first page holds its own number of lines (one fewer
//   than the next on the print utility's kinds). Then the line, drawn and sent through the
//   kind's back-end: Printlaser for raster (packed as the job says), Printdots for columns,
//   Builddots24's and Builddots144's lines for the others; a kind with none writes "Printer
//   not supported\n" on standard output and sends nothing for the line.
// - Closejob: the kind's reset again.
//
// A line's codes end at the first 0 code. Bit 15 set selects the pinyin font (0x8009 is a tab:
// the pen moves to the next of the line's stops, 81, 161, ... 561, and stays past the last); otherwise
// bits 8 to 13 select a table slot, and a code whose slot is 22 or more or empty draws nothing.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "driver/codefile.h"
#include "fonts/fontset.h"
#include "printers/kinds.h"
#include "printers/linebytes.h"
#include "windows/window.h"

struct Printjob {
  const Printerkind* kind = &dotskind;  // never null: Kindof(code) gives nokind for no row
  const FontSet* fonts = nullptr;
  FILE* out = nullptr;  // the printer stream
  // When given, a value other than 0 ends the job after the line being sent (a signal, a
  // cancelled job): the printer gets the job's closing bytes and is left ready for the next job.
  const std::atomic<int>* stop = nullptr;
  // Threads that draw and build lines while the calling thread sends them, in order, from a
  // few lines read ahead (driver/pipeline.cpp): that many from the first line, 0 each line in
  // turn, linethreadsauto as many as pay, from none up to Mostlinethreads(), chosen as the job
  // goes. Either way the job sends the same bytes and says the same things in the same order.
  // Linethreads() gives the usual setting.
  int threads = 0;
  // The window and the page; none given (no rows): the kind's Fixedpage, set by Openjob.
  Jobpage page{};
  // The laser's rows; the print utility's are as they are.
  Packing packing = Packing::none;
  // Set by the job:
  Window* window = nullptr;  // the line window, from Openjob to Closejob
  Glyphcells* cells = nullptr;  // the glyphs drawn on it, from Openjob to Closejob (or none)
  int16_t count = 0;         // lines on the page, for the page rule
  long pages = 0;            // pages a line was sent on
  bool onpage = false;       // a line was sent since the last form feed
  bool failed = false;       // a line was lost, or the source ended on an error
  bool refused = false;      // the printer refused a write: the job sends nothing more
  Linebytes bytes{};         // the line in hand, its memory kept from line to line
};

// One line handed to the job: codes up to the first 0 code, which the source keeps valid until
// it is asked for the next line.
struct Jobline {
  const GlyphCode* codes = nullptr;
  bool newpage = false;  // a form feed before this line, as at the page limit
  // With the status that ends the job, a source may leave its message here instead of writing
  // it; the job writes it with Putmessage after everything the lines before it said.
  const char* report = nullptr;
};

// Gives the job its next line (the job clears line before each call) and returns statusok, or
// returns the status that ends the job: statuseof at the clean end, any other an error (the
// source has written its message, or left it in the line's report: a threaded job reads a few
// lines ahead, and only a report left in the line keeps its place after their messages).
using Linesource = std::function<int16_t(Jobline& line)>;

// Sends the opening bytes and creates the line window. When the window cannot be created it
// says "Cannot allocate line window" on standard error and sets failed; the job's lines are
// then not drawn, but its framing is still sent.
void Openjob(Printjob& job);
// Pages, draws and sends one line. Returns the back-end's result: 0, or -1 when it failed or
// there is no back-end or window for the line. A back-end failure sets failed.
int16_t Printline(Printjob& job, const Jobline& line);
// Frees the line window and sends the closing bytes.
void Closejob(Printjob& job);

// The printer stream's error flag, once set by a refused write, sets refused and failed: the
// line being sent is finished as its back-end finishes it on a failure, and from then on the
// job writes nothing (no closing bytes either) and asks its source for no more lines.

// The whole job: Openjob, every line of source up to the first status other than statusok,
// Closejob. Returns that status; a status other than statuseof sets failed. No line is asked
// for when the window could not be created. A job ended by stop returns statusstopped, one
// ended by a refusal statusrefused (if the source had not ended first).
constexpr int16_t statusstopped = 5;
constexpr int16_t statusrefused = 6;
int16_t Printsource(Printjob& job, const Linesource& source);

// The lines of a code text file open for reading, each read with Readline (read ahead, from
// a regular file: driver/codefile.h) and its messages.
Linesource Codelines(FILE* file);

// The drawing threads a job of this process takes: GLYPHPRINT_THREADS when set (a number, 0
// for none), otherwise linethreadsauto: the job chooses, up to Mostlinethreads().
constexpr int linethreadsauto = -1;
int Linethreads();
// The most a job takes: GLYPHPRINT_THREADS when set, otherwise one fewer than the processors
// it may run on (beside the thread that sends), at most 6.
int Mostlinethreads();

// The parts of Printline, for jobs that draw lines apart from sending them: the page rule and a
// line's bytes sent in their place, and a line drawn into a line window, through the cells of
// the thread that draws it (or none).
int16_t Sendline(Printjob& job, bool newpage, const Linebytes& bytes);
void Drawline(Window& w, const FontSet& fonts, const GlyphCode* codes, const Linegeometry& line,
              Glyphcells* cells);
// Builds the bytes of the line drawn in w through the back-end of the job's kind.
void Buildline(const Printjob& job, const Window& w, Linebytes& bytes);
// The lines of an open job up to its end, a stop or a refusal, one at a time; returns the
// status Printsource returns.
int16_t Printlines(Printjob& job, const Linesource& source);
// The same with drawing threads as job.threads says (a number of at least 1, or
// linethreadsauto), with the same bytes, messages and status; Printlines when no thread or its
// memory can be had. A line that runs out of
// memory while it is built throws std::bad_alloc at its turn to be sent, as Printlines does.
int16_t Printthreaded(Printjob& job, const Linesource& source);
