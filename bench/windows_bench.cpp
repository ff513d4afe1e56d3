// Window scrolling and swapping: plain memory against memmove of the same rows, and the same
// work on the emulated display.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "display/modes.h"
#include "windows/window.h"

namespace {

// A scroll by 10 of a 640 x 400 window (view 398 rows): 388 rows of 80 bytes move.
constexpr int rowsmoved = 388;

void BM_Wscrollplain(benchmark::State& st) {
  Point size{640, 400};
  Window* w = Newwindow(&size);
  for (auto _ : st) {
    Wscroll(*w, 0, 10);
    benchmark::DoNotOptimize(w->bits);
  }
  st.SetBytesProcessed(st.iterations() * rowsmoved * 80);
  Freewindow(w);
}

void BM_Memmoverows(benchmark::State& st) {
  std::vector<uint8_t> bits(80 * 401);
  for (auto _ : st) {
    for (int i = 0; i < rowsmoved; ++i) std::memmove(&bits[80 * (1 + i)], &bits[80 * (11 + i)], 80);
    benchmark::DoNotOptimize(bits.data());
  }
  st.SetBytesProcessed(st.iterations() * rowsmoved * 80);
}

// The displayed scroll moves plane 0 and plane 2: twice the rows through the emulated EGA.
void BM_Wscrolldisplay(benchmark::State& st) {
  Graphicsmode();
  Point size{640, 300};
  Window* w = Newwindow(&size);
  w->flags |= onscreen;
  for (auto _ : st) {
    Wscroll(*w, 0, 10);
    benchmark::DoNotOptimize(w->bits);
  }
  st.SetBytesProcessed(st.iterations() * 2 * (298 - 10) * 80);
  Freewindow(w);
}

void BM_Wswap(benchmark::State& st) {
  Graphicsmode();
  Point size{320, 200};
  Window* w = Newwindow(&size);
  w->origin = {160, 80};
  for (auto _ : st) {
    Wswap(*w);
    benchmark::DoNotOptimize(w->bits);
  }
  st.SetBytesProcessed(st.iterations() * 2 * 40 * 200);
  Freewindow(w);
}

}  // namespace

BENCHMARK(BM_Wscrollplain);
BENCHMARK(BM_Memmoverows);
BENCHMARK(BM_Wscrolldisplay);
BENCHMARK(BM_Wswap);
