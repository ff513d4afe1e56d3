#include "fonts/exits.h"
#include "fonts/font.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/bios.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

struct Shape {
  uint8_t fixed;
  uint16_t first, last;
  uint8_t cellwidth;
  uint16_t rowbytes;
  uint8_t bearing, height, ascent, descent, spare;
};

std::size_t Entries(const Shape& s) { return s.last - s.first + 1; }
std::size_t Imagesize(const Shape& s) { return std::size_t{s.height} * s.rowbytes; }

void Add16(Bytes& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void Add32(Bytes& b, uint32_t v) {
  Add16(b, v & 0xFFFF);
  Add16(b, v >> 16);
}

// A file header with the given table positions; pad bytes and reserved 0.
Bytes Header(const Shape& s, uint32_t offsets, uint32_t widths, uint32_t bits, uint32_t locns) {
  Bytes b{s.fixed, 0};
  Add16(b, s.first);
  Add16(b, s.last);
  b.insert(b.end(), {s.cellwidth, 0});
  Add16(b, s.rowbytes);
  b.insert(b.end(), {s.bearing, s.height, s.ascent, s.descent, s.spare, 0});
  Add32(b, offsets);
  Add32(b, widths);
  Add32(b, 0);
  Add32(b, bits);
  Add32(b, locns);
  return b;
}

// A font of the given shape with distinct entries in every table (negative locns, a 0xFF width
// among them) and a patterned image; the tables have the zero element past the last code.
Font* Makefont(const Shape& s) {
  const std::size_t n = Entries(s);
  auto* f = static_cast<Font*>(std::calloc(1, sizeof(Font)));
  *f = Font{s.fixed,   s.first, s.last,  s.cellwidth, s.rowbytes, s.bearing, s.height, s.ascent,
            s.descent, s.spare, nullptr, nullptr,     nullptr,    nullptr,   nullptr};
  f->offsets = static_cast<uint8_t*>(std::calloc(n + 1, 1));
  f->widths = static_cast<uint8_t*>(std::calloc(n + 1, 1));
  f->locns = static_cast<int16_t*>(std::calloc(n + 1, 2));
  f->bits = static_cast<uint8_t*>(std::calloc(Imagesize(s) + 1, 1));
  for (std::size_t i = 0; i < n; ++i) {
    f->offsets[i] = static_cast<uint8_t>(i * 7 + 1);
    f->widths[i] = static_cast<uint8_t>(i * 3 + 0xFC);
    f->locns[i] = static_cast<int16_t>(i * 37 - 100);
  }
  for (std::size_t i = 0; i < Imagesize(s); ++i) f->bits[i] = static_cast<uint8_t>(i * 13 + 5);
  return f;
}

// The file bytes of font's tables in their stored form, laid out as Writefont lays them.
struct Tables {
  Bytes offsets, widths, locns, bits;
};
Tables Tablebytes(const Font& f, const Shape& s) {
  Tables t;
  for (std::size_t i = 0; i < Entries(s); ++i) {
    t.offsets.push_back(f.offsets[i]);
    t.widths.push_back(f.widths[i]);
    Add16(t.locns, static_cast<uint16_t>(f.locns[i]));
  }
  t.bits.assign(f.bits, f.bits + Imagesize(s));
  return t;
}

void Expectshape(const Font& f, const Shape& s) {
  EXPECT_EQ(f.fixed, s.fixed);
  EXPECT_EQ(f.first, s.first);
  EXPECT_EQ(f.last, s.last);
  EXPECT_EQ(f.cellwidth, s.cellwidth);
  EXPECT_EQ(f.rowbytes, s.rowbytes);
  EXPECT_EQ(f.bearing, s.bearing);
  EXPECT_EQ(f.height, s.height);
  EXPECT_EQ(f.ascent, s.ascent);
  EXPECT_EQ(f.descent, s.descent);
  EXPECT_EQ(f.spare, s.spare);
  EXPECT_EQ(f.reserved, nullptr);
}

// A loaded font holds, for each table, exactly the file's entries and then one zero element.
void Expecttables(const Font& f, const Shape& s, const Tables& t) {
  const std::size_t n = Entries(s);
  Tables got = Tablebytes(f, s);
  EXPECT_EQ(got.offsets, t.offsets);
  EXPECT_EQ(got.widths, t.widths);
  EXPECT_EQ(got.locns, t.locns);
  EXPECT_EQ(got.bits, t.bits);
  EXPECT_EQ(f.offsets[n], 0);
  EXPECT_EQ(f.widths[n], 0);
  EXPECT_EQ(f.locns[n], 0);
}

// g was loaded from a file of shape s whose tables hold t; releases g.
void Expectloaded(Font* g, const Shape& s, const Tables& t) {
  ASSERT_NE(g, nullptr);
  Expectshape(*g, s);
  Expecttables(*g, s, t);
  Freefont(g);
}

class FontTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/font_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& leaf) const { return (dir / leaf).string(); }

  static void Store(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static Bytes Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Readfont on a file of these bytes.
  Font* Loadbytes(const Bytes& b) {
    const std::string path = Path("in.fnt");
    Store(path, b);
    return Readfont(path.c_str());
  }

  // Readfont on a file with its report: what it wrote on standard error and whether it failed.
  struct Loaded {
    Font* font;
    std::string err;
    bool failed = false;
  };
  static Loaded Loadreported(const std::string& path) {
    Loaded l{};
    testing::internal::CaptureStderr();
    l.font = Readfont(path.c_str(), l.failed);
    l.err = testing::internal::GetCapturedStderr();
    return l;
  }
  Loaded Loadreported(const Bytes& b) {
    Store(Path("in.fnt"), b);
    return Loadreported(Path("in.fnt"));
  }
  std::string Cutshort() const { return "Readfont: font file " + Path("in.fnt") + " is cut short\n"; }

  fs::path dir;
};

