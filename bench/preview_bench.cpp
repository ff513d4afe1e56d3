// The stream interpreters on streams netpbm's encoders write: one 8 x 10 in picture of
// text-like strokes at 300 and 600 dpi through pbmtolj in each compression, and at 120 and
// 240 dpi across through pbmtoepson, each rendered onto its sheets with nothing written.
// Beside them the encoders' own time on the same picture, so that one run puts reading a
// stream next to writing it. Skips what needs a program that is not installed.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "preview/preview.h"

namespace {

// A P4 picture of width x height: words of short strokes on lines, as a text page has them.
std::string Picture(int width, int height) {
  std::string out = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  const int stride = (width + 7) / 8, line = height / 60;
  uint32_t seed = 7;
  std::vector<uint8_t> row(stride);
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    if (y % line < line * 2 / 3)
      for (int x = 0; x < width; ++x) {
        seed = seed * 1103515245u + 12345u;
        const bool word = (x / (line / 2) + y / line) % 7 != 0;
        if (word && (seed >> 16) % 4 == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> x % 8);
      }
    out.append(row.begin(), row.end());
  }
  return out;
}

std::string Tempname(const std::string& tag) {
  return "/tmp/glyphprint-bench-" + std::to_string(getpid()) + "-" + tag;
}

// The peer's output for the picture, or "" when it cannot run.
std::string Encode(const std::string& command, const std::string& pbm) {
  const std::string in = Tempname("in.pbm"), out = Tempname("out");
  std::ofstream(in, std::ios::binary) << pbm;
  const int raw = std::system((command + " '" + in + "' >'" + out + "' 2>/dev/null").c_str());
  std::ifstream f(out, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  std::remove(in.c_str());
  std::remove(out.c_str());
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? bytes : std::string();
}

struct Job {
  const char* command;
  int dpiacross, dpidown;
  Streamkind kind;
};

const Job jobs[] = {
    {"pbmtolj -resolution 300", 300, 300, Streamkind::laser},
    {"pbmtolj -resolution 300 -packbits", 300, 300, Streamkind::laser},
    {"pbmtolj -resolution 300 -compress", 300, 300, Streamkind::laser},
    {"pbmtolj -resolution 600 -compress", 600, 600, Streamkind::laser},
    {"pbmtoepson -dpi=120", 120, 72, Streamkind::dots},
    {"pbmtoepson -dpi=240 -nonadjacent", 240, 72, Streamkind::dots},
};

void Preview(benchmark::State& state, const Job& job) {
  const std::string pbm = Picture(job.dpiacross * 8, job.dpidown * 10);
  const std::string stream = Encode(job.command, pbm);
  if (stream.empty()) return state.SkipWithError("the encoder is not installed");
  const std::vector<uint8_t> bytes(stream.begin(), stream.end());
  for (auto _ : state) {
    int sheets = 0;
    const ::Preview p = Previewstream(bytes, {.kind = job.kind}, [&](const Page& page, int) {
      benchmark::DoNotOptimize(page.bits.data());
      return ++sheets, std::string();
    });
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["stream_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// The encoder itself on the same picture, start-up and all, timed by the wall clock.
void Encoder(benchmark::State& state, const Job& job) {
  const std::string pbm = Picture(job.dpiacross * 8, job.dpidown * 10);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (Encode(job.command, pbm).empty()) return state.SkipWithError("the encoder is not installed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// 20,000 delta rows of no data after a seed row of the given length: each repeats the seed,
// of which some 80 bytes reach the sheet. Their cost should not grow with the seed.
void Deltarows(benchmark::State& state) {
  const auto seedbytes = static_cast<size_t>(state.range(0));
  std::string stream = "\x1B*b" + std::to_string(seedbytes) + "W";
  for (size_t i = 0; i < seedbytes; ++i) stream += static_cast<char>(i * 37 + 11);
  stream += "\x1B*b3M";
  for (int i = 0; i < 20000; ++i) stream += "\x1B*b0W";
  const std::vector<uint8_t> bytes(stream.begin(), stream.end());
  for (auto _ : state) {
    const ::Preview p = Previewstream(bytes, {.kind = Streamkind::laser}, [&](const Page& page, int) {
      benchmark::DoNotOptimize(page.bits.data());
      return std::string();
    });
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  }
}
BENCHMARK(Deltarows)->Arg(100)->Arg(32767)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  for (const Job& job : jobs) {
    benchmark::RegisterBenchmark((std::string("Preview/") + job.command).c_str(), Preview, job)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Encoder/") + job.command).c_str(), Encoder, job)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  return true;
}();

}  // namespace
