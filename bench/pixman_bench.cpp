// The desktop compositing library on the same one-bit copies as graphics_bench: a1 images,
// operator SRC, at a 3-bit source offset and aligned.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

namespace {

void BM_Pixman_a1(benchmark::State& st) {
  const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
  const int off = static_cast<int>(st.range(2));
  const int stride = (w + 31) / 32 * 4;  // pixman rows are whole 32-bit words
  std::vector<uint32_t> a(stride / 4 * h, 0x5A5A5A5A), b(stride / 4 * h);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a1, w, h, a.data(), stride);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a1, w, h, b.data(), stride);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, off, 0, 0, 0, 0, 0, w - off, h);
    benchmark::DoNotOptimize(b.data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  st.SetBytesProcessed(st.iterations() * int64_t{(w + 7) / 8} * h);
}

}  // namespace

BENCHMARK(BM_Pixman_a1)->Args({656, 25, 0})->Args({656, 25, 3})->Args({4096, 4096, 0})->Args({4096, 4096, 3});