const Shape roundtrips[] = {
    {0, 0, 255, 8, 300, 1, 20, 15, 5, 7},            // all 256 codes, proportional
    {1, 32, 126, 6, 72, 0, 10, 8, 2, 0},             // printable ASCII only
    {0, 200, 200, 3, 1, 2, 9, 9, 0, 0xAA},           // one code
    {0, 100, 255, 4, 2, 0, 0, 0, 0, 0},              // no image rows
    {1, 0, 0, 0, 0, 0, 5, 5, 0, 0},                  // zero-width image
    {0, 1, 255, 255, 255, 255, 255, 255, 255, 255},  // widest fields, 65025-byte image
};

TEST_F(FontTest, RoundTripKeepsRecordAndFileExact) {
  for (const Shape& s : roundtrips) {
    SCOPED_TRACE(testing::Message() << "first " << s.first << " last " << s.last);
    Font* f = Makefont(s);
    const Tables t = Tablebytes(*f, s);
    const Font before = *f;
    const std::string path = Path("rt.fnt");
    ASSERT_EQ(Writefont(*f, path.c_str()), 1);

    // The record still refers to its own tables, unchanged.
    EXPECT_EQ(std::memcmp(&before, f, sizeof(Font)), 0);
    Expecttables(*f, s, t);

    const std::size_t n = Entries(s);
    Bytes want = Header(s, 36, 36 + n, 36 + 4 * n, 36 + 2 * n);
    for (const Bytes* b : {&t.offsets, &t.widths, &t.locns, &t.bits})
      want.insert(want.end(), b->begin(), b->end());
    const Bytes file = Load(path);
    EXPECT_EQ(file, want);

    // Storing the same record again gives the same file.
    ASSERT_EQ(Writefont(*f, path.c_str()), 1);
    EXPECT_EQ(Load(path), file);

    Expectloaded(Readfont(path.c_str()), s, t);
    Freefont(f);
  }
}

