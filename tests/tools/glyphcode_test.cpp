// glyphcode encode, decode and dump, run as built, with a font set that glyphfont builds from a
// .hex font made here, with no gap added: ASCII and á 8 pixels wide in the pinyin font, 、《，
// and 啊阿埃 16 wide in the punctuation font and slot 1.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/support/toolrun.h"

namespace {

class Glyphcode : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    set = new Tempdir;
    const Ran r = Buildfixtureset(*set, {U'á', U'、', U'，', U'《', U'啊', U'阿', U'埃'}, "--gap 0");
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() { delete set; }

  // Encodes text (written to in.txt) with the fixture set and more arguments.
  Ran Encode(const std::string& text, const std::string& args = "") {
    Spill(dir / "in.txt", text);
    return Runtool(dir, "glyphcode",
                   "encode --map '" + *set / "set/qlm.map" + "' " + args + " in.txt out.cod");
  }
  // out.cod decoded to UTF-8; empty after a failure.
  std::string Decoded() {
    const Ran r =
        Runtool(dir, "glyphcode", "decode --map '" + *set / "set/qlm.map" + "' out.cod -");
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  static Tempdir* set;
  Tempdir dir;
};
Tempdir* Glyphcode::set = nullptr;

TEST_F(Glyphcode, WritesCodesByteForByte) {
  const Ran r = Encode("A?\tA\n\n啊，á");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(dir / "out.cod"), std::string("\x80\x41\x80\x3F\x80\x09\x80\x41\x80\x0A"
                                                "\x80\x0A"
                                                "\x01\x01\x00\x03\x80\xA0\x80\x0A"
                                                "\x1A",
                                                21));
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.txt", "out.cod"}));
  EXPECT_TRUE(std::filesystem::status(dir / "out.cod").permissions() !=
              std::filesystem::perms::owner_read);

  ASSERT_EQ(Encode("").status, 0);
  EXPECT_EQ(Slurp(dir / "out.cod"), "\x1A");
}

TEST_F(Glyphcode, DecodesWhatItEncodes) {
  const std::string text = "啊阿埃，、\n\tá A?\n\nhello world ~{}|\n 啊 \n";
  ASSERT_EQ(Encode(text).status, 0);
  EXPECT_EQ(Decoded(), text);
  ASSERT_EQ(Encode("a\r\nb\r\n").status, 0);
  EXPECT_EQ(Decoded(), "a\nb\n");
  ASSERT_EQ(Encode("\xEF\xBB\xBFno end").status, 0);
  EXPECT_EQ(Decoded(), "no end\n");
}

