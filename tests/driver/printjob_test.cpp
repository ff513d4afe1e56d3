// The print job end to end in this process: the printer bytes of every file, byte for byte,
// against line images modelled from the fixture fonts.
#include <gtest/gtest.h>

#include <thread>

#include "driver/codetext.h"
#include "driver/printjob.h"
#include "tests/driver/fixture.h"

namespace {

const std::string loading = "Loading font files...\n";

std::string Nowprinting(const std::string& name) { return "Now printing " + name + "...\n"; }

// Line n: glyph n of slot 1 at the start.
std::vector<Line> Numbered(int count, std::vector<Codes>& codes) {
  std::vector<Line> lines;
  for (int n = 1; n <= count; ++n) {
    const int c = (n - 1) % 255 + 1;
    codes.push_back({static_cast<uint16_t>(0x0100 | c)});
    lines.push_back(Line({{1, c, 5}}));
  }
  return lines;
}

using Printjob = Printing;

TEST_F(Printjob, EmptyFileFraming) {
  Spill("empty", "");
  const struct {
    std::vector<std::string> args;
    Bytes printed;
  } cases[] = {
      {{"-laser", "empty"}, {0x1B, 0x45, 0x0D, 0x0A, 0x1B, 0x45}},
      {{"-pro", "empty"}, {0x0D, 0x0A}},
      {{"empty", "-epson"}, {0x0D, 0x0A}},
      {{"empty"}, {0x0D, 0x0A}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome r = Print(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.printed, c.printed);
    EXPECT_EQ(r.out, loading + Nowprinting("empty"));
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Printjob, BareLineIsAFullBlankLine) {
  Spill("blank", Codetext({{}}));
  const Outcome laser = Print({"-laser", "blank"});
  ASSERT_EQ(laser.printed.size(), 4u + 16 + 25 * 88 + 4 + 2);
  EXPECT_EQ(laser.printed, Jobstream(0, {Line()}));
  const Outcome dots = Print({"blank"});
  ASSERT_EQ(dots.printed.size(), 2u + 3 + 4 * 662 + 2);
  EXPECT_EQ(dots.printed, Jobstream(1, {Line()}));
}

TEST_F(Printjob, FormFeedsAtThePageLimits) {
  const struct {
    std::string kind;
    int lines;
    std::set<size_t> ff;
  } cases[] = {
      {"-laser", 29, {}}, {"-laser", 30, {30}}, {"-laser", 61, {30, 60}},
      {"-pro", 22, {}},   {"-pro", 23, {23}},   {"-pro", 47, {23, 46}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + " " + std::to_string(c.lines));
    std::vector<Codes> codes;
    const std::vector<Line> lines = Numbered(c.lines, codes);
    Spill("pages", Codetext(codes));
    const Outcome r = Print({c.kind, "pages"});
    EXPECT_EQ(r.printed, Jobstream(c.kind == "-laser" ? 0 : 1, lines, c.ff));
  }
}

// Codes of one line and the glyphs they draw.
struct Linecase {
  std::string what;
  Codes codes;
  std::vector<Glyph> glyphs;
};

std::vector<Linecase> Linecases() {
  const uint16_t tab = 0x8009;
  std::vector<Linecase> cases = {
      {"tab from 5", {tab, 0x0141}, {{1, 0x41, 81}}},
      {"tab from 81", {tab, tab, 0x0141}, {{1, 0x41, 161}}},
      {"tab from 13", {0x0142, tab, 0x0141}, {{1, 0x42, 5}, {1, 0x41, 81}}},
      {"last stop", {tab, tab, tab, tab, tab, tab, tab, 0x0141}, {{1, 0x41, 561}}},
      {"tab at 561 stays", {tab, tab, tab, tab, tab, tab, tab, tab, 0x0141}, {{1, 0x41, 561}}},
      {"pinyin", {0x8141, 0x0142}, {{pinyin, 0x41, 5}, {1, 0x42, 18}}},
      {"pinyin ignores bits 8 to 14", {0x8041, 0xFF41}, {{pinyin, 0x41, 5}, {pinyin, 0x41, 18}}},
      {"bit 14", {0x4123, 0x0123}, {{1, 0x23, 5}, {1, 0x23, 13}}},
      {"slots 0, 2 and 21", {0x0023, 0x0241, 0x1523}, {{0, 0x23, 5}, {2, 0x41, 13}, {21, 0x23, 21}}},
      {"slots 22 and up skipped", {0x1623, 0x3F23, 0x5623, 0x0141}, {{1, 0x41, 5}}},
      {"0 ends the line", {0x0141, 0x0000, 0x0142}, {{1, 0x41, 5}}},
  };
  // 75 glyphs bring the pen to 605, past the last stop; the line runs on to the bitmap's edge.
  Linecase edge{"past the last stop", {}, {}};
  for (int i = 0; i < 82; ++i) {
    if (i == 75) edge.codes.push_back(tab);
    edge.codes.push_back(static_cast<uint16_t>(0x0301 + i));
    edge.glyphs.push_back({3, 1 + i, 5 + 8 * i});
  }
  cases.push_back(edge);
  return cases;
}

TEST_F(Printjob, CodesOfALine) {
  for (const Linecase& c : Linecases()) {
    SCOPED_TRACE(c.what);
    Spill("line", Codetext({c.codes}));
    EXPECT_EQ(Print({"-laser", "line"}).printed, Jobstream(0, {Line(c.glyphs)}));
    EXPECT_EQ(Print({"line"}).printed, Jobstream(1, {Line(c.glyphs)}));
  }
}

TEST_F(Printjob, TallGlyphInkDoesNotPrintUnderTheNextLine) {
  const Line tall({{pinyin, 0x41, 5}});
  ASSERT_TRUE(tall.px[0][0] && tall.px[24][0] && tall.px[12][0]);  // outside the view
  Spill("tall", Codetext({{0x8141}, {}, {0x0141}}));
  const std::vector<Line> lines{tall, Line(), Line({{1, 0x41, 5}})};
  EXPECT_EQ(Print({"-laser", "tall"}).printed, Jobstream(0, lines));
  EXPECT_EQ(Print({"tall"}).printed, Jobstream(1, lines));
}

TEST_F(Printjob, EmptySlotsAreSkipped) {
  Writebadfont("qlm3.fnt");
  Writebadfont("qlmpyin.fnt");
  Spill("f", Codetext({{0x0341, 0x8141, 0x8009, 0x0142}}));
  const Outcome r = Print({"f"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Readfont: bad font header in qlmpyin.fnt\nReadfont: bad font header in qlm3.fnt\n");
  EXPECT_EQ(r.printed, Jobstream(1, {Line({{1, 0x42, 81}})}));
}

TEST_F(Printjob, HowAFileEnds) {
  Codes longline(599, 0x0141);
  std::filesystem::create_directory("adir");
  const struct {
    std::string what, text, message;
    int lines, status;
  } cases[] = {
      {"clean end", Codetext({{0x0141}, {0x0142}}), "", 2, 0},
      {"no end byte", Codetext({{0x0141}, {0x0142}}, ""), "", 2, 0},
      {"unfinished line", Codetext({{0x0141}}, "\x01\x42"), "File has funny line at EOF\n", 1, 1},
      {"stray byte in a line", Codetext({{0x0141}}, "\x01\x42\x01"), "File has funny line at EOF\n",
       1, 1},
      {"long line", Codetext({{0x0141}, longline, {0x0142}}), "File has long line\n", 1, 1},
  };
  const Line first({{1, 0x41, 5}}), second({{1, 0x42, 5}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Spill("f", c.text);
    const std::vector<Line> lines =
        c.lines == 2 ? std::vector<Line>{first, second} : std::vector<Line>{first};
    const Outcome laser = Print({"-laser", "f"});
    EXPECT_EQ(laser.status, c.status);
    EXPECT_EQ(laser.out, loading + Nowprinting("f") + c.message);
    EXPECT_EQ(laser.printed, Jobstream(0, lines));
    const Outcome dots = Print({"f"});
    EXPECT_EQ(dots.status, c.status);
    EXPECT_EQ(dots.printed, Jobstream(1, lines));
  }
  const Outcome dir = Print({"-laser", "adir"});
  EXPECT_EQ(dir.status, 1);
  EXPECT_EQ(dir.out, loading + Nowprinting("adir") + "File read error\n");
  EXPECT_EQ(dir.printed, Jobstream(0, {}));
}

TEST_F(Printjob, SeveralFilesEachFramedAndPaged) {
  std::vector<Codes> codes;
  const std::vector<Line> lines = Numbered(25, codes);
  Spill("a", Codetext(codes));
  Spill("b", Codetext({{0x0142}}));

  const Outcome dots = Print({"a", "missing", "b", "a"});
  EXPECT_EQ(dots.status, 1);
  EXPECT_EQ(dots.out, loading + Nowprinting("a") + "File missing not found\n" + Nowprinting("b") +
                          Nowprinting("a"));
  const Line b({{1, 0x42, 5}});
  EXPECT_EQ(dots.printed,
            Cat({Jobstream(1, lines, {23}), Jobstream(1, {b}), Jobstream(1, lines, {23})}));

  const Outcome laser = Print({"-laser", "b", "b"});
  EXPECT_EQ(laser.status, 0);
  EXPECT_EQ(laser.printed, Cat({Jobstream(0, {b}), Jobstream(0, {b})}));
}

TEST_F(Printjob, OptionScan) {
  Spill("f", Codetext({{0x0141}}));
  const Line f({{1, 0x41, 5}});
  const std::string usage =
      "Usage: glyphprint [-PRINTER] file1 [file2..]\n"
      "       PRINTER is one of the following: (default pro)\n"
      "       laser -- HP Laserjet\n"
      "       epson -- EPSON FX-80\n"
      "       pro   -- IBM Proprinter\n\n";
  const std::string job = loading + Nowprinting("f");
  const struct {
    std::vector<std::string> args;
    std::string out;
    Bytes printed;
  } cases[] = {
      {{}, usage, {}},
      {{"-laser", "f", "-pro"}, job, Jobstream(1, {f})},
      {{"-pro", "f", "-laser"}, job, Jobstream(0, {f})},
      {{"-epson", "-laser", "f"}, job, Jobstream(0, {f})},
      {{"-Laser", "f"}, "Printer Laser not yet supported\n", {}},
      {{"f", "-xyz", "f"}, "Printer xyz not yet supported\n", {}},
      {{"-laser", "f", "-"}, "Printer  not yet supported\n", {}},
      {{"-laser"}, loading, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Print(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.printed, c.printed);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Printjob, EachJobFlushesThePrinter) {
  Spill("empty", "");
  Capture cap(SIZE_MAX, true);
  const Printerswap swap(cap.file());
  printerkind = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Printfile("empty"), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(cap.received(), (Bytes{0x1B, 0x45, 0x0D, 0x0A, 0x1B, 0x45}));
}

TEST_F(Printjob, KindWithoutBackEnd) {
  Spill("blank", Codetext(std::vector<Codes>(23)));
  Capture cap;
  const Printerswap swap(cap.file());
  printerkind = 2;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Printfile("blank"), 0);
  std::string lines;
  for (int n = 0; n < 23; ++n) lines += "Printer not supported\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Nowprinting("blank") + lines);
  EXPECT_EQ(cap.bytes(), (Bytes{0x0D, 0x0A, 0x0C}));
}

// Jobs on records of their own, fed by line sources.
using Records = Loadedfonts;

// A source over lines of codes, asking for a new page before each line numbered (from 1) in
// newpage, and ending with end after the last.
Linesource Listed(const std::vector<Codes>& lines, std::set<size_t> newpage = {},
                  int16_t end = statuseof) {
  auto held = std::make_shared<std::vector<Codes>>(lines);
  for (Codes& c : *held) c.push_back(0);
  return [held, newpage, end, n = size_t{0}](Jobline& line) mutable {
    if (n == held->size()) return end;
    line.codes = (*held)[n++].data();
    line.newpage = newpage.count(n) > 0;
    return statusok;
  };
}

TEST_F(Records, NewPageFromTheSource) {
  const struct {
    int kind, lines;
    std::set<size_t> newpage, ff;
  } cases[] = {
      {0, 5, {3}, {3}},
      {0, 3, {1}, {1}},
      // The page count starts again at the asked-for page.
      {0, 40, {10}, {10, 40}},
      {1, 30, {5}, {5, 28}},
      // A line at the limit that also asks for a new page gets one form feed.
      {0, 31, {30}, {30}},
      {1, 24, {23, 24}, {23, 24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.lines << " lines");
    std::vector<Codes> codes;
    const std::vector<Line> lines = Numbered(c.lines, codes);
    Capture cap;
    ::Printjob job{&Kindof(static_cast<PrinterKind>(c.kind)), &fontset, cap.file()};
    EXPECT_EQ(Printsource(job, Listed(codes, c.newpage)), statuseof);
    EXPECT_FALSE(job.failed);
    EXPECT_EQ(cap.bytes(), Jobstream(c.kind, lines, c.ff));
  }
}

// The status that ends the source ends the job, framed as usual; only a clean end is not a
// failure. The record keeps nothing of a job into the next one but its failure.
TEST_F(Records, StatusThatEndsTheJob) {
  const std::vector<Codes> codes = {{0x0141}, {0x0242}};
  const std::vector<Line> lines = {Line({{1, 0x41, 5}}), Line({{2, 0x42, 5}})};
  for (int16_t end : {statuseof, statuserror, statuslong}) {
    for (int kind : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "status " << end << ", kind " << kind);
      Capture cap;
      ::Printjob job{&Kindof(static_cast<PrinterKind>(kind)), &fontset, cap.file()};
      EXPECT_EQ(Printsource(job, Listed(codes, {}, end)), end);
      EXPECT_EQ(job.failed, end != statuseof);
      EXPECT_EQ(job.window, nullptr);
      // A second job on the same record and stream counts its own page from 0.
      std::vector<Codes> many;
      const std::vector<Line> paged = Numbered(kind == 0 ? 30 : 23, many);
      EXPECT_EQ(Printsource(job, Listed(many)), statuseof);
      EXPECT_EQ(job.failed, end != statuseof);
      EXPECT_EQ(cap.bytes(), Cat({Jobstream(kind, lines), Jobstream(kind, paged, {paged.size()})}));
    }
  }
}

// A stop asked for while a line is on its way ends the job after that line, with the closing
// bytes; the source is asked for nothing more, and the job has not failed.
TEST_F(Records, StopAfterTheLineBeingSent) {
  std::vector<Codes> codes;
  const std::vector<Line> lines = Numbered(5, codes);
  for (int kind : {0, 1}) {
    for (size_t at : {size_t{1}, size_t{3}}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", stop during line " << at);
      std::atomic<int> stop = 0;
      size_t asked = 0;
      const Linesource listed = Listed(codes);
      Capture cap;
      ::Printjob job{&Kindof(static_cast<PrinterKind>(kind)), &fontset, cap.file(), &stop};
      const int16_t status = Printsource(job, [&](Jobline& line) {
        if (++asked == at) stop = 15;
        return listed(line);
      });
      EXPECT_EQ(status, statusstopped);
      EXPECT_EQ(asked, at);
      EXPECT_FALSE(job.failed);
      EXPECT_EQ(cap.bytes(), Jobstream(kind, std::vector<Line>(lines.begin(), lines.begin() + at)));
    }
  }
}

// A printer that refuses a write ends the job with the line being sent: the source is asked for
// nothing more, no closing bytes follow, and a job begun on the refused stream sends nothing.
TEST_F(Records, RefusedPrinterEndsTheJob) {
  std::vector<Codes> codes;
  const std::vector<Line> lines = Numbered(5, codes);
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    const Bytes full = Jobstream(kind, lines);
    // Inside the second line's bytes.
    const size_t limit = (kind == 0 ? 4 : 2) + (full.size() - (kind == 0 ? 6 : 2)) / 5 * 3 / 2;
    size_t asked = 0;
    const Linesource listed = Listed(codes);
    Capture cap(limit);
    ::Printjob job{&Kindof(static_cast<PrinterKind>(kind)), &fontset, cap.file()};
    ::Printjob next{&Kindof(static_cast<PrinterKind>(kind)), &fontset, cap.file()};
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int16_t status = Printsource(job, [&](Jobline& line) { return ++asked, listed(line); });
    const Bytes sent = cap.bytes();
    const int16_t nextstatus = Printsource(next, Listed(codes));
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, statusrefused);
    EXPECT_EQ(asked, 2u);
    EXPECT_TRUE(job.refused);
    EXPECT_TRUE(job.failed);
    EXPECT_NE(err, "");
    EXPECT_EQ(sent, Bytes(full.begin(), full.begin() + limit));
    EXPECT_EQ(nextstatus, statusrefused);
    EXPECT_TRUE(next.refused);
    EXPECT_EQ(cap.bytes().size(), limit);
  }
}

// The job reads nothing of the program's globals: with printerkind and prnstream pointing
// elsewhere, jobs on four threads at once, sharing one font set, each send exactly their own
// stream.
TEST_F(Records, JobsOnThreadsAtOnce) {
  printerkind = 2;
  prnstream = nullptr;
  struct Run {
    int kind;
    std::vector<Codes> codes;
    std::vector<Line> lines;
    std::unique_ptr<Capture> cap = std::make_unique<Capture>();
  };
  std::vector<Run> runs(4);
  for (int t = 0; t < 4; ++t) {
    runs[t].kind = t % 2;
    for (int n = 0; n < 60; ++n) {
      const int c = (t * 60 + n) % 255 + 1;
      runs[t].codes.push_back({static_cast<uint16_t>(0x0200 | c), 0x8009, 0x8141});
      runs[t].lines.push_back(Line({{2, c, 5}, {pinyin, 0x41, 81}}));
    }
  }
  std::vector<std::thread> threads;
  for (Run& r : runs) {
    threads.emplace_back([&r] {
      ::Printjob job{&Kindof(static_cast<PrinterKind>(r.kind)), &fontset, r.cap->file()};
      Printsource(job, Listed(r.codes));
    });
  }
  for (std::thread& t : threads) t.join();
  printerkind = 1;
  for (Run& r : runs) {
    SCOPED_TRACE(r.kind);
    const std::set<size_t> ff = r.kind == 0 ? std::set<size_t>{30, 60} : std::set<size_t>{23, 46};
    EXPECT_EQ(r.cap->bytes(), Jobstream(r.kind, r.lines, ff));
  }
}

// A code text file on a stream of the caller's prints as Printfile prints it, with the same
// messages.
TEST_F(Records, CodeTextLines) {
  const struct {
    std::string what, text, message;
    int16_t status;
  } cases[] = {
      {"clean end", Codetext({{0x0141}, {0x0142}}), "", statuseof},
      {"unfinished line", Codetext({{0x0141}, {0x0142}}, "\x01\x43"), "File has funny line at EOF\n",
       statuserror},
  };
  const std::vector<Line> lines = {Line({{1, 0x41, 5}}), Line({{1, 0x42, 5}})};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Spill("f", c.text);
    FILE* in = std::fopen("f", "rb");
    ASSERT_NE(in, nullptr);
    Capture cap;
    ::Printjob job{&laserkind, &fontset, cap.file()};
    testing::internal::CaptureStdout();
    EXPECT_EQ(Printsource(job, Codelines(in)), c.status);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    std::fclose(in);
    EXPECT_EQ(cap.bytes(), Jobstream(0, lines));
    EXPECT_EQ(codefile, nullptr);
  }
}

}  // namespace