TEST_F(FontTest, SmallFontStoresEveryByte) {
  const Shape s{0, 65, 67, 5, 2, 1, 2, 2, 0, 9};
  Font* f = Makefont(s);
  const uint8_t offsets[] = {1, 2, 3}, widths[] = {4, 5, 0xFF}, bits[] = {0xA0, 0x0B, 0xC0, 0x0D};
  const int16_t locns[] = {0, 4, -2};
  for (int i = 0; i < 3; ++i) {
    f->offsets[i] = offsets[i];
    f->widths[i] = widths[i];
    f->locns[i] = locns[i];
  }
  std::memcpy(f->bits, bits, sizeof bits);
  const std::string path = Path("small.fnt");
  ASSERT_EQ(Writefont(*f, path.c_str()), 1);
  // clang-format off
  const Bytes want = {
      0x00, 0x00, 0x41, 0x00, 0x43, 0x00, 0x05, 0x00, 0x02, 0x00, 0x01, 0x02,  // header
      0x02, 0x00, 0x09, 0x00, 0x24, 0x00, 0x00, 0x00, 0x27, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00,
      0x01, 0x02, 0x03,                                // offsets of codes 65 to 67
      0x04, 0x05, 0xFF,                                // widths
      0x00, 0x00, 0x04, 0x00, 0xFE, 0xFF,              // locns
      0xA0, 0x0B, 0xC0, 0x0D,                          // image
  };
  // clang-format on
  EXPECT_EQ(Load(path), want);
  Freefont(f);
}

TEST_F(FontTest, NewfontStoredHeaderAndTables) {
  Font* f = Newfont(8, 16, 255);
  const std::string path = Path("new.fnt");
  ASSERT_EQ(Writefont(*f, path.c_str()), 1);
  const Bytes file = Load(path);
  ASSERT_EQ(file.size(), 36u + 4 * 256 + 16 * 255);
  const Bytes header = {0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x08, 0x00, 0xFF, 0x00, 0x00, 0x10,
                        0x10, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x24, 0x01, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x24, 0x04, 0x00, 0x00, 0x24, 0x02, 0x00, 0x00};
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 36), header);
  Bytes tables(256, 0);                      // offset table
  tables.push_back(0);                       // width of code 0
  tables.insert(tables.end(), 255, 8);       // widths of codes 1 to 255
  tables.insert(tables.end(), {0, 0});       // locn of code 0
  tables.insert(tables.end(), 510, 0xFF);    // locns -1
  tables.insert(tables.end(), 16 * 255, 0);  // image
  EXPECT_EQ(Bytes(file.begin() + 36, file.end()), tables);
  Freefont(f);
}

TEST_F(FontTest, TablesAnywhereInTheFileLoadTheSame) {
  const Shape s{1, 10, 40, 7, 5, 1, 6, 4, 2, 3};
  Font* f = Makefont(s);
  const Tables t = Tablebytes(*f, s);
  const uint32_t n = Entries(s);
  struct Layout {
    const char* name;
    uint32_t offsets, widths, bits, locns, length;
  };
  const Layout layouts[] = {
      // image first, then locns, widths, offsets, with gaps between and after
      {"reversed with gaps", 300, 250, 50, 150, 400},
      // all four tables far apart, none next to the header
      {"spread", 1000, 2000, 3000, 4000, 4100},
      // no gaps, the image between the width and locn tables
      {"image before locns", 36, 36 + n, 36 + 2 * n, 36 + 2 * n + 30, 36 + 4 * n + 30},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    Bytes file(l.length, 0x5A);  // gaps hold bytes that must not show up
    const Bytes h = Header(s, l.offsets, l.widths, l.bits, l.locns);
    std::copy(h.begin(), h.end(), file.begin());
    std::copy(t.offsets.begin(), t.offsets.end(), file.begin() + l.offsets);
    std::copy(t.widths.begin(), t.widths.end(), file.begin() + l.widths);
    std::copy(t.locns.begin(), t.locns.end(), file.begin() + l.locns);
    std::copy(t.bits.begin(), t.bits.end(), file.begin() + l.bits);
    Expectloaded(Loadbytes(file), s, t);
  }
  Freefont(f);
}

