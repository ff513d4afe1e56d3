// Bit-block copies, raster operations and fills against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/cpu.h"
#include "display/ega.h"
#include "fonts/font.h"
#include "graphics/graphics.h"

namespace {

// The paths these figures come from, at the head of the output: the level in use
// (GLYPHPRINT_PORTABLE caps it) and what this processor has.
const bool context = [] {
  benchmark::AddCustomContext("vector level", Levelname(Vectorlevel()));
  benchmark::AddCustomContext("processor features", Machinefeatures());
  return true;
}();

struct Pair {
  std::vector<uint8_t> a, b;
  Bitmap src, dst;
  Pair(int w, int h) : a(Stride(w) * h + 1, 0x5A), b(Stride(w) * h + 1, 0) {
    src = {static_cast<int16_t>(w), static_cast<int16_t>(h), a.data()};
    dst = {static_cast<int16_t>(w), static_cast<int16_t>(h), b.data()};
  }
  int64_t bytes() const { return static_cast<int64_t>(Stride(src.width)) * src.height; }
};

// range(0): width, range(1): height, range(2): source column offset (0 aligned).
void BM_Copybits(benchmark::State& st) {
  Pair p(st.range(0), st.range(1));
  const int16_t off = static_cast<int16_t>(st.range(2));
  const Rect r{0, 0, static_cast<int16_t>(p.src.width - off), p.src.height};
  for (auto _ : st) {
    Copybits(&p.src, {off, 0}, p.dst, r, r);
    benchmark::DoNotOptimize(p.b.data());
  }
  st.SetBytesProcessed(st.iterations() * p.bytes());
}

void BM_Ropbits(benchmark::State& st) {
  Pair p(st.range(0), st.range(1));
  const int16_t off = static_cast<int16_t>(st.range(2));
  const Rect r{0, 0, static_cast<int16_t>(p.src.width - off), p.src.height};
  for (auto _ : st) {
    Ropbits(&p.src, {off, 0}, p.dst, r, r, 6, 0x5A5A, 4);
    benchmark::DoNotOptimize(p.b.data());
  }
  st.SetBytesProcessed(st.iterations() * p.bytes());
}

// range(2): 0 the bitmap but its outer pixels with a pattern, 1 the whole bitmap blank (the
// print job's line before it is drawn).
void BM_Fillrect(benchmark::State& st) {
  Pair p(st.range(0), st.range(1));
  const int in = st.range(2) ? 0 : 1;
  const Rect r{static_cast<int16_t>(in), static_cast<int16_t>(in),
               static_cast<int16_t>(p.dst.width - 2 * in), static_cast<int16_t>(p.dst.height - 2 * in)};
  const uint16_t pattern = st.range(2) ? 0 : 0x1234;
  for (auto _ : st) {
    Fillrect(p.dst, r, pattern);
    benchmark::DoNotOptimize(p.b.data());
  }
  st.SetBytesProcessed(st.iterations() * p.bytes());
}

void BM_Memcpy(benchmark::State& st) {
  Pair p(st.range(0), st.range(1));
  for (auto _ : st) {
    std::memcpy(p.b.data(), p.a.data(), p.bytes());
    benchmark::DoNotOptimize(p.b.data());
  }
  st.SetBytesProcessed(st.iterations() * p.bytes());
}

// The same copy onto emulated display memory (640 x 350, planes 0 and 2 enabled): every byte
// goes through the read plane, the latches and the map mask.
void BM_Copybits_display(benchmark::State& st) {
  Pair p(640, 350);
  Bitmap screen{640, 350, egawindow};
  Selectwriteplanes(5);
  const int16_t off = static_cast<int16_t>(st.range(0));
  const Rect r{0, 0, static_cast<int16_t>(640 - off), 350};
  for (auto _ : st) {
    Copybits(&p.src, {off, 0}, screen, r, r);
    benchmark::DoNotOptimize(ega.plane[0][0]);
  }
  Selectwriteplanes(1);
  st.SetBytesProcessed(st.iterations() * p.bytes());
}

// One line of the print job: range(0) glyphs range(1) pixels wide and 16 high, drawn along
// the 656 x 25 line bitmap from a strip of 256 such glyphs, one Drawglyph a glyph or
// (range(2) 1) all of them in one Drawglyphs, through cells kept from line to line as the
// print job keeps them.
void BM_Drawglyph(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0)), w = static_cast<int>(st.range(1));
  std::vector<uint8_t> strip((32 * w + 8) * 16, 0xA5), widths(257, static_cast<uint8_t>(w)),
      offsets(257, 0), line(82 * 26);
  std::vector<int16_t> locns(257);
  for (int c = 0; c < 257; ++c) locns[c] = static_cast<int16_t>(w * (c % 256));
  Font f{};
  f.last = 255, f.rowbytes = static_cast<uint16_t>(32 * w + 8), f.height = 16, f.ascent = 14;
  f.widths = widths.data(), f.offsets = offsets.data(), f.bits = strip.data(), f.locns = locns.data();
  std::vector<Fontglyph> glyphs;
  for (int c = 0; c < n; ++c) glyphs.push_back({&f, static_cast<uint16_t>(c * 7)});
  Bitmap bm{656, 25, line.data()};
  Glyphcells* cells = Newglyphcells();
  for (auto _ : st) {
    Point pen{5, 17};
    if (st.range(2))
      Drawglyphs(bm, pen, glyphs.data(), n, cells);
    else
      for (const Fontglyph& g : glyphs) Drawglyph(bm, f, pen, g.code);
    benchmark::DoNotOptimize(line.data());
  }
  Freeglyphcells(cells);
  st.SetItemsProcessed(st.iterations() * n);
}

}  // namespace

BENCHMARK(BM_Drawglyph)->Args({40, 16, 0})->Args({40, 16, 1})->Args({78, 8, 0})->Args({78, 8, 1});
BENCHMARK(BM_Copybits_display)->Arg(0)->Arg(3);
BENCHMARK(BM_Memcpy)->Args({656, 25})->Args({4096, 4096});
BENCHMARK(BM_Copybits)->Args({640, 350, 0})->Args({640, 350, 3})->Args({656, 25, 0})->Args({656, 25, 3})->Args({4096, 4096, 0})->Args({4096, 4096, 3});
BENCHMARK(BM_Ropbits)->Args({656, 25, 3})->Args({4096, 4096, 3});
BENCHMARK(BM_Fillrect)->Args({656, 25, 0})->Args({4096, 4096, 0})->Args({656, 25, 1});
