// The code text module against the file bytes it must write and read: big-endian codes, the
// 0x80 0x0A line end, the 0x1A end byte, and the status and console message of every read.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "driver/codefile.h"
#include "driver/codetext.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Codes = std::vector<GlyphCode>;

// A status and what the call wrote on standard output.
struct Result {
  int16_t status;
  std::string out;
};

template <typename F>
Result Capture(F f) {
  testing::internal::CaptureStdout();
  const int16_t status = f();
  return {status, testing::internal::GetCapturedStdout()};
}

Bytes Encode(const std::vector<Codes>& lines) {
  Bytes b;
  for (const Codes& line : lines) {
    for (GlyphCode c : line) {
      b.push_back(c >> 8);
      b.push_back(c & 0xFF);
    }
    b.push_back(0x80);
    b.push_back(0x0A);
  }
  return b;
}

// Codes that read back as themselves: not 0, the line end or the reserved code.
Codes Randomline(std::mt19937& rng, int n) {
  std::uniform_int_distribution<int> d(1, 0xFFFE);
  Codes line;
  while (static_cast<int>(line.size()) < n) {
    const GlyphCode c = static_cast<GlyphCode>(d(rng));
    if (c != lineendcode) line.push_back(c);
  }
  return line;
}

int Openfds() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)e;
    n++;
  }
  return n;
}

class Codetext : public testing::Test {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    std::string t = (std::filesystem::temp_directory_path() / "codetext-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir = t;
  }
  void TearDown() override {
    Closefile();
    std::filesystem::remove_all(dir);
  }

