// glyphlp run as built: the same bytes as glyphcode encode and glyphprint for the same text and
// width, as a pipe into glyphpreview, normalised text, form feeds and tabs, characters the set
// lacks, and where the font set is looked for. The set is built here by glyphfont from a .hex
// font of the fixture glyphs (tests/tools/toolrun.h); the vim tutor prints with the build's
// default set when that is there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <iconv.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/toolrun.h"
#include "paths.h"
#include "text/charmap.h"
#include "text/textprint.h"
#include "text/utf8.h"

namespace {

const std::string tutor = "/usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8";

class Glyphlp : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    set = new Tempdir;
    const Ran r = Buildfixtureset(*set, {U'ǎ', U'、', U'，', U'《', U'啊', U'阿', U'埃'});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() { delete set; }

  static std::string Setdir() { return *set / "set"; }

  // glyphlp on text (in in.txt) with more arguments, the stream to out.prn; the stream.
  std::string Print(const std::string& text, const std::string& args) {
    Spill(dir / "in.txt", text);
    last = Runtool(dir, "glyphlp", "--fonts '" + Setdir() + "' -o out.prn " + args + " in.txt");
    EXPECT_EQ(last.status, 0) << last.err;
    return Slurp(dir / "out.prn");
  }
  // What glyphcode encode and glyphprint send for the same text.
  std::string Twosteps(const std::string& text, const std::string& kind, const std::string& fonts) {
    Spill(dir / "in.txt", text);
    const std::string width = kind == "laser" ? "laser" : "dots";
    Ran r = Runtool(dir, "glyphcode", "encode --map '" + fonts + "/qlm.map' --printer " + width +
                                          " in.txt '" + dir / "in.cod" + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string command = "cd '" + fonts + "' && GLYPHPRINT_PRINTER='" + dir / "two.prn" +
                                "' '" GP_BUILD_DIR "/glyphprint' -" + kind + " '" +
                                dir / "in.cod" + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return Slurp(dir / "two.prn");
  }

  static Tempdir* set;
  Tempdir dir;
  Ran last;
};
Tempdir* Glyphlp::set = nullptr;

TEST_F(Glyphlp, SendsWhatEncodeAndGlyphprintSend) {
  const std::string texts[] = {
      "A?\tA\n\n啊，ǎ\n",
      Times(40, "word ") + "\n" + Times(30, "啊阿埃，") + "\n\t\ttabbed\tthrough\n",
      Times(70, "line\n"),  // pages of their own making
  };
  for (const std::string kind : {"laser", "pro", "epson"}) {
    for (const std::string& text : texts) {
      const std::string one = Print(text, "-P " + kind);
      EXPECT_GT(one.size(), 100u);
      EXPECT_TRUE(one == Twosteps(text, kind, Setdir())) << kind << ": " << text;
    }
  }
}

TEST_F(Glyphlp, PrintsTheTutorAsTwoStepsWould) {
  const std::string fonts = GP_BUILD_DIR "/fontset";
  if (!std::filesystem::exists(tutor) || !std::filesystem::exists(fonts + "/qlm.map"))
    GTEST_SKIP() << "needs " << tutor << " (vim-runtime) and the default set (unifont)";
  const std::string text = Slurp(tutor);
  for (const std::string kind : {"laser", "pro"}) {
    const std::string want = Twosteps(text, kind, fonts);
    // The job in turn, and on drawing threads behind the thread that encodes the text.
    for (const std::string threads : {"0", "3"}) {
      const Ran r = Runshell(dir, "GLYPHPRINT_THREADS=" + threads + " " + Built("glyphlp") +
                                      " --fonts '" + fonts + "' -P " + kind + " -o out.prn '" +
                                      tutor + "'");
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(Slurp(dir / "out.prn") == want) << kind << ", threads " << threads;
    }
  }
}

// GB2312's level 1 hanzi as the C library decodes rows 16 to 55, row by row (row 55 ends at
// cell 89).
std::vector<std::vector<char32_t>> Level1rows() {
  std::vector<std::vector<char32_t>> rows;
  iconv_t cd = iconv_open("UTF-32LE", "EUC-CN");
  if (cd == reinterpret_cast<iconv_t>(-1)) return rows;
  for (int row = 16; row <= 55; ++row) {
    rows.emplace_back();
    for (int cell = 1; cell <= 94; ++cell) {
      char in[2] = {static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
      unsigned char out[4];
      char *from = in, *to = reinterpret_cast<char*>(out);
      std::size_t inleft = 2, outleft = 4;
      if (iconv(cd, &from, &inleft, &to, &outleft) != static_cast<std::size_t>(-1) && outleft == 0)
        rows.back().push_back(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return rows;
}

// The default set holds all 3,755 level 1 hanzi, and a document of one from each row (the
// row's last, and the characters that only occur in words) prints with it.
TEST_F(Glyphlp, DefaultSetHoldsEveryLevel1Hanzi) {
  const std::string fonts = GP_BUILD_DIR "/fontset";
  if (!std::filesystem::exists(fonts + "/qlm.map")) GTEST_SKIP() << "no default set (unifont)";
  const auto rows = Level1rows();
  ASSERT_EQ(rows.size(), 40u) << "the C library cannot decode GB2312";
  Charmap map;
  std::string error;
  ASSERT_TRUE(Readmap(fonts + "/qlm.map", map, error)) << error;
  std::size_t count = 0;
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (char32_t c : rows[i]) EXPECT_EQ(map.code.count(c), 1u) << Describe(c);
    count += rows[i].size();
    Appendutf8(text, rows[i].back());
    if (i % 20 == 19) text += "\n";  // 20 to a line, which the laser's line holds
  }
  EXPECT_EQ(count, 3755u);
  text += "垃圾 牺牲 蝴蝶 喉咙 乒乓 吩咐 蚂蚁 胳膊 葫芦\n";
  Spill(dir / "rows.txt", text);
  const Ran r = Runtool(dir, "glyphlp", "--fonts '" + fonts + "' -P laser -o out.prn rows.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Slurp(dir / "out.prn") == Twosteps(text, "laser", fonts));
  Ran back = Runtool(dir, "glyphcode", "decode --map '" + fonts + "/qlm.map' in.cod back.txt");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(Slurp(dir / "back.txt"), text);
}

// The traditional tutor needs characters the default set leaves out: the set built for it in
// memory prints it as the set glyphfont build --for writes does, through the two steps.
TEST_F(Glyphlp, PrintsTheTraditionalTutorWithItsOwnSet) {
  const std::string tw = "/usr/share/vim/vim90/tutor/tutor.zh_tw.utf-8";
  const std::string source = "/usr/share/unifont/unifont.hex";
  if (!std::filesystem::exists(tw) || !std::filesystem::exists(source))
    GTEST_SKIP() << "needs " << tw << " (vim-runtime) and " << source << " (unifont)";
  const Ran built = Runtool(dir, "glyphfont", "build --for '" + tw + "' " + source + " forset");
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string text = Slurp(tw);
  for (const std::string kind : {"laser", "pro"}) {
    const Ran r = Runtool(dir, "glyphlp", "--for-this-document -P " + kind + " -o out.prn '" + tw + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Slurp(dir / "out.prn") == Twosteps(text, kind, dir / "forset")) << kind;
  }
}

TEST_F(Glyphlp, RunsAsAPipe) {
  const std::string stream = Print("啊阿 ab\n", "-P laser");
  const std::string command = "cd '" + dir.path() + "' && printf '啊阿 ab\\n' | '" GP_BUILD_DIR
                              "/glyphlp' --fonts '" + Setdir() + "' -P laser -o - >piped.prn";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(Slurp(dir / "piped.prn") == stream);
  const std::string preview = "cd '" + dir.path() + "' && printf '啊阿 ab\\n' | '" GP_BUILD_DIR
                              "/glyphlp' --fonts '" + Setdir() + "' -P laser -o - | '" GP_BUILD_DIR
                              "/glyphpreview' --png page -";
  ASSERT_EQ(std::system(preview.c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "page-1.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "page-2.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "-"));
  // What the back-end says of a refused stream goes to standard error, never into the stream.
  Spill(dir / "in.txt", "ab\n");
  const std::string refused = "cd '" + dir.path() + "' && '" GP_BUILD_DIR "/glyphlp' --fonts '" +
                              Setdir() + "' -P laser -o - in.txt >/dev/full 2>err";
  const int raw = std::system(refused.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
  EXPECT_NE(Slurp(dir / "err").find("No space left on device"), std::string::npos)
      << Slurp(dir / "err");
}

// Standard output is written as a file is: glyphlp's printer stream with -o - and glyphcode's
// codes to - go in the same writes as into a file, a whole 64 KiB buffer each but the last
// (standard output's own stream would write them 4 KiB at a time); strace counts them.
TEST_F(Glyphlp, StandardOutputIsWrittenAsAFileIs) {
  if (Runshell(dir, "command -v strace").status != 0) GTEST_SKIP() << "strace is not installed";
  std::string text;
  for (int i = 0; i < 6000; ++i) text += "啊阿 ab 啊阿 ab 啊阿\n";
  Spill(dir / "in.txt", text);
  const std::string lp = Built("glyphlp") + " --fonts '" + Setdir() + "' -P laser -o ";
  const std::string code = Built("glyphcode") + " encode --map '" + Setdir() + "/qlm.map' in.txt ";
  const struct {
    std::string tofile, tostandard;
  } cases[] = {
      {lp + "file.out in.txt", lp + "- in.txt >standard.out"},
      {code + "file.out", code + "- >standard.out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tofile);
    std::vector<long> writes[2];  // the sizes, to a file and to standard output
    for (int k = 0; k < 2; ++k) {
      // LeakSanitizer cannot work under a tracer.
      const Ran r = Runshell(dir, "ASAN_OPTIONS=detect_leaks=0 strace -f -o trace.txt -e trace=write " +
                                      (k ? c.tostandard : c.tofile));
      ASSERT_EQ(r.status, 0) << r.err;
      // PID write(FD, "...", N) = N. The output's descriptor is the one of the first whole
      // 64 KiB write; others are the messages' and, in the sanitizer build, its own.
      std::vector<std::pair<int, long>> all;
      std::istringstream trace(Slurp(dir / "trace.txt"));
      for (std::string line; std::getline(trace, line);) {
        const size_t call = line.find("write("), result = line.rfind(") = ");
        if (call == std::string::npos || result == std::string::npos) continue;
        all.emplace_back(std::stoi(line.substr(call + 6)), std::stol(line.substr(result + 4)));
      }
      const auto first = std::find_if(all.begin(), all.end(), [](auto& w) { return w.second == 65536; });
      for (const auto& [fd, n] : all)
        if (first != all.end() && fd == first->first) writes[k].push_back(n);
    }
    EXPECT_TRUE(Slurp(dir / "standard.out") == Slurp(dir / "file.out"));
    EXPECT_EQ(writes[1], writes[0]);
    ASSERT_GT(writes[0].size(), 2u);
    for (size_t i = 0; i + 1 < writes[0].size(); ++i) EXPECT_EQ(writes[0][i], 65536) << i;
  }
}

// A signal ends the job after the line being sent, with the laser kind's closing reset, and
// the run with 128 + the signal.
TEST_F(Glyphlp, StopsAtALineOnASignal) {
  const std::string text = Times(3000, "ab 啊阿\n");
  const std::string whole = Print(text, "-P laser");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The program blocks on the full pipe while the signal comes.
  const std::string script = "cd '" + dir.path() + "' && { '" GP_BUILD_DIR "/glyphlp' --fonts '" +
                             Setdir() + "' -P laser -o fifo in.txt 2>err & pid=$!; exec 3<fifo; " +
                             "head -c 100000 <&3 >part; kill -INT $pid; kill -TERM $pid; " +
                             "cat <&3 >>part; wait $pid; echo $? >status; }";
  Spill(dir / "stop.sh", script);
  ASSERT_EQ(std::system(("bash '" + dir / "stop.sh" + "'").c_str()), 0);
  // The shell starts a program in the background with SIGINT ignored, and ignored it stays, as
  // under nohup: SIGTERM stops it.
  EXPECT_EQ(Slurp(dir / "status"), "143\n");
  const std::string part = Slurp(dir / "part");
  ASSERT_GT(part.size(), 100000u);
  ASSERT_LT(part.size(), whole.size());
  EXPECT_EQ(part.substr(part.size() - 6), "\x1b*rB\x1b" "E");
  EXPECT_TRUE(whole.compare(0, part.size() - 2, part, 0, part.size() - 2) == 0);
  EXPECT_EQ(Slurp(dir / "err"), "");
}

// Without -o the stream goes to the printer as glyphprint's does: the file GLYPHPRINT_PRINTER
// names, the command after its '|', or standard output for "-".
TEST_F(Glyphlp, PrintsToThePrinterSetting) {
  const std::string want = Print("ab 啊\n", "-P pro");
  for (const std::string& printer : {"'" + dir / "lp0" + "'", "'|cat >" + dir / "lp0" + "'"}) {
    std::filesystem::remove(dir / "lp0");
    const std::string command = "cd '" + dir.path() + "' && GLYPHPRINT_PRINTER=" + printer +
                                " '" GP_BUILD_DIR "/glyphlp' --fonts '" + Setdir() + "' in.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << printer;
    EXPECT_TRUE(Slurp(dir / "lp0") == want) << printer;
  }
  const std::string standard = "cd '" + dir.path() + "' && GLYPHPRINT_PRINTER=- '" GP_BUILD_DIR
                               "/glyphlp' --fonts '" + Setdir() + "' in.txt >lp0";
  EXPECT_EQ(std::system(standard.c_str()), 0);
  EXPECT_TRUE(Slurp(dir / "lp0") == want);
  // A printer file that is also an input would be emptied before it is read: refused.
  const std::string command = "cd '" + dir.path() + "' && GLYPHPRINT_PRINTER=in.txt '" GP_BUILD_DIR
                              "/glyphlp' --fonts '" + Setdir() + "' in.txt 2>err";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
  EXPECT_EQ(Slurp(dir / "err"),
            "glyphlp: the printer in.txt is also the input in.txt; name another printer or use -o\n");
  EXPECT_EQ(Slurp(dir / "in.txt"), "ab 啊\n");
}

// An output that is one of the texts: written beside and renamed, it would replace the text;
// as standard output appended to it, it would grow the text while it is read, without end (a
// file size limit and a timeout keep such a run from filling the disk). Each is refused with
// both named, and the text is left as it was.
TEST_F(Glyphlp, RefusesAnOutputThatIsAnInput) {
  const struct {
    std::string line, err;
  } cases[] = {
      {"-o in.txt in.txt", "the output in.txt is also the input in.txt; name another output"},
      {"-o link.txt in.txt", "the output link.txt is also the input in.txt; name another output"},
      {"-o in.txt other.txt in.txt",
       "the output in.txt is also the input in.txt; name another output"},
      {"-o in.txt - <in.txt",
       "the output in.txt is also the input standard input; name another output"},
      {"-o - in.txt >>in.txt",
       "the output standard output is also the input in.txt; name another output"},
      {"in.txt >>in.txt",
       "the printer standard output is also the input in.txt; name another printer or use -o"},
  };
  Spill(dir / "other.txt", "ab\n");
  std::filesystem::create_symlink("in.txt", dir / "link.txt");
  const std::string text = Times(3000, "ab 啊\n");
  for (const auto& c : cases) {
    Spill(dir / "in.txt", text);
    const Ran r = Runshell(dir, "ulimit -f 20000; GLYPHPRINT_PRINTER=- timeout 60 " +
                                    Built("glyphlp") + " --fonts '" + Setdir() + "' " + c.line);
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_EQ(r.err, "glyphlp: " + c.err + "\n") << c.line;
    EXPECT_TRUE(Slurp(dir / "in.txt") == text) << c.line;
  }
}

// Nor is the stream written over a font the text prints with: the set's map and font files,
// its source font, a fallback (once -o DejaVuSans.ttf, meant for --fallback, wrote the stream
// over the font and exited 0). A copy of the set whose map names a copy of its source.
TEST_F(Glyphlp, RefusesAnOutputThatIsAFontItPrintsWith) {
  std::filesystem::copy(Setdir(), dir / "set");
  std::filesystem::copy_file(std::filesystem::path(set->path()) / "f.hex", dir / "source.hex");
  std::string map = Slurp(dir / "set/qlm.map");
  const std::size_t at = map.find("#! source ");
  ASSERT_NE(at, std::string::npos);
  map.replace(at, map.find('\n', at) - at, "#! source " + dir / "source.hex");
  Spill(dir / "set/qlm.map", map);
  Spill(dir / "extra.hex", Hexfont({U'\u2713'}));
  Spill(dir / "in.txt", "ab\n");
  const struct {
    std::string line, err;
  } cases[] = {
      {"-o set/qlm.map", "the output set/qlm.map is also the input set/qlm.map; name another output"},
      {"-o set/qlm7.fnt", "the output set/qlm7.fnt is also the input set/qlm7.fnt; name another output"},
      {"-o " + dir / "source.hex", "the output " + dir / "source.hex" + " is also the input " +
                                       dir / "source.hex" + "; name another output"},
      {"--fallback extra.hex -o extra.hex", "the output extra.hex is also the input extra.hex; name another output"},
      {"GLYPHPRINT_PRINTER=set/qlmpyin.fnt",
       "the printer set/qlmpyin.fnt is also the input set/qlmpyin.fnt; name another printer or use -o"},
  };
  std::vector<std::string> before;
  for (const char* f : {"set/qlm.map", "set/qlm7.fnt", "set/qlmpyin.fnt", "source.hex", "extra.hex"})
    before.push_back(Slurp(dir / f));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const bool env = c.line.rfind("GLYPHPRINT_PRINTER", 0) == 0;
    const Ran r = Runshell(dir, (env ? c.line + " " : std::string()) + Built("glyphlp") + " --fonts set " +
                                    (env ? std::string() : c.line) + " in.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphlp: " + c.err + "\n");
  }
  std::size_t k = 0;
  for (const char* f : {"set/qlm.map", "set/qlm7.fnt", "set/qlmpyin.fnt", "source.hex", "extra.hex"})
    EXPECT_TRUE(Slurp(dir / f) == before[k++]) << f;
}

TEST_F(Glyphlp, NormalisesFirst) {
  EXPECT_TRUE(Print("ma\xCC\x8C\n", "-P laser") == Print("mǎ\n", "-P laser"));
  EXPECT_TRUE(Print("ma\xCC\x8C\n", "-P laser") == Twosteps("mǎ\n", "laser", Setdir()));
  EXPECT_FALSE(Print("ma\n", "-P laser") == Print("mǎ\n", "-P laser"));
}

// A form feed is the page break the job makes at its page limit: the form feed goes before the
// line after it, and nothing else changes.
TEST_F(Glyphlp, FormFeedsStartPages) {
  for (const std::string kind : {"laser", "pro"}) {
    const std::string one = Print("ab\n", "-P " + kind);
    const std::string two = Print("ab\ncd\n", "-P " + kind);
    const std::size_t trailer = kind == "laser" ? 2 : 0;  // the closing ESC E
    const std::string first = one.substr(0, one.size() - trailer);
    ASSERT_EQ(two.substr(0, first.size()), first);
    const std::string paged = first + "\f" + two.substr(first.size());
    EXPECT_TRUE(Print("ab\fcd\n", "-P " + kind) == paged) << kind;
    EXPECT_TRUE(Print("ab\n\f\ncd\n", "-P " + kind) == paged) << kind;
    EXPECT_TRUE(Print("\fab\ncd\n\f", "-P " + kind) == two) << kind;
  }
}

// With --strict a character the set lacks is an error naming each one with its line and
// column, and nothing is printed.
TEST_F(Glyphlp, StrictNamesWhatTheSetLacks) {
  const struct {
    std::string name, text, err;
  } cases[] = {
      {"in.txt", "ab\n中文 中\n",
       "glyphlp: in.txt:2:1: U+4E2D '中' is not in the font set (2 times)\n"
       "glyphlp: in.txt:2:2: U+6587 '文' is not in the font set\n"
       "glyphlp: without --strict, glyphlp prints them from the set's source font and "
       "fallbacks\n"},
      // No font holds a control character: no word of the fallbacks.
      {"ctl.txt", std::string("a\0b\x07\x1B[1m\xC2\x85\n", 10),
       "glyphlp: ctl.txt:1:2: U+0000 is not in the font set\n"
       "glyphlp: ctl.txt:1:4: U+0007 is not in the font set\n"
       "glyphlp: ctl.txt:1:5: U+001B is not in the font set\n"
       "glyphlp: ctl.txt:1:9: U+0085 is not in the font set\n"},
  };
  Spill(dir / "out.prn", "old");
  for (const auto& c : cases) {
    Spill(dir / c.name, c.text);
    const Ran r = Runtool(dir, "glyphlp", "--strict --fonts '" + Setdir() + "' -o out.prn " + c.name);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(Slurp(dir / "out.prn"), "old") << c.name;
  }
  // Twenty are named, the rest counted.
  std::string many;
  for (char32_t c = U'丁'; c < U'丁' + 25; ++c) Appendutf8(many, c);
  Spill(dir / "many.txt", many);
  const Ran counted = Runtool(dir, "glyphlp", "--strict --fonts '" + Setdir() + "' -o out.prn many.txt");
  EXPECT_EQ(counted.status, 1);
  EXPECT_NE(counted.err.find("glyphlp: many.txt:1:20: U+4E14"), std::string::npos) << counted.err;
  EXPECT_EQ(counted.err.find("many.txt:1:21:"), std::string::npos) << counted.err;
  EXPECT_NE(counted.err.find("\nglyphlp: and 5 more\n"), std::string::npos) << counted.err;
  const Ran none = Runtool(dir, "glyphlp", "--fonts '" + Setdir() + "' -o out.prn none.txt");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "glyphlp: none.txt: cannot read: No such file or directory\n");
}

// Text that is not UTF-8 is refused whatever the set, with the way to convert it.
TEST_F(Glyphlp, TextThatIsNotUtf8) {
  Spill(dir / "bad.txt", "caf\xE9\n");
  const Ran r = Runtool(dir, "glyphlp", "--fonts '" + Setdir() + "' -o out.prn bad.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "glyphlp: bad.txt:1:4: not UTF-8 (byte 0xE9)\n"
            "glyphlp: convert the text to UTF-8 first: iconv -f GB18030 bad.txt | glyphlp for "
            "Chinese, iconv -f latin1 for Western European text\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.prn"));
}

// A line ends at a CR alone as at CR LF and LF.
TEST_F(Glyphlp, CarriageReturnsEndLines) {
  const std::string lf = Print("ab\n啊\n\nA\n", "-P laser");
  EXPECT_TRUE(Print("ab\r啊\r\rA\r", "-P laser") == lf);
  EXPECT_TRUE(Print("ab\r\n啊\r\r\nA", "-P laser") == lf);
  EXPECT_EQ(last.err, "");
}

// A man page as groff -Tutf8 writes it, bold and underlined by overstrikes, prints as its
// plain text does (once a box for each backspace, between doubled letters), and --strict has
// nothing to refuse.
TEST_F(Glyphlp, OverstrikesPrintAsTheirText) {
  const std::string plain = Print("NAME\n   ab \u554A file\n", "-P laser");
  EXPECT_TRUE(Print("N\bNA\bAM\bME\bE\n   a\bab\bb \u554A\b\u554A _\bf_\bi_\bl_\be\n", "-P laser --strict") == plain);
  EXPECT_EQ(last.err, "");
}

bool Fallbacksinstalled() {
  return std::filesystem::exists(unifontsource) && std::filesystem::exists(unifontupper);
}

// Characters the set lacks print from a set built for the text, with one line that says so:
// a check mark and a rare hanzi from unifont, an emoji from unifont_upper; a character no
// font has prints as the box and is listed. --strict refuses them all and sends nothing.
// A set whose source font is gone since it was made (here its map names one that is not
// there) prints what it lacks from the fallbacks, saying so; once it refused the text with
// "gone.hex: cannot open: No such file or directory".
TEST_F(Glyphlp, ASetWhoseSourceIsGonePrintsFromTheFallbacks) {
  if (!Fallbacksinstalled()) GTEST_SKIP() << "needs " << unifontsource << " (unifont) and " << unifontupper << " (fonts-unifont)";
  std::filesystem::copy(Setdir(), dir / "set");
  std::string map = Slurp(dir / "set/qlm.map");
  const std::size_t at = map.find("#! source ");
  ASSERT_NE(at, std::string::npos);
  map.replace(at, map.find('\n', at) - at, "#! source " + dir / "gone.hex");
  Spill(dir / "set/qlm.map", map);
  Spill(dir / "in.txt", "ab ✓\n");
  const Ran r = Runtool(dir, "glyphlp", "--fonts set -P laser -o out.prn in.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "glyphlp: the font set lacks characters of the text; printing with a set built for it "
            "from " + std::string(unifontsource) + "\n"
            "glyphlp: cannot open the set's source font, " + dir / "gone.hex" +
                ": No such file or directory; the text prints from the fallbacks\n");
  EXPECT_FALSE(Slurp(dir / "out.prn").empty());
}

TEST_F(Glyphlp, PrintsWhatTheSetLacksFromTheFallbacks) {
  if (!Fallbacksinstalled()) GTEST_SKIP() << "needs " << unifontsource << " (unifont) and " << unifontupper << " (fonts-unifont)";
  const std::string text = "ab ✓ 龘 😀 \U0010FFFD\n";
  Spill(dir / "in.txt", text);
  const Ran r = Runtool(dir, "glyphlp", "--fonts '" + Setdir() + "' -P laser -o out.prn in.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string source = (std::filesystem::path(set->path()) / "f.hex").string();
  EXPECT_EQ(r.err,
            "glyphlp: the font set lacks characters of the text; printing with a set built for it "
            "from " + source + ", " + unifontsource + ", " + unifontupper + "\n"
            "glyphlp: in.txt:1:10: U+10FFFD '\U0010FFFD' is in none of the fonts; printed as a box\n");
  const std::string printed = Slurp(dir / "out.prn");
  // Each character on a line of its own: the box is one glyph for every character no font has,
  // and no blank; the others are glyphs of their own.
  const auto alone = [&](const std::string& c) {
    Spill(dir / "alone.txt", c + "\n");
    const Ran one = Runtool(dir, "glyphlp", "--fonts '" + Setdir() + "' -P laser -o alone.prn alone.txt");
    EXPECT_EQ(one.status, 0) << c << one.err;
    return Slurp(dir / "alone.prn");
  };
  const std::string box = alone("\U0010FFFD"), blank = alone(" ");
  EXPECT_TRUE(alone("\U0010FFFE") == box);
  EXPECT_FALSE(box == blank);
  for (const std::string c : {"✓", "龘", "😀"}) {
    const std::string got = alone(c);
    EXPECT_FALSE(got == box) << c;
    EXPECT_FALSE(got == blank) << c;
  }
  EXPECT_FALSE(printed == blank);
  // --strict: each one named, nothing sent.
  std::filesystem::remove(dir / "out.prn");
  const Ran strict = Runtool(dir, "glyphlp", "--strict --fonts '" + Setdir() + "' -P laser -o out.prn in.txt");
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err,
            "glyphlp: in.txt:1:4: U+2713 '✓' is not in the font set\n"
            "glyphlp: in.txt:1:6: U+9F98 '龘' is not in the font set\n"
            "glyphlp: in.txt:1:8: U+1F600 '😀' is not in the font set\n"
            "glyphlp: in.txt:1:10: U+10FFFD '\U0010FFFD' is not in the font set\n"
            "glyphlp: without --strict, glyphlp prints them from the set's source font and "
            "fallbacks\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.prn"));
  // A font the user names comes after the others: here it holds what none of them has.
  Spill(dir / "mine.hex", Hexfont({U'\U0010FFFD'}));
  const Ran mine = Runtool(dir, "glyphlp", "--fallback mine.hex --fonts '" + Setdir() + "' -P laser -o out.prn in.txt");
  EXPECT_EQ(mine.status, 0) << mine.err;
  EXPECT_EQ(mine.err.find("none of the fonts"), std::string::npos) << mine.err;
  EXPECT_NE(mine.err.find(", mine.hex\n"), std::string::npos) << mine.err;
  const Ran missing = Runtool(dir, "glyphlp", "--fallback nofont.hex --fonts '" + Setdir() + "' -o out.prn in.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "glyphlp: nofont.hex: cannot open: No such file or directory\n");
}

// A text of more distinct characters than the 23 fonts of a set hold is refused, saying how
// many and which are left out; nothing is sent.
TEST_F(Glyphlp, MoreCharactersThanASetHolds) {
  if (!std::filesystem::exists(unifontsource)) GTEST_SKIP() << "needs " << unifontsource << " (unifont)";
  std::string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + 6000; ++c) Appendutf8(text, c);
  Spill(dir / "many.txt", text + "\n");
  const Ran r = Runtool(dir, "glyphlp", "--fonts '" + Setdir() + "' -o out.prn many.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("glyphlp: the documents use 6000 distinct characters, ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(" more than the 23 fonts hold; left out: U+"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out.prn"));
}

// The same with the build's default set, the one a user gets: only the character no font has
// is listed.
TEST_F(Glyphlp, TheDefaultSetPrintsEveryCharacter) {
  const std::string fonts = GP_BUILD_DIR "/fontset";
  if (!Fallbacksinstalled() || !std::filesystem::exists(fonts + "/qlm.map"))
    GTEST_SKIP() << "needs the default set and " << unifontupper << " (fonts-unifont)";
  Spill(dir / "in.txt", "一 ✓ 龘 😀 \U0010FFFD\n");
  const Ran r = Runtool(dir, "glyphlp", "--fonts '" + fonts + "' -P laser -o out.prn in.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("glyphlp: the font set lacks characters of the text; printing with a set "
                       "built for it from "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.substr(r.err.find('\n') + 1),
            "glyphlp: in.txt:1:9: U+10FFFD '\U0010FFFD' is in none of the fonts; printed as a box\n");
  EXPECT_GT(Slurp(dir / "out.prn").size(), 1000u);
}

TEST_F(Glyphlp, BuildsTheSetADocumentNeeds) {
  if (!std::filesystem::exists(unifontsource)) GTEST_SKIP() << "needs " << unifontsource << " (unifont)";
  // Traditional characters, which the fixture set lacks; from standard input too.
  Spill(dir / "in.txt", "歡迎閱讀 ab\n");
  Ran r = Runtool(dir, "glyphlp", "--for-this-document -P laser -o out.prn in.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string stream = Slurp(dir / "out.prn");
  EXPECT_GT(stream.size(), 1000u);
  r = Runtool(dir, "glyphlp", "--for-this-document -P laser -o piped.prn - <in.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Slurp(dir / "piped.prn") == stream);
  // A character no font has prints as the box; with --strict it is refused.
  Spill(dir / "in.txt", "ab \xF4\x8F\xBF\xBD\n");
  r = Runtool(dir, "glyphlp", "--for-this-document -o out.prn in.txt");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "glyphlp: in.txt:1:4: U+10FFFD '\xF4\x8F\xBF\xBD' is in none of the fonts; printed as a box\n");
  r = Runtool(dir, "glyphlp", "--strict --for-this-document -o strict.prn in.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyphlp: in.txt:1:4: U+10FFFD '\xF4\x8F\xBF\xBD' is in none of the fonts\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "strict.prn"));
}

// Texts are opened one at a time: 300 print under a limit of 32 open files, as they print
// without it.
TEST_F(Glyphlp, ManyTextsUnderAFileLimit) {
  std::string names;
  for (int i = 0; i < 300; ++i) {
    Spill(dir / ("t" + std::to_string(i)), "ab " + std::to_string(i) + "\n");
    names += " t" + std::to_string(i);
  }
  const std::string args = "--fonts '" + Setdir() + "' -P laser -o ";
  const Ran free = Runtool(dir, "glyphlp", args + "free.prn" + names);
  ASSERT_EQ(free.status, 0) << free.err;
  const Ran limited = Runshell(dir, "ulimit -n 32; " + Built("glyphlp") + " " + args + "limited.prn" + names);
  EXPECT_EQ(limited.status, 0) << limited.err;
  EXPECT_TRUE(Slurp(dir / "limited.prn") == Slurp(dir / "free.prn"));
}

// Standard input that never ends is kept up to the cap (1 GiB), here sooner at a file-size
// limit; a named pipe or device is read the same way.
TEST_F(Glyphlp, InputThatNeverEnds) {
  const Ran r = Runshell(dir, "ulimit -f 1024; " + Built("glyphlp") + " --fonts '" +
                                  Setdir() + "' -o out.prn </dev/zero");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyphlp: standard input: cannot keep: File too large\n");
  const Ran named = Runshell(dir, "ulimit -f 1024; " + Built("glyphlp") + " --fonts '" +
                                      Setdir() + "' -o out.prn /dev/zero");
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err, "glyphlp: /dev/zero: cannot keep: File too large\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.prn"));
}

// An output that refuses the stream part-way is named in one line, after what the back-end
// says of the line it cut.
TEST_F(Glyphlp, AnOutputThatFailsIsNamed) {
  Spill(dir / "in.txt", Times(300, "ab 啊阿\n"));
  for (const std::string kind : {"laser", "pro"}) {
    const Ran r = Runtool(dir, "glyphlp", "--fonts '" + Setdir() + "' -P " + kind + " -o /dev/full in.txt");
    EXPECT_EQ(r.status, 1) << kind;
    const std::string lastline = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
    EXPECT_EQ(lastline, "glyphlp: /dev/full: cannot write: No space left on device\n") << kind << r.err;
  }
  const Ran standard = Runshell(dir, Built("glyphlp") + " --fonts '" + Setdir() + "' -o - in.txt >/dev/full");
  EXPECT_EQ(standard.status, 1);
  EXPECT_NE(standard.err.find("glyphlp: standard output: cannot write: No space left on device\n"),
            std::string::npos)
      << standard.err;
}

// Killed at any moment while it writes a new -o FILE, glyphlp leaves no temporary file beside
// it.
TEST_F(Glyphlp, KilledLeavesNoTemporary) {
  Spill(dir / "in.txt", Times(20000, "ab 啊阿 abc\n"));
  for (const std::string delay : {"0.05", "0.2", "0.5"}) {
    std::filesystem::remove(dir / "out.prn");
    Runshell(dir, Built("glyphlp") + " --fonts '" + Setdir() + "' -P laser -o out.prn in.txt & sleep " +
                      delay + "; kill -KILL $!; wait");
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().rfind("out.prn.", 0), std::string::npos) << e.path();
  }
}

// A text is printed as it was read for its characters: one changed meanwhile is not printed.
TEST_F(Glyphlp, ATextChangedBeforeItsTurn) {
  Spill(dir / "first.txt", Times(3000, "ab 啊阿\n"));
  Spill(dir / "second.txt", "ab\n");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The program blocks on the full pipe while the second text changes.
  const Ran r = Runshell(dir, "{ " + Built("glyphlp") + " --fonts '" + Setdir() +
                                  "' -P laser -o fifo first.txt second.txt 2>err & pid=$!; exec 3<fifo; "
                                  "head -c 100000 <&3 >/dev/null; echo '啊啊啊' >second.txt; "
                                  "cat <&3 >/dev/null; wait $pid; echo $? >status; }");
  EXPECT_EQ(Slurp(dir / "status"), "1\n");
  EXPECT_EQ(Slurp(dir / "err"), "glyphlp: second.txt: changed since its characters were read; not printed\n");
}

TEST_F(Glyphlp, RefusesFontsTheMapWasNotMadeWith) {
  std::filesystem::copy(Setdir(), dir / "other");
  std::filesystem::copy_file(dir / "other/qlm2.fnt", dir / "other/qlm1.fnt",
                             std::filesystem::copy_options::overwrite_existing);
  Spill(dir / "in.txt", "ab\n");
  const Ran r = Runtool(dir, "glyphlp", "--fonts other -o out.prn in.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("glyphlp: other: not the fonts other/qlm.map was made with", 0), 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out.prn"));
}

TEST_F(Glyphlp, OptionsAndUsage) {
  const struct {
    std::string args;
    int status;
    std::string out, err;
  } cases[] = {
      {"-P lazer in.txt", 2, "", "glyphlp: -P: is laser, epson, pro or dots24, not lazer\n"},
      {"--width 600 in.txt", 2, "", "glyphlp: unknown option --width\n"},
      {"-o", 2, "", "glyphlp: -o needs a value (FILE)\n"},
      {"-o '' in.txt", 2, "", "glyphlp: -o: is a file name, or - for standard output\n"},
  };
  for (const auto& c : cases) {
    const Ran r = Runtool(dir, "glyphlp", c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err) << c.args;
    if (c.status == 2) {
      EXPECT_NE(r.err.find("usage: glyphlp"), std::string::npos);
    }
  }
  const Ran help = Runtool(dir, "glyphlp", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: glyphlp [OPTION...] [FILE...]\n", 0), 0u);
  for (const char* option : {"--for-this-document", "--fallback FONT", "--strict", "--help", "--version"})
    EXPECT_NE(help.out.find("\n  " + std::string(option) + " "), std::string::npos) << option;
}

TEST(Fontdirectory, TakesTheFirstThatIsGiven) {
  Tempdir installed, empty;
  Spill(installed / "qlm.map", "U+0041 0x8041\n");
  const std::vector<std::string> both = {empty.path(), installed.path()};
  const struct {
    std::string named;
    const char* environment;
    std::vector<std::string> installed;
    std::string want;
  } cases[] = {
      {"mine", "env", both, "mine"},
      {"", "env", both, "env"},
      {"", "", both, installed.path()},
      {"", nullptr, both, installed.path()},  // the first with a map
      {"", nullptr, {empty.path()}, ""},       // no set installed there, none here
      {"", nullptr, {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Fontdirectory(c.named, c.environment, c.installed), c.want) << c.named;
  // The current directory, when it holds a set.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(installed.path());
  EXPECT_EQ(Fontdirectory("", nullptr, {empty.path()}), ".");
  std::filesystem::current_path(was);
}

TEST_F(Glyphlp, FindsTheSetFromAnyDirectory) {
  const std::string want = Print("ab\n", "-P laser");
  const auto run = [&](const std::string& environment, const std::string& args) {
    const std::string command = "cd '" + dir.path() + "' && " + environment + " '" GP_BUILD_DIR
                                "/glyphlp' -P laser -o got.prn " + args + " in.txt 2>err";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  std::filesystem::create_directory(dir / "empty");
  EXPECT_EQ(run("GLYPHPRINT_FONTS='" + Setdir() + "'", ""), 0);
  EXPECT_TRUE(Slurp(dir / "got.prn") == want);
  std::filesystem::remove(dir / "got.prn");
  EXPECT_EQ(run("GLYPHPRINT_FONTS=empty", "--fonts '" + Setdir() + "'"), 0);
  EXPECT_TRUE(Slurp(dir / "got.prn") == want);
  std::filesystem::remove(dir / "got.prn");
  EXPECT_EQ(run("GLYPHPRINT_FONTS=empty", ""), 1);
  EXPECT_EQ(Slurp(dir / "err"),
            "glyphlp: empty/qlm.map: cannot open the character map: No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "got.prn"));
}

}  // namespace