// Pen from x 5: an ASCII glyph covers pen to pen + 7 and advances 8, a Chinese one covers pen
// to pen + 15 and advances 16. 66 ASCII and 7 Chinese end at column 644, the last that 8-pixel
// steps reach before 649.
TEST_F(Glyphcode, WrapsAtTheLastPrintedColumn) {
  const struct {
    std::string text, lines;
  } cases[] = {
      {Times(66, "x") + Times(7, "啊"), Times(66, "x") + Times(7, "啊") + "\n"},
      // 64 ASCII and 9 Chinese end at column 660; a line may break before a Chinese character.
      {Times(64, "x") + Times(9, "啊"), Times(64, "x") + Times(8, "啊") + "\n啊\n"},
      // but never before a closing mark, nor after an opening one.
      {Times(64, "x") + Times(8, "啊") + "，", Times(64, "x") + Times(7, "啊") + "\n啊，\n"},
      {Times(64, "x") + Times(7, "啊") + "《啊", Times(64, "x") + Times(7, "啊") + "\n《啊\n"},
      {Times(72, "x") + "啊啊啊啊.", Times(72, "x") + "啊啊啊\n啊.\n"},
      {Times(72, "x") + "啊啊啊(啊", Times(72, "x") + "啊啊啊\n(啊\n"},
      // 80 ASCII end at column 644, the 81st would end at 652.
      {Times(80, "a"), Times(80, "a") + "\n"},
      {Times(81, "a"), Times(80, "a") + "\na\n"},
      // The last space that lets the line fit breaks it, and goes.
      {Times(70, "a") + " bbbbbbbb cc", Times(70, "a") + " bbbbbbbb\ncc\n"},
      {Times(79, "a") + " bb", Times(79, "a") + "\nbb\n"},
      {Times(80, "a") + "   ", Times(80, "a") + "\n"},
      {"  " + Times(100, "a"), "  " + Times(78, "a") + "\n" + Times(22, "a") + "\n"},
      // A tab moves the pen from 5 to 81: after it 71 ASCII fit, a 72nd does not.
      {"\t" + Times(71, "a"), "\t" + Times(71, "a") + "\n"},
      {"\t" + Times(72, "a"), "\t" + Times(71, "a") + "\na\n"},
      {"a\tb\tc", "a\tb\tc\n"},
      // Right of the last stop (x 565 after 70 glyphs) the print job leaves the pen where it
      // is, which would run the words together: the line breaks at the tab instead.
      {Times(70, "a") + "\t" + Times(10, "b"), Times(70, "a") + "\n" + Times(10, "b") + "\n"},
      {Times(70, "a") + "\t" + Times(11, "b"), Times(70, "a") + "\n" + Times(11, "b") + "\n"},
      {Times(8, "ab\t") + "ab", Times(7, "ab\t") + "ab\nab\n"},
      {Times(7, "ab\t") + "ab\t", Times(7, "ab\t") + "ab\n"},
      {Times(9, "\t") + "b", Times(7, "\t") + "\nb\n"},
      {Times(200, "ab "), Times(7, Times(26, "ab ") + "ab\n") + Times(11, "ab ") + "\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Encode(c.text, "--printer dots").status, 0);
    EXPECT_EQ(Decoded(), c.lines) << c.text;
  }
}

// Without a width, lines fit the laser printer's 8-inch line, which the dot-matrix line holds
// too: 74 ASCII end at column 596, a 75th would end at 604.
TEST_F(Glyphcode, WidthFitsBothPrintersUnlessTold) {
  const struct {
    std::string args, lines;
  } cases[] = {
      {"", Times(74, "a") + "\na\n"},
      {"--width 600", Times(74, "a") + "\na\n"},
      {"--printer laser", Times(74, "a") + "\na\n"},
      {"--printer dots", Times(75, "a") + "\n"},
      {"--width 650", Times(75, "a") + "\n"},
      {"--printer dots --width 100", Times(11, "a") + "\n" + Times(11, "a") + "\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Encode(Times(75, "a"), c.args).status, 0) << c.args;
    EXPECT_EQ(Decoded().substr(0, c.lines.size()), c.lines) << c.args;
  }
}

TEST_F(Glyphcode, BadOptionsSayWhatWasWrong) {
  const struct {
    std::string args, error;
  } cases[] = {
      {"--width 651", "glyphcode: --width: must be from 16 to 650, not 651\n"},
      {"--width 15", "glyphcode: --width: must be from 16 to 650, not 15\n"},
      {"--width 6x0", "glyphcode: --width: '6x0' is not a whole number\n"},
      {"--width ''", "glyphcode: --width: '' is not a whole number\n"},
      {"--printer pro", "glyphcode: --printer: is laser or dots\n"},
      {"--colour red", "glyphcode: unknown option --colour\n"},
  };
  for (const auto& c : cases) {
    const Ran r = Encode("a", c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.error);
    EXPECT_NE(r.err.find("usage: glyphcode encode"), std::string::npos);
  }
  const Ran help = Runtool(dir, "glyphcode", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: glyphcode encode", 0), 0u);
}

TEST_F(Glyphcode, NoWrapCutsOnlyPast598Codes) {
  ASSERT_EQ(Encode(Times(598, "a") + "\n" + Times(1197, "b"), "--no-wrap").status, 0);
  EXPECT_EQ(Decoded(), Times(598, "a") + "\n" + Times(598, "b") + "\n" + Times(598, "b") + "\nb\n");
  // Wrapped, a line is never longer either: the codes of a slot with no font take no room. The
  // map is the set's own with such a code added, and without the digest that would refuse it.
  std::istringstream lines(Slurp(*set / "set/qlm.map"));
  std::string map, line;
  while (std::getline(lines, line))
    if (line.rfind("#! fonts ", 0) != 0) map += line + "\n";
  Spill(dir / "nofont.map", map + "U+2603 0x1641 \u2603\n");
  Spill(dir / "in.txt", Times(600, "\u2603"));
  const Ran r = Runtool(dir, "glyphcode",
                        "encode --map nofont.map --fonts '" + *set / "set" + "' in.txt out.cod");
  ASSERT_EQ(r.status, 0) << r.err;
  const Ran dump = Runtool(dir, "glyphcode", "dump out.cod");
  EXPECT_EQ(dump.out.find("line 1: 598 codes\n"), 0u);
  EXPECT_NE(dump.out.find("\nline 2: 2 codes\n"), std::string::npos);
  EXPECT_EQ(dump.out.find("\nline 3"), std::string::npos);
}

TEST_F(Glyphcode, UnmappedCharactersAreErrors) {
  Spill(dir / "out.cod", "old");
  const Ran r = Encode("ab\nc中d\tЖ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "glyphcode: in.txt:2:2: U+4E2D '中' is not in the character map\n"
            "glyphcode: in.txt:2:5: U+0416 'Ж' is not in the character map\n");
  EXPECT_EQ(Slurp(dir / "out.cod"), "old");
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.txt", "out.cod"}));

  std::filesystem::remove(dir / "out.cod");
  const Ran bad = Encode("ok\nx\xC3(\x01");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "glyphcode: in.txt:2:2: not UTF-8 (byte 0xC3)\n"
            "glyphcode: in.txt:2:4: U+0001 is not in the character map\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.txt"}));

  // Twenty faults are named, the rest counted.
  const Ran many = Encode(Times(25, "中"));
  EXPECT_EQ(many.status, 1);
  std::string named;
  for (int column = 1; column <= 20; ++column)
    named += "glyphcode: in.txt:1:" + std::to_string(column) +
             ": U+4E2D '中' is not in the character map\n";
  EXPECT_EQ(many.err, named + "glyphcode: 5 more faults\n");
}

