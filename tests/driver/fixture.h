#pragma once
// A small font set for the print utility, written into a temporary directory that becomes the
// current directory; the line images the fonts give, modelled pixel by pixel; code text files
// written byte by byte; and a run of the whole program in this process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "fonts/exits.h"
#include "fonts/font.h"
#include "tests/support/printer.h"
#include "tests/support/streams.h"
#include "tests/support/tempdir.h"

// Font ids: 0 to 21 the table's slots, 22 the pinyin font.
constexpr int pinyin = 22;

struct Metrics {
  int cellwidth, height, ascent, bearing;
};

// Slot 2 sits higher on the baseline; pinyin reaches rows 0 to 24 and, at the line's start,
// column 0.
inline Metrics Metricsof(int id) {
  if (id == pinyin) return {8, 25, 17, 5};
  if (id == 2) return {8, 16, 12, 0};
  return {8, 16, 16, 0};
}

// Row r of glyph c of font id, 8 pixels, bit 7 leftmost. Pinyin glyphs ink column 0 and 7.
inline int Glyphrow(int id, int c, int r) {
  uint32_t h = (static_cast<uint32_t>(id) * 256 + c) * 64 + r;
  h *= 2654435761u;
  const int v = h >> 13 & 0xFF;
  return id == pinyin ? v | 0x81 : v;
}

inline std::string Fontname(int id) {
  if (id == pinyin) return "qlmpyin.fnt";
  if (id == 0) return "qlmpunc.fnt";
  return "qlm" + std::to_string(id) + ".fnt";
}

// Glyph c (1 to 255) at x 8 * (c - 1) of the strip image.
inline void Writetestfont(int id, const std::string& path) {
  const Metrics m = Metricsof(id);
  Font* f = Newfont(m.cellwidth, m.height, 255);
  f->ascent = static_cast<uint8_t>(m.ascent);
  f->descent = static_cast<uint8_t>(m.height - m.ascent);
  f->bearing = static_cast<uint8_t>(m.bearing);
  for (int c = 1; c <= 255; ++c) {
    f->locns[c] = static_cast<int16_t>(8 * (c - 1));
    for (int r = 0; r < m.height; ++r)
      f->bits[r * f->rowbytes + c - 1] = static_cast<uint8_t>(Glyphrow(id, c, r));
  }
  Writefont(*f, path.c_str());
  Freefont(f);
}

// A font file whose header the loader refuses (last code 300): the slot stays empty.
inline void Writebadfont(const std::string& path) {
  std::string header(36, '\0');
  header[4] = 300 & 0xFF, header[5] = 300 >> 8;
  Spill(path, header);
}

// One glyph drawn at pen x on the baseline 17.
struct Glyph {
  int id, code, x;
};

// The 656 x 25 line bitmap with the glyphs drawn, cut at its edges.
struct Line {
  std::array<std::array<uint8_t, 656>, 25> px{};
  Line() = default;
  Line(std::vector<Glyph> glyphs) {
    for (const Glyph& g : glyphs) {
      const Metrics m = Metricsof(g.id);
      for (int r = 0; r < m.height; ++r)
        for (int i = 0; i < 8; ++i) {
          const int x = g.x - m.bearing + i, y = 17 - m.ascent + r;
          if (x >= 0 && x < 656 && y >= 0 && y < 25 && (Glyphrow(g.id, g.code, r) >> (7 - i) & 1))
            px[y][x] = 1;
        }
    }
  }
  Pixels Pixelsof() const {
    return [this](int x, int y) { return static_cast<int>(px[y][x]); };
  }
};

// What a job sends: its framing, a form feed before each line numbered (from 1) in ff, and
// every line through the back-end of kind.
inline Bytes Jobstream(int kind, const std::vector<Line>& lines, std::set<size_t> ff = {}) {
  Bytes b;
  if (kind == 0) Append(b, "\x1B" "E");
  Append(b, "\r\n");
  for (size_t n = 1; n <= lines.size(); ++n) {
    if (ff.count(n)) Append(b, "\f");
    const Pixels px = lines[n - 1].Pixelsof();
    const Bytes line = kind == 0 ? Laserline(px, 650, 25) : Dotline(px, 650, 25);
    b.insert(b.end(), line.begin(), line.end());
  }
  if (kind == 0) Append(b, "\x1B" "E");
  return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

using Codes = std::vector<uint16_t>;

// Lines of big-endian codes, each ended by 0x80 0x0A, then the end byte 0x1A.
inline std::string Codetext(const std::vector<Codes>& lines, const std::string& tail = "\x1A") {
  std::string s;
  for (const Codes& line : lines) {
    for (uint16_t c : line) s += static_cast<char>(c >> 8), s += static_cast<char>(c & 0xFF);
    s += "\x80\x0A";
  }
  return s + tail;
}

struct Outcome {
  int status;
  std::string out, err;
  Bytes printed;
};

// The font set in a fresh current directory; every run prints into a capture.
class Printing : public testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    Writefonts();
    std::filesystem::current_path(dir.path());
  }
  void Writefonts() {
    for (int id = 0; id <= pinyin; ++id) Writetestfont(id, dir / Fontname(id));
  }
  void TearDown() override { std::filesystem::current_path(home_); }

  Outcome Print(std::vector<std::string> args) {
    Capture cap;
    Printerswap swap(cap.file());
    args.insert(args.begin(), "glyphprint");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome r;
    r.status = Runprint(static_cast<int>(args.size()), argv.data());
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    r.printed = cap.bytes();
    Freefont(std::exchange(fontset.pinyin, nullptr));
    for (Font*& f : fontset.table) Freefont(std::exchange(f, nullptr));
    return r;
  }

  Tempdir dir;

 private:
  std::filesystem::path home_;
};

// The fixture's fonts loaded into fontset once in this process, for jobs run in it.
class Loadedfonts : public Printing {
 protected:
  void SetUp() override {
    Printing::SetUp();
    testing::internal::CaptureStdout();
    Loadfonts();
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    Freefont(std::exchange(fontset.pinyin, nullptr));
    for (Font*& f : fontset.table) Freefont(std::exchange(f, nullptr));
    Printing::TearDown();
  }
};