TEST_F(FontTest, WhatTheFileLacksStaysZero) {
  const Shape s{0, 0, 9, 4, 3, 0, 4, 3, 1, 0};
  Font* f = Makefont(s);
  const std::string path = Path("whole.fnt");
  ASSERT_EQ(Writefont(*f, path.c_str()), 1);
  const Bytes whole = Load(path);  // header, 10 + 10 + 20 table bytes, 12 image bytes
  ASSERT_EQ(whole.size(), 88u);
  const Tables full = Tablebytes(*f, s);

  struct Cut {
    const char* name;
    std::size_t length;
  };
  const Cut cuts[] = {
      {"inside the image", 81},
      {"before the image", 76},
      {"inside a locn", 61},
      {"header only", 36},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    // Every table byte past the cut reads as zero.
    Tables want = full;
    std::size_t at = 36;
    for (Bytes* b : {&want.offsets, &want.widths, &want.locns, &want.bits}) {
      for (uint8_t& x : *b) x = at++ < c.length ? x : 0;
    }
    const Loaded l = Loadreported(Bytes(whole.begin(), whole.begin() + c.length));
    EXPECT_EQ(l.err, Cutshort());
    EXPECT_TRUE(l.failed);
    Expectloaded(l.font, s, want);
  }
  const Loaded complete = Loadreported(whole);
  EXPECT_EQ(complete.err, "");
  EXPECT_FALSE(complete.failed);
  Expectloaded(complete.font, s, full);

  // Positions past the end of the file, up to the largest 32-bit offset.
  Bytes far = Header(s, 0xFFFFFFFF, 0x80000000, 0xFFFFFFF0, 100000);
  far.insert(far.end(), 60, 0x77);
  const Loaded l = Loadreported(far);
  EXPECT_EQ(l.err, Cutshort());
  EXPECT_TRUE(l.failed);
  Expectloaded(l.font, s, Tables{Bytes(10, 0), Bytes(10, 0), Bytes(20, 0), Bytes(12, 0)});
  Freefont(f);
}

// A file that ends inside its header still loads when what it has is in the limits: the rest
// of the header reads as zero.
TEST_F(FontTest, FileCutInsideItsHeader) {
  const Shape s{1, 0, 9, 4, 3, 2, 4, 3, 1, 0};
  Bytes whole = Header(s, 36, 46, 76, 56);
  whole.resize(88, 0x33);
  struct Cut {
    std::size_t length;
    Shape loaded;
  };
  const Cut cuts[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {5, {1, 0, 9, 0, 0, 0, 0, 0, 0, 0}},  // last's high byte missing: 9 all the same
      {12, {1, 0, 9, 4, 3, 2, 4, 0, 0, 0}},
      {35, s},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.length);
    const Loaded l = Loadreported(Bytes(whole.begin(), whole.begin() + c.length));
    EXPECT_EQ(l.err, Cutshort());
    EXPECT_TRUE(l.failed);
    ASSERT_NE(l.font, nullptr);
    Expectshape(*l.font, c.loaded);
    Freefont(l.font);
  }
}

// Table offsets are unsigned: tables at and past 2^31 in a sparse file load from there.
TEST_F(FontTest, TablesPastTwoGigabytes) {
  const Shape s{0, 0, 9, 4, 3, 0, 4, 3, 1, 0};
  Font* f = Makefont(s);
  const Tables t = Tablebytes(*f, s);
  Freefont(f);
  const uint32_t offsets = 0x80000000, widths = 0x80001000, locns = 0xC0000000, bits = 0xFFFFFFF0;
  const std::string path = Path("far.fnt");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const Bytes h = Header(s, offsets, widths, bits, locns);
  const std::pair<const Bytes*, off_t> parts[] = {
      {&h, 0}, {&t.offsets, offsets}, {&t.widths, widths}, {&t.locns, locns}, {&t.bits, bits}};
  for (const auto& [b, at] : parts)
    ASSERT_EQ(pwrite(fd, b->data(), b->size(), at), static_cast<ssize_t>(b->size()));
  ASSERT_EQ(close(fd), 0);
  const Loaded l = Loadreported(path);
  EXPECT_EQ(l.err, "");
  EXPECT_FALSE(l.failed);
  Expectloaded(l.font, s, t);
}