TEST_F(Glyphcode, ReplaceSubstitutesAVisibleGlyph) {
  Ran r = Encode("a中b", "--replace");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "glyphcode: 1 characters replaced\n");
  EXPECT_EQ(Slurp(dir / "out.cod"), std::string("\x80\x61\x80\x3F\x80\x62\x80\x0A\x1A", 9));
  // U+FFFD comes before '?' where the map has it.
  Spill(dir / "m.map", "U+0061 0x8061\nU+003F 0x803F\nU+FFFD 0x8080\n");
  Spill(dir / "in.txt", "a中");
  r = Runtool(dir, "glyphcode", "encode --map m.map --no-wrap --replace in.txt out.cod");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(dir / "out.cod"), std::string("\x80\x61\x80\x80\x80\x0A\x1A", 7));
  Spill(dir / "m.map", "U+0061 0x8061\n");
  r = Runtool(dir, "glyphcode", "encode --map m.map --no-wrap --replace in.txt out.cod");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyphcode: m.map has neither U+FFFD nor '?' to replace with\n");
}

TEST_F(Glyphcode, NeedsTheFontsToWrap) {
  Spill(dir / "m.map", "U+0061 0x8061\n");
  Spill(dir / "in.txt", "a");
  const Ran r = Runtool(dir, "glyphcode", "encode --map m.map in.txt out.cod");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyphcode: ./qlmpyin.fnt: cannot open the font: No such file or directory\n");
  EXPECT_EQ(
      Runtool(dir, "glyphcode", "encode --map m.map --fonts '" + *set / "set" + "' in.txt out.cod")
          .status,
      0);
}

// A map that records its fonts' digest measures lines with those fonts only.
TEST_F(Glyphcode, RefusesFontsTheMapWasNotMadeWith) {
  std::filesystem::copy(*set / "set", dir / "other");
  std::filesystem::copy_file(dir / "other/qlm2.fnt", dir / "other/qlm1.fnt",
                             std::filesystem::copy_options::overwrite_existing);
  Spill(dir / "in.txt", "ab");
  const Ran r = Runtool(dir, "glyphcode",
                        "encode --map '" + *set / "set/qlm.map" + "' --fonts other in.txt out.cod");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("glyphcode: other: not the fonts " + *set / "set/qlm.map" +
                            " was made with (their digest is ",
                        0),
            0u)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out.cod"));
  // Unwrapped, no font is read, so none is refused.
  EXPECT_EQ(Runtool(dir, "glyphcode",
                    "encode --map '" + *set / "set/qlm.map" + "' --fonts other --no-wrap in.txt out.cod")
                .status,
            0);
}

