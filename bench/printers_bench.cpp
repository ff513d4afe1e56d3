// The two back-ends on the print job's line (656 x 25, area 650 x 25), into /dev/null, in
// bytes of line bitmap per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "printers/printer.h"

namespace {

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