// A directory opens and fails at its first read: an empty font, reported. A FIFO or a device
// ends the program at once, without waiting for a writer or reading endlessly.
TEST_F(FontTest, FilesThatAreNotRegular) {
  const std::string folder = Path("folder.fnt");
  fs::create_directory(folder);
  const Loaded l = Loadreported(folder);
  EXPECT_EQ(l.err, "Readfont: cannot read font file " + folder + ": Is a directory\n");
  EXPECT_TRUE(l.failed);
  ASSERT_NE(l.font, nullptr);
  Expectshape(*l.font, Shape{});
  Freefont(l.font);

  const std::string fifo = Path("fifo.fnt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_EXIT(Readfont(path.c_str()), testing::ExitedWithCode(1),
                "^Readfont: font file " + path + " is not a regular file\n$");
  }
}

TEST_F(FontTest, HeaderOutsideTheLimitsIsRefused) {
  const Shape bad[] = {
      {0, 5, 4, 8, 1, 0, 1, 1, 0, 0},            // first > last
      {0, 0, 256, 8, 1, 0, 1, 1, 0, 0},          // a code above 255
      {0, 300, 256, 8, 1, 0, 1, 1, 0, 0},        // both
      {0, 0xFFFF, 0xFFFF, 8, 1, 0, 1, 1, 0, 0},  // one code, far above 255
      {0, 0, 10, 8, 32768, 0, 2, 2, 0, 0},       // image of 65536 bytes
      {0, 0, 10, 8, 258, 0, 255, 255, 0, 0},     // image of 65790 bytes
      {0, 0, 10, 8, 65535, 0, 255, 255, 0, 0},   // largest image the header can describe
      {0, 0, 10, 8, 4096, 0, 1, 1, 0, 0},        // a strip 32768 pixels wide
      {0, 0, 10, 8, 4096, 0, 0, 0, 0, 0},        // even with no rows
  };
  const std::string path = Path("bad.fnt");
  for (const Shape& s : bad) {
    SCOPED_TRACE(testing::Message() << "first " << s.first << " last " << s.last << " rowbytes "
                                    << s.rowbytes << " height " << int{s.height});
    Bytes file = Header(s, 36, 36, 36, 36);
    file.insert(file.end(), 2000, 0x11);
    Store(path, file);
    videocard.mode = 0x10;
    testing::internal::CaptureStderr();
    Font* g = Readfont(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Readfont: bad font header in " + path + "\n");
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(videocard.mode, 7);
  }

  // The limits themselves load: 255 codes past first 0, and a 65535-byte image.
  const Shape edge{0, 0, 255, 8, 257, 0, 255, 255, 0, 0};
  // (The files hold only a header, so they are reported cut short.)
  Loaded l = Loadreported(Header(edge, 36, 36, 36, 36));
  EXPECT_EQ(l.err, Cutshort());
  ASSERT_NE(l.font, nullptr);
  EXPECT_EQ(l.font->bits[65534], 0);
  Freefont(l.font);
  // The widest strip: 4095 bytes, 32760 pixels, 16 rows.
  const Shape widest{0, 0, 10, 8, 4095, 0, 16, 16, 0, 0};
  l = Loadreported(Header(widest, 36, 36, 36, 36));
  EXPECT_EQ(l.err, Cutshort());
  ASSERT_NE(l.font, nullptr);
  EXPECT_EQ(l.font->rowbytes, 4095);
  EXPECT_EQ(l.font->bits[4095 * 16 - 1], 0);
  Freefont(l.font);
}

TEST_F(FontTest, NewfontShapes) {
  struct Case {
    int16_t cellwidth, height, last;
    uint8_t wantcell, wantheight;
    uint16_t rowbytes;
  };
  const Case cases[] = {
      {8, 16, 255, 8, 16, 255},       // 2040 pixels in 255 bytes
      {5, 7, 0, 5, 7, 1},             // no cells: one byte
      {8, 16, 10, 8, 16, 10},         // 160-byte image
      {0, 16, 255, 0, 16, 1},         // zero-width cells
      {3, 1, 3, 3, 1, 2},             // 9 pixels round up to 2 bytes
      {0x108, 0x210, 10, 8, 16, 10},  // only the low bytes count, for the rows too
      {255, 1, 255, 255, 1, 0xFFC1},  // 65025 wraps to -511 in 16 bits: rows of -63
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "Newfont(" << c.cellwidth << ", " << c.height << ", " << c.last << ")");
    Font* f = Newfont(c.cellwidth, c.height, c.last);
    ASSERT_NE(f, nullptr);
    Expectshape(*f, Shape{1, 0, static_cast<uint16_t>(c.last), c.wantcell, c.rowbytes, 0,
                          c.wantheight, c.wantheight, 0, 0});
    EXPECT_EQ(f->widths[0], 0);
    EXPECT_EQ(f->locns[0], 0);
    for (int code = 1; code <= 255; ++code) {
      ASSERT_EQ(f->widths[code], c.wantcell) << code;
      ASSERT_EQ(f->locns[code], -1) << code;
    }
    for (int code = 0; code <= 256; ++code) ASSERT_EQ(f->offsets[code], 0) << code;
    EXPECT_EQ(f->widths[256], 0);
    EXPECT_EQ(f->locns[256], 0);
    const std::size_t image = std::size_t{c.wantheight} * c.rowbytes;
    for (std::size_t i = 0; i < image; ++i) ASSERT_EQ(f->bits[i], 0) << i;

    // The file carries codes 0 to last and the whole image.
    const std::string path = Path("new.fnt");
    ASSERT_EQ(Writefont(*f, path.c_str()), 1);
    EXPECT_EQ(Load(path).size(), 36 + 4 * (c.last + 1u) + image);
    Freefont(f);
  }
}

