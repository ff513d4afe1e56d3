// The printer application's raster-to-band path on arbitrary page sizes, resolutions, dots and
// printers that stop taking data: the first bytes pick the printer language, the resolution,
// the page size, the page count and where the printer fails; the rest are the dots. A laser job
// that starts begins with ESC E, a 24-pin one with ESC @, a job with no page sends nothing;
// once a write has failed nothing more reaches the printer.
#include <cerrno>
#include <cstdio>
#include <vector>

#include "app/bands.h"
#include "fuzz/input.h"

namespace {

struct Sink {
  size_t limit, taken = 0;
  std::vector<uint8_t> head;  // the first bytes
};

ssize_t Take(void* cookie, const char* bytes, size_t n) {
  auto* s = static_cast<Sink*>(cookie);
  const size_t k = std::min(n, s->limit - s->taken);
  for (size_t i = 0; i < k && s->head.size() < 2; ++i) s->head.push_back(bytes[i]);
  s->taken += k;
  // A short count, as glibc takes a cookie's -1 for a byte count on large writes.
  if (k < n) errno = ENOSPC;
  return static_cast<ssize_t>(k);
}

constexpr int dpis[][2] = {{75, 75}, {150, 150}, {300, 300}, {120, 72}, {100, 100}, {150, 75}, {180, 180}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t pick = in.byte();
  const Backend backend = pick & 0x80 ? Backend::columns24 : pick & 1 ? Backend::columns : Backend::raster;
  const int* dpi = dpis[(pick >> 1 & 7) % 7];
  const Pagesize page{in.word(), in.word(), dpi[0], dpi[1]};
  const int pages = pick >> 5 & 3;
  Sink sink{in.word() & 0x8000 ? SIZE_MAX : static_cast<size_t>(in.word()) * 16, 0, {}};
  cookie_io_functions_t io{};
  io.write = Take;
  std::FILE* out = fopencookie(&sink, "wb", io);
  std::setvbuf(out, nullptr, _IONBF, 0);
  Bandjob job;
  Startbands(job, backend, out);
  size_t atfailure = SIZE_MAX;  // what the printer had taken when the first write failed
  const auto check = [&] {
    if (atfailure != SIZE_MAX) Require(sink.taken == atfailure);
    else if (job.failed) atfailure = sink.taken;
  };
  const bool taken = Checkpage(backend, page) == nullptr;
  const size_t stride = (page.width + 7) / 8;
  std::vector<uint8_t> row(taken ? stride : 0);
  // A bounded number of rows a page; fewer than the page holds is a page cut short.
  const int rows = taken ? static_cast<int>(std::min<size_t>(page.height, (1 << 18) / stride + 1)) : 0;
  for (int p = 0; p < pages; ++p) {
    // Every size the printer takes starts, unless a write has failed: the band never reaches
    // the allocator's limits.
    const bool started = Startpage(job, page);
    Require(started == (taken && !job.failed));
    check();
    if (!started) continue;
    for (int y = 0; y < rows; ++y) {
      for (uint8_t& b : row) b = in.byte();
      Addrow(job, row.data());
      check();
    }
    Require(Endpage(job) == !job.failed);
    check();
  }
  const bool ok = Endbands(job);
  Require(ok == !job.failed);
  check();
  if (!taken || pages == 0) Require(sink.taken == 0);
  if (backend != Backend::columns && sink.taken >= 2)
    Require(sink.head[0] == 0x1B && sink.head[1] == (backend == Backend::raster ? 'E' : '@'));
  std::fclose(out);
  return 0;
}
