// Every kind of bad input, given to the built program: what it says and its exit status. The
// cases are the rows of docs/bad-inputs.md.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/driver/fixture.h"
#include "tests/driver/program.h"

namespace {

const std::string loading = "Loading font files...\n";
const std::string printing = loading + "Now printing a...\n";

std::string Str(const Bytes& b) { return {b.begin(), b.end()}; }

// Overwrites bytes of a file at offset at.
void Patch(const std::string& path, size_t at, const std::string& bytes) {
  std::string s = Slurp(path);
  s.replace(at, bytes.size(), bytes);
  Spill(path, s);
}

std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

struct Case {
  std::string what;
  std::function<void(const Tempdir&)> setup;
  std::string args;
  int status;
  std::string out, err;
  std::string printed;  // the printer file, when the case checks it
};

class Badinputs : public Program {
 protected:
  void Check(const Case& c) {
    SCOPED_TRACE(c.what);
    // An earlier case may have left a directory or a named pipe in a font's place.
    for (int id = 0; id <= pinyin; ++id) {
      const std::string font = dir / Fontname(id);
      if (!std::filesystem::is_regular_file(font)) std::filesystem::remove_all(font);
    }
    Writefonts();
    Spill(dir / "a", Codetext({{0x0141, 0x0242}}));
    std::filesystem::remove(dir / "printer");
    c.setup(dir);
    const Ran r = Exec(c.args, dir / "printer");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    if (!c.printed.empty()) {
      EXPECT_EQ(Slurp(dir / "printer"), c.printed);
    }
  }
};

// The fixture's font files: the header, then 256 offsets, 256 widths, 256 locns, the image.
constexpr size_t widths = 36 + 256, locns = 36 + 512;

TEST_F(Badinputs, Fonts) {
  // Slot 1's glyph blank, or slot 1 empty, its code skipped and the pen left at 5.
  const std::string blank = Str(Jobstream(1, {Line({{2, 0x42, 13}})}));
  const std::string skipped = Str(Jobstream(1, {Line({{2, 0x42, 5}})}));
  const Case cases[] = {
      {"truncated font: qlm1.fnt ends inside its locn table",
       [](const Tempdir& d) { std::filesystem::resize_file(d / "qlm1.fnt", locns + 2 * 0x20); },
       "a", 1, printing, "Readfont: font file qlm1.fnt is cut short\n", blank},
      {"truncated font: qlm1.fnt ends inside its header",
       [](const Tempdir& d) { std::filesystem::resize_file(d / "qlm1.fnt", 8); }, "a", 1,
       printing, "Readfont: font file qlm1.fnt is cut short\n", blank},
      {"a directory as qlm1.fnt",
       [](const Tempdir& d) {
         std::filesystem::remove(d / "qlm1.fnt");
         std::filesystem::create_directory(d / "qlm1.fnt");
       },
       "a", 1, printing, "Readfont: cannot read font file qlm1.fnt: Is a directory\n", skipped},
      {"a named pipe as qlm7.fnt, which no one writes",
       [](const Tempdir& d) {
         std::filesystem::remove(d / "qlm7.fnt");
         ASSERT_EQ(mkfifo((d / "qlm7.fnt").c_str(), 0600), 0);
       },
       "a", 1, loading, "Readfont: font file qlm7.fnt is not a regular file\n", ""},
      {"header out of limits: a strip of 4096 bytes a row",
       [](const Tempdir& d) { Patch(d / "qlm1.fnt", 8, Le16(4096)); Patch(d / "qlm1.fnt", 11, "\x01"); },
       "a", 0, printing, "Readfont: bad font header in qlm1.fnt\n", skipped},
      {"header out of limits: last code 300",
       [](const Tempdir& d) { Patch(d / "qlm1.fnt", 4, Le16(300)); }, "a", 0, printing,
       "Readfont: bad font header in qlm1.fnt\n", skipped},
      {"header out of limits: first code after the last",
       [](const Tempdir& d) { Patch(d / "qlm1.fnt", 2, Le16(0x50)); Patch(d / "qlm1.fnt", 4, Le16(0x40)); },
       "a", 0, printing, "Readfont: bad font header in qlm1.fnt\n", skipped},
      {"header out of limits: an image over 65535 bytes",
       [](const Tempdir& d) { Patch(d / "qlm1.fnt", 8, Le16(0x1001)); }, "a", 0, printing,
       "Readfont: bad font header in qlm1.fnt\n", skipped},
      // The printer file does not exist yet: the check that it is no input leaves ENOENT,
      // which is not the loading's.
      {"header out of limits in qlm21.fnt, the slot checked after loading",
       [](const Tempdir& d) { Patch(d / "qlm21.fnt", 4, Le16(300)); }, "a", 255, loading,
       "Readfont: bad font header in qlm21.fnt\nError reaading fonts: Success\n", ""},
      {"tables past the end of the file",
       [](const Tempdir& d) {
         for (size_t at = 16; at < 36; at += 4) Patch(d / "qlm1.fnt", at, Le32(0x7FFFFF00));
       },
       "a", 1, printing, "Readfont: font file qlm1.fnt is cut short\n", blank},
      {"tables past 2^31, past the end of the file",
       [](const Tempdir& d) {
         for (size_t at = 16; at < 36; at += 4) Patch(d / "qlm1.fnt", at, Le32(0x80000000 + at));
       },
       "a", 1, printing, "Readfont: font file qlm1.fnt is cut short\n", blank},
      {"negative width and locn",
       [](const Tempdir& d) {
         Patch(d / "qlm1.fnt", widths + 0x41, "\xFE");
         Patch(d / "qlm2.fnt", locns + 2 * 0x42, Le16(-4000));
       },
       "a", 0, printing, "", Str(Jobstream(1, {Line()}))},
      {"missing font file",
       [](const Tempdir& d) { std::filesystem::remove(d / "qlm7.fnt"); }, "a", 1, loading,
       "Readfont: cannot open font file qlm7.fnt: No such file or directory\n", ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(Badinputs, Codetext) {
  const Line line({{1, 0x41, 5}, {2, 0x42, 13}});
  const auto text = [](const std::string& bytes) {
    return [bytes](const Tempdir& d) { Spill(d / "a", bytes); };
  };
  const Case cases[] = {
      {"huge line: 599 codes", text(Codetext({{0x0141, 0x0242}, Codes(599, 0x0141)})), "a", 1,
       printing + "File has long line\n", "", Str(Jobstream(1, {line}))},
      {"odd length: one byte after the last line end",
       text(Codetext({{0x0141, 0x0242}}, "\x1A")), "a", 0, printing, "", Str(Jobstream(1, {line}))},
      {"odd length: a line cut inside a code", text(Codetext({{0x0141, 0x0242}}, "\x01\x41\x02")),
       "a", 1, printing + "File has funny line at EOF\n", "", Str(Jobstream(1, {line}))},
      {"even length: the last line without its line end",
       text(Codetext({{0x0141, 0x0242}}, "\x01\x41")), "a", 1,
       printing + "File has funny line at EOF\n", "", Str(Jobstream(1, {line}))},
      {"0xFFFF in a line", text(Codetext({{0x0141, 0x0242}, {0x0141, 0xFFFF, 0x0141}})), "a", 1,
       printing + "File has funny line at EOF\n", "", Str(Jobstream(1, {line}))},
      {"missing code text file", text(""), "b a", 1,
       loading + "File b not found\nNow printing a...\n", "", Str(Jobstream(1, {}))},
      {"a directory named as the file",
       [](const Tempdir& d) { std::filesystem::remove(d / "a"); std::filesystem::create_directory(d / "a"); },
       "a", 1, printing + "File read error\n", "", Str(Jobstream(1, {}))},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(Badinputs, Printers) {
  const Case cases[] = {
      {"unknown printer word", [](const Tempdir&) {}, "-xyz a", 0,
       "Printer xyz not yet supported\n", "", ""},
      {"printer word in the wrong case", [](const Tempdir&) {}, "-Laser a", 0,
       "Printer Laser not yet supported\n", "", ""},
  };
  for (const Case& c : cases) Check(c);

  Spill(dir / "a", Codetext({{0x0141}}));
  const std::string nodir = dir / "no/such/dir";
  Ran r = Exec("a", nodir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, printing);
  EXPECT_EQ(r.err, "Cannot open printer " + nodir + ": No such file or directory\n");
  std::filesystem::create_directory(dir / "folder");
  r = Exec("a", dir / "folder");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot open printer " + (dir / "folder") + ": Is a directory\n");
  r = Exec("a", "|exit 3");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Printer command exit 3 ended with status 3\n");
}

}  // namespace
