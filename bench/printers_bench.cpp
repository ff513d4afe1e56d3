// The two back-ends on the print job's line (656 x 25, area 650 x 25), into /dev/null, in
// bytes of line bitmap per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "base/cpu.h"
#include "printers/columns.h"
#include "printers/device.h"
#include "printers/prnstream.h"

namespace {

// The paths these figures come from, at the head of the output: the level in use
// (GLYPHPRINT_PORTABLE caps it) and what this processor has.
const bool context = [] {
  benchmark::AddCustomContext("vector level", Levelname(Vectorlevel()));
  benchmark::AddCustomContext("processor features", Machinefeatures());
  return true;
}();

struct Line {
  std::vector<uint8_t> bits;
  Bitmap bm;
  FILE* sink;
  Line() : bits(82 * 26), bm{656, 25, bits.data()}, sink(std::fopen("/dev/null", "wb")) {
    std::mt19937 rng(1);
    for (auto& b : bits) b = static_cast<uint8_t>(rng());
    std::setvbuf(sink, nullptr, _IOFBF, 1 << 16);
    Setprinterstream(sink);
    prnstream = sink;
  }
  ~Line() {
    Setprinterstream(nullptr);
    std::fclose(sink);
  }
};

constexpr Rect area{0, 0, 650, 25};
constexpr int64_t linebytes = 82 * 25;

void BM_Printlaser(benchmark::State& st) {
  Line l;
  for (auto _ : st) benchmark::DoNotOptimize(Printlaser(l.bm, area));
  st.SetBytesProcessed(st.iterations() * linebytes);
}

void BM_Printdots(benchmark::State& st) {
  Line l;
  for (auto _ : st) Printdots(l.bm, area);
  st.SetBytesProcessed(st.iterations() * linebytes);
}

}  // namespace

BENCHMARK(BM_Printlaser);
BENCHMARK(BM_Printdots);

namespace {

// The column bytes of one band of the job's line, as the dot back-end builds them.
void BM_Bandcolumns(benchmark::State& st) {
  std::vector<uint8_t> rows(82 * 8), out(656);
  std::mt19937 rng(2);
  for (auto& b : rows) b = static_cast<uint8_t>(rng());
  for (auto _ : st) {
    Bandcolumns(rows.data(), 82, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}

// The same bytes pixel by pixel, for comparison.
void BM_Bandcolumns_perbit(benchmark::State& st) {
  std::vector<uint8_t> rows(82 * 8), out(656);
  std::mt19937 rng(2);
  for (auto& b : rows) b = static_cast<uint8_t>(rng());
  for (auto _ : st) {
    for (int x = 0; x < 656; ++x) {
      uint8_t c = 0;
      for (int j = 0; j < 8; ++j) c |= ((rows[j * 82 + x / 8] >> (7 - x % 8)) & 1) << (7 - j);
      out[x] = c == 0x1A ? 0x12 : c;
    }
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

BENCHMARK(BM_Bandcolumns);
BENCHMARK(BM_Bandcolumns_perbit);