TEST_F(FontTest, NewfontImageBeyondTheLargestBlockEndsTheProgram) {
  // 32-pixel cells: rows of 1020 bytes, 255 of them would take 260100 bytes.
  EXPECT_EXIT(Newfont(32, 255, 255), testing::ExitedWithCode(1), "^Cannot allocate bit image\n$");
}

// The forms the print utility's wrap end nothing: they say what failed and return null, and the
// program goes on (the printer application and the tools load fonts through them).
TEST_F(FontTest, TheLibrarysOwnFormsEndNothing) {
  const char* failure = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Newfont(32, 255, 255, failure), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_STREQ(failure, "Cannot allocate bit image\n");

  const std::string missing = Path("missing.fnt"), fifo = Path("fifo2.fnt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path, said;
  } cases[] = {
      {missing, "Readfont: cannot open font file " + missing + ": No such file or directory\n"},
      {fifo, "Readfont: font file " + fifo + " is not a regular file\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Openfont(c.path.c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
  }
}

TEST_F(FontTest, WritefontToUncreatablePath) {
  Font* f = Newfont(6, 9, 127);
  const std::string bad = Path("no/such/dir/f.fnt");
  videocard.mode = 0x0E;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Writefont(*f, bad.c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Writefont: cannot open font file: No such file or directory\n");
  EXPECT_EQ(videocard.mode, 7);
  EXPECT_FALSE(fs::exists(bad));

  const std::string good = Path("f.fnt");
  ASSERT_EQ(Writefont(*f, good.c_str()), 1);
  Font* g = Readfont(good.c_str());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->last, 127);
  EXPECT_EQ(g->widths[127], 6);
  EXPECT_EQ(g->locns[127], -1);
  EXPECT_EQ(g->widths[128], 0);
  Freefont(g);
  Freefont(f);
}

TEST_F(FontTest, MissingFileEndsTheProgram) {
  const std::string path = Path("absent.fnt");
  // The exit handler shows the video mode that the message left behind.
  EXPECT_EXIT(
      {
        videocard.mode = 0x10;
        std::atexit([] { std::fprintf(stderr, "mode %d\n", videocard.mode); });
        Readfont(path.c_str());
      },
      testing::ExitedWithCode(1),
      "^Readfont: cannot open font file " + path + ": No such file or directory\nmode 7\n$");
}

}  // namespace