  std::string Make(const std::string& name, const Bytes& b) {
    const std::string p = (dir / name).string();
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return p;
  }
  static Bytes Contents(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // Writes the lines through the module and returns the file's bytes.
  Bytes Writelines(const std::vector<Codes>& lines) {
    const std::string p = (dir / "out.txt").string();
    EXPECT_EQ(Capture([&] { return Openwrite(p.c_str()); }).status, statusok);
    for (const Codes& line : lines) {
      const Result r = Capture([&] { return Writeline(line.data(), static_cast<int16_t>(line.size())); });
      EXPECT_EQ(r.status, statusok);
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Capture(Closefile).status, statusok);
    EXPECT_EQ(codefile, nullptr);
    return Contents(p);
  }
};

// Fills linebuf with a marker so the test sees which slots a read stored.
void Markbuf() {
  for (GlyphCode& c : linebuf) c = 0xBEEF;
}

Result Readbuf() {
  return Capture([] { return Readline(linebuf, codelinesize); });
}

void Expectline(const Codes& want) {
  for (std::size_t i = 0; i < want.size(); i++) ASSERT_EQ(linebuf[i], want[i]) << "slot " << i;
  EXPECT_EQ(linebuf[want.size()], 0) << "terminator in slot " << want.size();
}

TEST_F(Codetext, WritesBytesExactly) {
  struct Case {
    const char* what;
    std::vector<Codes> lines;
    Bytes bytes;
  };
  const Case cases[] = {
      {"no lines", {}, {0x1A}},
      {"code 0x1234 high byte first", {{0x1234}}, {0x12, 0x34, 0x80, 0x0A, 0x1A}},
      {"count 0", {{}}, {0x80, 0x0A, 0x1A}},
      {"zero codes are written, not a stop", {{0x0000, 0x0102, 0x0000}},
       {0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x80, 0x0A, 0x1A}},
      {"several lines", {{0x8009, 0x00FF}, {}, {0xFF00}},
       {0x80, 0x09, 0x00, 0xFF, 0x80, 0x0A, 0x80, 0x0A, 0xFF, 0x00, 0x80, 0x0A, 0x1A}},
  };
  for (const Case& c : cases) {
    const Bytes got = Writelines(c.lines);
    EXPECT_EQ(got, c.bytes) << c.what;
    EXPECT_EQ(got.size() % 2, 1u) << c.what;
  }
}

TEST_F(Codetext, WritelineWritesExactlyCountCodes) {
  const Codes codes = {0x0101, 0x0202, 0x0303};
  const std::string p = (dir / "out.txt").string();
  ASSERT_EQ(Openwrite(p.c_str()), statusok);
  EXPECT_EQ(Writeline(codes.data(), 2), statusok);
  Closefile();
  EXPECT_EQ(Contents(p), (Bytes{0x01, 0x01, 0x02, 0x02, 0x80, 0x0A, 0x1A}));
}

TEST_F(Codetext, RoundTrip) {
  std::mt19937 rng(7);
  std::vector<Codes> lines;
  for (int n : {1, 0, 17, 598, 2, 0, 597, 300}) lines.push_back(Randomline(rng, n));
  lines[2][5] = tabcode;
  const Bytes bytes = Writelines(lines);
  EXPECT_EQ(bytes.size(), Encode(lines).size() + 1);

  ASSERT_EQ(Openread((dir / "out.txt").string().c_str()), statusok);
  for (std::size_t k = 0; k < lines.size(); k++) {
    SCOPED_TRACE("line " + std::to_string(k));
    Markbuf();
    const Result r = Readbuf();
    ASSERT_EQ(r.status, statusok);
    EXPECT_EQ(r.out, "");
    Expectline(lines[k]);
  }
  const Result end = Readbuf();
  EXPECT_EQ(end.status, statuseof);
  EXPECT_EQ(end.out, "");
}

// Each file is read until the first status other than 0, as the print job reads.
TEST_F(Codetext, ReadsLinesAndEnds) {
  const std::string funny = "File has funny line at EOF\n";
  struct Read {
    int16_t status;
    Codes line;  // for status 0 and 4: the slots from 0 up to the terminator
    std::string out;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<Read> reads;
  };
  Bytes onecode = Encode({{0x1234}});
  auto plus = [](Bytes b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return b;
  };
  const Case cases[] = {
      {"0 bytes", {}, {{statuseof, {}, ""}}},
      {"end byte only", {0x1A}, {{statuseof, {}, ""}}},
      {"empty line", {0x80, 0x0A, 0x1A}, {{statusok, {}, ""}, {statuseof, {}, ""}}},
      {"no end byte", onecode, {{statusok, {0x1234}, ""}, {statuseof, {}, ""}}},
      {"stray byte other than 0x1A", plus(onecode, {0x55}), {{statusok, {0x1234}, ""}, {statuseof, {}, ""}}},
      {"zero and tab codes stored", {0x00, 0x00, 0x80, 0x09, 0x12, 0x34, 0x80, 0x0A, 0x1A},
       {{statusok, {0x0000, 0x8009, 0x1234}, ""}, {statuseof, {}, ""}}},
      {"last line without line end, even length", plus(onecode, {0x56, 0x78}),
       {{statusok, {0x1234}, ""}, {statuserror, {}, funny}}},
      {"last line without line end, stray byte", plus(onecode, {0x56, 0x78, 0x1A}),
       {{statusok, {0x1234}, ""}, {statuserror, {}, funny}}},
      {"only a partial line", {0x56, 0x78}, {{statuserror, {}, funny}}},
      {"0xFFFF in the middle", {0x00, 0x01, 0xFF, 0xFF, 0x00, 0x02, 0x80, 0x0A, 0x1A},
       {{statuserror, {}, funny}}},
      {"0xFFFF first", {0xFF, 0xFF, 0x80, 0x0A, 0x1A}, {{statuserror, {}, funny}}},
      {"0xFFFF after a good line", plus(onecode, {0xFF, 0xFF, 0x80, 0x0A, 0x1A}),
       {{statusok, {0x1234}, ""}, {statuserror, {}, funny}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Openread(Make("in.txt", c.bytes).c_str()), statusok);
    for (const Read& want : c.reads) {
      Markbuf();
      const Result r = Readbuf();
      ASSERT_EQ(r.status, want.status);
      EXPECT_EQ(r.out, want.out);
      if (want.status == statusok) Expectline(want.line);
    }
    EXPECT_EQ(Closefile(), statusok);
  }
}

// A line of 598 codes fits; a 599th code fills slots 0 to 598, puts 0 in slot 599 and leaves the
// rest of the line in the file. The reserved code as the 599th code is such a code too.
TEST_F(Codetext, LongLineBoundary) {
  std::mt19937 rng(11);
  struct Case {
    const char* what;
    int n;          // codes on the line
    int reserved;   // index of a 0xFFFF code on the line, or −1
    int16_t status;
    std::string out;
  };
  const Case cases[] = {
      {"598 codes", 598, -1, statusok, ""},
      {"599 codes", 599, -1, statuslong, "File has long line\n"},
      {"601 codes", 601, -1, statuslong, "File has long line\n"},
      {"0xFFFF as 599th code", 599, 598, statuslong, "File has long line\n"},
      {"0xFFFF as 598th code", 599, 597, statuserror, "File has funny line at EOF\n"},
  };
  const Codes next = {0x0102};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Codes line = Randomline(rng, c.n);
    if (c.reserved >= 0) line[c.reserved] = reservedcode;
    ASSERT_EQ(Openread(Make("in.txt", Encode({line, next})).c_str()), statusok);
    Markbuf();
    const Result r = Readbuf();
    ASSERT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    if (c.status == statusok) {
      Expectline(line);
    } else if (c.status == statuslong) {
      Expectline(Codes(line.begin(), line.begin() + 599));
      // The rest of the long line is still unread.
      const Result rest = Readbuf();
      ASSERT_EQ(rest.status, statusok);
      Expectline(Codes(line.begin() + 599, line.end()));
    }
    Closefile();
  }
}

// A smaller buffer keeps the same two slots in reserve and is never written past its end; a
// buffer of fewer than two slots is refused and the line stays unread.
TEST_F(Codetext, SmallBuffers) {
  const Codes line = {0x0101, 0x0202, 0x0303, 0x0404};
  struct Case {
    int16_t size;
    int16_t status;
    Codes stored;  // the first size slots after the read
  };
  const Case cases[] = {
      {6, statusok, {0x0101, 0x0202, 0x0303, 0x0404, 0, 0xBEEF}},
      {5, statuslong, {0x0101, 0x0202, 0x0303, 0x0404, 0}},
      {3, statuslong, {0x0101, 0x0202, 0}},
      {2, statuslong, {0x0101, 0}},
      {1, statuserror, {0xBEEF}},
      {0, statuserror, {}},
      {-5, statuserror, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    ASSERT_EQ(Openread(Make("in.txt", Encode({line})).c_str()), statusok);
    Markbuf();
    // The buffer starts at slot 1 so that slot 0 shows any write in front of it.
    const Result r = Capture([&] { return Readline(linebuf + 1, c.size); });
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.status == statuslong ? "File has long line\n" : "");
    EXPECT_EQ(linebuf[0], 0xBEEF);
    for (std::size_t i = 0; i < c.stored.size(); i++) {
      EXPECT_EQ(linebuf[1 + i], c.stored[i]) << "slot " << i;
    }
    for (int i = 1 + static_cast<int>(c.stored.size()); i < codelinesize; i++) {
      ASSERT_EQ(linebuf[i], 0xBEEF) << "slot " << i - 1;
    }
    if (c.status == statuserror) {
      ASSERT_EQ(Readbuf().status, statusok);
      Expectline(line);
    }
    Closefile();
  }
}

TEST_F(Codetext, DirectoryGivesReadError) {
  ASSERT_EQ(Openread(dir.string().c_str()), statusok);
  for (int k = 0; k < 2; k++) {
    const Result r = Readbuf();
    EXPECT_EQ(r.status, statuserror);
    EXPECT_EQ(r.out, "File read error\n");
  }
  EXPECT_EQ(Capture(Closefile).out, "");
}

// /dev/full takes the buffered bytes and fails when they are flushed; from then on every line
// reports the error, and Closefile says nothing.
TEST_F(Codetext, WriteErrorIsSticky) {
  ASSERT_EQ(Openwrite("/dev/full"), statusok);
  const Codes line(598, 0x4142);
  int calls = 0;
  Result r;
  do {
    r = Capture([&] { return Writeline(line.data(), static_cast<int16_t>(line.size())); });
    if (r.status == statusok) {
      EXPECT_EQ(r.out, "");
    }
  } while (r.status == statusok && ++calls < 1000);
  EXPECT_EQ(r.status, statuserror);
  EXPECT_EQ(r.out, "Write I/O error\n");
  for (int k = 0; k < 2; k++) {
    const Result again = Capture([] { return Writeline(nullptr, 0); });
    EXPECT_EQ(again.status, statuserror);
    EXPECT_EQ(again.out, "Write I/O error\n");
  }
  const Result closed = Capture(Closefile);
  EXPECT_EQ(closed.status, statusok);
  EXPECT_EQ(closed.out, "");
  EXPECT_EQ(codefile, nullptr);
}

TEST_F(Codetext, OpenFailures) {
  const std::string missing = (dir / "missing.txt").string();
  const Result r = Capture([&] { return Openread(missing.c_str()); });
  EXPECT_EQ(r.status, statusnotfound);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(codefile, nullptr);
  EXPECT_FALSE(std::filesystem::exists(missing));

  for (const std::string& p : {(dir / "no" / "such" / "dir.txt").string(), dir.string()}) {
    SCOPED_TRACE(p);
    const Result w = Capture([&] { return Openwrite(p.c_str()); });
    EXPECT_EQ(w.status, statuserror);
    EXPECT_EQ(w.out, "Cannot open file for writing\n");
    EXPECT_EQ(codefile, nullptr);
  }
}

TEST_F(Codetext, OpenwriteTruncates) {
  const std::string p = Make("old.txt", Bytes(100, 0x33));
  ASSERT_EQ(Openwrite(p.c_str()), statusok);
  Closefile();
  EXPECT_EQ(Contents(p), Bytes{0x1A});
}

// Closefile after reading, at the end, halfway, or before the first line, keeps every byte.
TEST_F(Codetext, CloseAfterReadingLeavesFile) {
  const Bytes bytes = [] {
    Bytes b = Encode({{0x1234, 0x5678}, {}, {0x0001}});
    b.push_back(0x1A);
    return b;
  }();
  for (int reads : {0, 1, 4}) {
    SCOPED_TRACE(std::to_string(reads) + " reads");
    const std::string p = Make("in.txt", bytes);
    ASSERT_EQ(Openread(p.c_str()), statusok);
    for (int k = 0; k < reads; k++) Readbuf();
    EXPECT_EQ(Capture(Closefile).status, statusok);
    EXPECT_EQ(Contents(p), bytes);
  }
}

// Opening while a file is open closes the old stream as Closefile does: a written file gets its
// end byte, a read file keeps its bytes, and no descriptor is left behind.
TEST_F(Codetext, OpenClosesTheFormerFile) {
  const int before = Openfds();
  const std::string a = (dir / "a.txt").string();
  const std::string b = Make("b.txt", Encode({{0x0102}}));
  const Codes line = {0x4142};

  ASSERT_EQ(Openwrite(a.c_str()), statusok);
  ASSERT_EQ(Writeline(line.data(), 1), statusok);
  ASSERT_EQ(Openread(b.c_str()), statusok);
  EXPECT_EQ(Contents(a), (Bytes{0x41, 0x42, 0x80, 0x0A, 0x1A}));

  ASSERT_EQ(Openread(a.c_str()), statusok);
  EXPECT_EQ(Contents(b), Encode({{0x0102}}));
  ASSERT_EQ(Readbuf().status, statusok);
  Expectline(line);

  EXPECT_EQ(Openread((dir / "missing.txt").string().c_str()), statusnotfound);
  EXPECT_EQ(codefile, nullptr);
  EXPECT_EQ(Openfds(), before);

  ASSERT_EQ(Openwrite(b.c_str()), statusok);
  ASSERT_EQ(Openwrite(a.c_str()), statusok);
  Closefile();
  EXPECT_EQ(Contents(b), Bytes{0x1A});
  EXPECT_EQ(Openfds(), before);
}

// Without an open file the module reports failure instead of touching a null stream.
TEST_F(Codetext, NoOpenFile) {
  ASSERT_EQ(codefile, nullptr);
  const Result r = Readbuf();
  EXPECT_EQ(r.status, statuserror);
  EXPECT_EQ(r.out, "File read error\n");
  const Result w = Capture([] { return Writeline(nullptr, 0); });
  EXPECT_EQ(w.status, statuserror);
  EXPECT_EQ(w.out, "Write I/O error\n");
  EXPECT_EQ(Capture(Closefile).status, statusok);
}

// The print job's block reader gives what the stream reader gives, read for read, where a
// line end, the reserved code, a long line, a cut line or the file's end falls on either side
// of the edge of the first block; and it reads a pipe as the stream reader does.
TEST_F(Codetext, BlockReaderReadsAsTheStream) {
  std::mt19937 rng(27);
  const Codes line598 = Randomline(rng, 598), line700 = Randomline(rng, 700);
  Codes reserved599 = Randomline(rng, 599), reserved3 = {0x0001, reservedcode, 0x0002};
  reserved599[598] = reservedcode;
  auto plus = [](Bytes b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return b;
  };
  const Bytes shortlines = Encode({{0x0102}, {}, {0x0304, 0x0506}});
  const struct {
    const char* what;
    Bytes tail;
  } tails[] = {
      {"short lines, end byte", plus(shortlines, {0x1A})},
      {"nothing after", {}},
      {"598 and 700 codes", Encode({line598, line700, {0x0102}})},
      {"reserved code", Encode({reserved3, {0x0102}})},
      {"reserved code as the 599th", Encode({reserved599, {0x0102}})},
      {"cut line", plus(shortlines, {0x03, 0x04})},
      {"stray byte", plus(shortlines, {0x55})},
  };
  // Everything the reads of a file came to: result, count and the slots up to the 0.
  auto reads = [](auto read, int size) {
    std::vector<std::pair<Lineread, Codes>> got;
    for (;;) {
      Codes buffer(size + 1, 0xBEEF);
      int count = -1;
      const Lineread r = read(buffer.data(), size, count);
      buffer.resize(count + 1);
      got.emplace_back(r, buffer);
      if (r == Lineread::end || r == Lineread::cut || r == Lineread::failed) return got;
    }
  };
  for (const auto& t : tails) {
    for (int before = -10; before <= 10; before += 2) {
      SCOPED_TRACE(testing::Message() << t.what << ", " << before << " bytes before the edge");
      // Lines of 200 codes and one shorter, up to the place the tail starts.
      const size_t start = codeblocksize + before;
      std::vector<Codes> lines(start / 402 - 1, Codes(200, 0x4142));
      lines.push_back(Codes((start - 402 * lines.size() - 2) / 2, 0x4344));
      const std::string file = Make("in.cod", plus(Encode(lines), t.tail));
      for (int size : {int{codelinesize}, 4}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        FILE* a = std::fopen(file.c_str(), "rb");
        FILE* b = std::fopen(file.c_str(), "rb");
        ASSERT_TRUE(a && b);
        Codereader r = Readerof(b);
        ASSERT_NE(r.block, nullptr);
        const auto want = reads([&](GlyphCode* p, int n, int& c) { return Readcodes(a, p, n, c); }, size);
        EXPECT_EQ(reads([&](GlyphCode* p, int n, int& c) { return Readcodes(r, p, n, c); }, size), want);
        std::fclose(a);
        std::fclose(b);
      }
    }
  }
  // A pipe is not read ahead; its lines are the same.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const Bytes bytes = plus(shortlines, {0x1A});
  ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fds[1]);
  FILE* p = fdopen(fds[0], "rb");
  ASSERT_NE(p, nullptr);
  Codereader r = Readerof(p);
  EXPECT_EQ(r.block, nullptr);
  const auto got = reads([&](GlyphCode* q, int n, int& c) { return Readcodes(r, q, n, c); }, codelinesize);
  const std::vector<std::pair<Lineread, Codes>> want = {{Lineread::line, {0x0102, 0}},
                                                        {Lineread::line, {0}},
                                                        {Lineread::line, {0x0304, 0x0506, 0}},
                                                        {Lineread::end, {0}}};
  EXPECT_EQ(got, want);
  std::fclose(p);
}

TEST(Putmessage, WritesTextAndLineEnd) {
  testing::internal::CaptureStdout();
  Putmessage("Now 50% done");
  Putmessage("");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Now 50% done\n\n");
}

}  // namespace