TEST_F(Glyphcode, DumpsCodesWithFontAndGlyph) {
  Spill(dir / "in.cod",
        std::string("\x80\x41\x80\x09\x01\x02\x80\x0A\x80\x0A\x56\x07\x80\x0A\x1A", 15));
  Ran r = Runtool(dir, "glyphcode", "dump --map '" + *set / "set/qlm.map" + "' in.cod");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "line 1: 3 codes\n"
            "  8041  pinyin   glyph 0x41  U+0041 'A'\n"
            "  8009  tab\n"
            "  0102  slot 1   glyph 0x02  U+963F '阿'\n"
            "line 2: 0 codes\n"
            "line 3: 1 codes\n"
            "  5607  slot 22  glyph 0x07 (no font)\n");
  // A code the map lacks cannot be decoded; a last line without its end does not read.
  r = Runtool(dir, "glyphcode", "decode --map '" + *set / "set/qlm.map" + "' in.cod out.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyphcode: in.cod: line 3, code 1: 0x5607 is not in the character map\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  Spill(dir / "cut.cod", std::string("\x80\x41\x80\x0A\x80\x41", 6));
  r = Runtool(dir, "glyphcode", "dump cut.cod");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "line 1: 1 codes\n  8041  pinyin   glyph 0x41\n");
  EXPECT_EQ(r.err, "glyphcode: cut.cod: line 2: the file ends inside the line\n");
}

// The codes of "ab" as encode writes them.
const std::string abcodes("\x80\x61\x80\x62\x80\x0A\x1A", 7);

// Outputs are written, not replaced: devices and FIFOs in place, a symbolic link followed, a
// file's mode kept; each job's output alike.
TEST_F(Glyphcode, OutputsAreWrittenWhereTheyStand) {
  Spill(dir / "in.txt", "ab");
  Spill(dir / "in.cod", abcodes);
  const std::string map = "--map '" + *set / "set/qlm.map" + "' ";
  const struct {
    std::string job, want;
  } jobs[] = {{"encode " + map + "in.txt", abcodes}, {"decode " + map + "in.cod", "ab\n"}};
  for (const auto& j : jobs) {
    Ran r = Runtool(dir, "glyphcode", j.job + " /dev/null");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    r = Runtool(dir, "glyphcode", j.job + " /dev/stdout");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, j.want);
    EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout"));
    r = Runtool(dir, "glyphcode", j.job + " /dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphcode: /dev/full: cannot write: No space left on device\n");

    std::filesystem::remove(dir / "real");
    std::filesystem::remove(dir / "link");
    Spill(dir / "real", "old");
    chmod((dir / "real").c_str(), 0600);
    std::filesystem::create_symlink("real", dir / "link");
    r = Runtool(dir, "glyphcode", j.job + " link");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_EQ(Slurp(dir / "real"), j.want);
    struct stat st;
    ASSERT_EQ(stat((dir / "real").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::filesystem::remove(dir / "fifo");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::string got;
    std::thread reader([&] { got = Slurp(dir / "fifo"); });
    r = Runtool(dir, "glyphcode", j.job + " fifo");
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(got, j.want);
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
  }
  // - is standard input and output.
  const Ran r = Runtool(dir, "glyphcode", "encode " + map + "- - <in.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, abcodes);
  EXPECT_FALSE(std::filesystem::exists(dir / "-"));
}

// A file size limit (ulimit -f, in 512-byte blocks in sh) makes a write fail, which is
// reported naming the output, as a full disk is; SIGXFSZ does not end the run without a word.
// A file it would replace is left as it was.
TEST_F(Glyphcode, OutputPastTheFileSizeLimit) {
  Spill(dir / "in.txt", Times(2000, "ab 啊\n"));
  Spill(dir / "old.cod", "old");
  const std::string map = "--map '" + *set / "set/qlm.map" + "' ";
  for (const char* out : {"new.cod", "old.cod"}) {
    const Ran r = Runshell(dir, "ulimit -f 8; " + Built("glyphcode") + " encode " + map + "in.txt " + out);
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_EQ(r.err, std::string("glyphcode: ") + out + ": cannot write: File too large\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "new.cod"));
  EXPECT_EQ(Slurp(dir / "old.cod"), "old");
}

// An output that replaces a file is on disk before it takes the file's place; a new one, which
// a crash could only lose, and a device, are not waited for. strace counts the syncs.
TEST_F(Glyphcode, SyncsOnlyWhatReplacesAFile) {
  if (Runshell(dir, "command -v strace").status != 0) GTEST_SKIP() << "strace is not installed";
  Spill(dir / "in.txt", "ab");
  Spill(dir / "old.cod", "old");
  std::filesystem::create_symlink("old.cod", dir / "link");
  const struct {
    std::string out;
    int syncs;
  } cases[] = {{"new.cod", 0}, {"old.cod", 1}, {"link", 1}, {"/dev/null", 0}};
  for (const auto& c : cases) {
    // LeakSanitizer cannot work under a tracer.
    const Ran r = Runshell(dir, "ASAN_OPTIONS=detect_leaks=0 strace -f -o trace.txt -e "
                                "trace=fsync,fdatasync,sync_file_range " + Built("glyphcode") +
                                    " encode --map '" + *set / "set/qlm.map" + "' in.txt " + c.out);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream trace(Slurp(dir / "trace.txt"));
    int syncs = 0;
    for (std::string line; std::getline(trace, line);)
      if (line.find("sync") != std::string::npos && line.find(" = 0") != std::string::npos) ++syncs;
    EXPECT_EQ(syncs, c.syncs) << c.out << "\n" << Slurp(dir / "trace.txt");
    if (c.out != "/dev/null") EXPECT_EQ(Slurp(dir / c.out), abcodes) << c.out;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
}

// An output that is the input would replace it, or, as standard output appended to it, grow
// it while it is read, without end (a file size limit and a timeout bound such a run): refused
// with both named, and the input left as it was.
TEST_F(Glyphcode, RefusesAnOutputThatIsTheInput) {
  const std::string map = "--map '" + *set / "set/qlm.map" + "' ";
  const struct {
    std::string line, file, err;
  } cases[] = {
      {"encode " + map + "in.txt in.txt", "in.txt", "the output in.txt is also the input in.txt"},
      {"encode " + map + "in.txt link.txt", "in.txt",
       "the output link.txt is also the input in.txt"},
      {"encode " + map + "- in.txt <in.txt", "in.txt",
       "the output in.txt is also the input standard input"},
      {"encode " + map + "in.txt - >>in.txt", "in.txt",
       "the output standard output is also the input in.txt"},
      {"decode " + map + "out.cod out.cod", "out.cod",
       "the output out.cod is also the input out.cod"},
      {"decode " + map + "out.cod - >>out.cod", "out.cod",
       "the output standard output is also the input out.cod"},
  };
  std::filesystem::create_symlink("in.txt", dir / "link.txt");
  ASSERT_EQ(Encode(Times(3000, "A 啊\n")).status, 0);
  const std::string text = Slurp(dir / "in.txt"), codes = Slurp(dir / "out.cod");
  for (const auto& c : cases) {
    Spill(dir / "in.txt", text);
    Spill(dir / "out.cod", codes);
    const Ran r = Runshell(dir, "ulimit -f 20000; timeout 60 " + Built("glyphcode") + " " + c.line);
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_EQ(r.err, "glyphcode: " + c.err + "; name another output\n") << c.line;
    EXPECT_TRUE(Slurp(dir / c.file) == (c.file == "in.txt" ? text : codes)) << c.line;
  }
}

// Nor may the output be a file of the font set, which would lose the set: the map, or a font
// file of the set's directory (once the codes went over the map, exit 0). A copy of the set.
TEST_F(Glyphcode, RefusesAnOutputThatIsAFileOfTheSet) {
  std::filesystem::copy(*set / "set", dir / "set");
  Spill(dir / "in.txt", "ab\n");
  ASSERT_EQ(Runtool(dir, "glyphcode", "encode --map set/qlm.map in.txt in.cod").status, 0);
  std::filesystem::create_symlink("set/qlm.map", dir / "maplink");
  const struct {
    std::string line, out, in;
  } cases[] = {
      {"encode --map set/qlm.map in.txt set/qlm.map", "set/qlm.map", "set/qlm.map"},
      {"encode --map set/qlm.map in.txt maplink", "maplink", "set/qlm.map"},
      {"encode --map set/qlm.map in.txt set/qlm9.fnt", "set/qlm9.fnt", "set/qlm9.fnt"},
      {"decode --map set/qlm.map in.cod set/qlm.map", "set/qlm.map", "set/qlm.map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Ran r = Runtool(dir, "glyphcode", c.line);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphcode: the output " + c.out + " is also the input " + c.in + "; name another output\n");
  }
  for (const auto& e : std::filesystem::directory_iterator(*set / "set"))
    EXPECT_TRUE(Slurp(e.path()) == Slurp(dir / "set" / e.path().filename())) << e.path();
}

TEST_F(Glyphcode, ZeroCodesAreReported) {
  Spill(dir / "in.cod", std::string("\x80\x61\x80\x0A\x80\x61\x80\x62\x00\x00\x80\x61\x80\x0A\x1A", 15));
  const std::string map = "--map '" + *set / "set/qlm.map" + "' ";
  const std::string why = "glyphcode: in.cod: line 2, code 3: code 0x0000 ends the line: what follows never prints\n";
  Ran r = Runtool(dir, "glyphcode", "decode " + map + "in.cod out.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, why);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  r = Runtool(dir, "glyphcode", "dump in.cod");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, why);
  EXPECT_EQ(r.out,
            "line 1: 1 codes\n  8061  pinyin   glyph 0x61\n"
            "line 2: 4 codes\n  8061  pinyin   glyph 0x61\n  8062  pinyin   glyph 0x62\n"
            "  0000  ends the line: the codes after it never print\n  8061  pinyin   glyph 0x61\n");
}

TEST_F(Glyphcode, InputsThatDoNotReadAreNamed) {
  Spill(dir / "in.txt", "ab");
  Spill(dir / "bom.map", "\xEF\xBB\xBFU+0061 0x8061\n");
  std::filesystem::create_directory(dir / "sub");
  const std::string map = "--map '" + *set / "set/qlm.map" + "' ";
  const struct {
    std::string args, error;
  } cases[] = {
      {"encode " + map + "sub out", "glyphcode: sub: cannot read: Is a directory\n"},
      {"decode " + map + "sub out", "glyphcode: sub: cannot read: Is a directory\n"},
      {"dump sub", "glyphcode: sub: cannot read: Is a directory\n"},
      {"encode " + map + "/proc/self/mem out", "glyphcode: /proc/self/mem: cannot read: Input/output error\n"},
      {"dump /proc/self/mem", "glyphcode: /proc/self/mem: cannot read: Input/output error\n"},
      {"encode " + map + "none.txt out", "glyphcode: none.txt: cannot read: No such file or directory\n"},
      {"dump none.cod", "glyphcode: none.cod: cannot read: No such file or directory\n"},
      {"encode --map sub in.txt out", "glyphcode: sub: is a directory, not a character map\n"},
      {"encode --map /proc/self/mem in.txt out",
       "glyphcode: /proc/self/mem: cannot read the character map: Input/output error\n"},
      {"encode --map bom.map in.txt out",
       "glyphcode: bom.map:1: begins with a UTF-8 byte order mark; a character map is UTF-8 text without one\n"},
      {"encode " + map + "in.txt sub/none/out",
       "glyphcode: sub/none/out: cannot write: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const Ran r = Runtool(dir, "glyphcode", c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, c.error);
    EXPECT_FALSE(std::filesystem::exists(dir / "out")) << c.args;
  }
}

// Standard output is named as such when it fails, as "-" or as dump's listing.
TEST_F(Glyphcode, StandardOutputThatFails) {
  Spill(dir / "in.cod", abcodes);
  Spill(dir / "in.txt", "ab\n");
  const std::string map = "--map '" + *set / "set/qlm.map" + "' ";
  for (const std::string& job : {std::string("dump in.cod"), "encode " + map + "in.txt -",
                                "decode " + map + "in.cod -"}) {
    const Ran r = Runtool(dir, "glyphcode", job + " >/dev/full");
    EXPECT_EQ(r.status, 1) << job;
    EXPECT_EQ(r.err, "glyphcode: cannot write standard output: No space left on device\n") << job;
  }
}

}  // namespace
