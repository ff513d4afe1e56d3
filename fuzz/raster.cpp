// The application's raster reader on arbitrary bytes: the first byte picks the printer (laser
// at 75 or 300 dpi, the dot printer), the page limit and where the printer stops taking data;
// the rest is read as a PWG or Apple raster. Every header is checked before its rows, and
// whatever the document holds the reader says how it ended: printed pages and a message for
// anything else, nothing after a failed write.
#include <cerrno>
#include <cstdio>

#include "app/rasterpages.h"
#include "fuzz/input.h"

namespace {

struct Source {
  const uint8_t* at;
  size_t left;
};

long Read(void* ctx, uint8_t* out, unsigned long n) {
  auto* s = static_cast<Source*>(ctx);
  const size_t k = std::min(n, s->left);
  std::copy_n(s->at, k, out);
  s->at += k, s->left -= k;
  return static_cast<long>(k);
}

struct Sink {
  size_t limit, taken = 0;
};

ssize_t Take(void* cookie, const char*, size_t n) {
  auto* s = static_cast<Sink*>(cookie);
  const size_t k = std::min(n, s->limit - s->taken);
  s->taken += k;
  if (k < n) errno = ENOSPC;
  return static_cast<ssize_t>(k);
}

constexpr Resolution printers[] = {{75, 75}, {300, 300}, {120, 72}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t pick = in.byte();
  const Resolution dots = printers[(pick & 3) % 3];
  Sink sink{pick & 0x80 ? static_cast<size_t>(in.word()) * 64 : SIZE_MAX};
  cookie_io_functions_t io{};
  io.write = Take;
  std::FILE* out = fopencookie(&sink, "wb", io);
  std::setvbuf(out, nullptr, _IONBF, 0);
  Source source{in.rest(), in.left()};
  Rasterreader reader;
  const bool opened = Openraster(reader, Read, &source);
  Rasterjob job;
  job.sheet = {21590, 27940};
  job.largest = {21590, 29700};
  job.dots = [dots](Resolution) { return dots; };
  job.maxpages = 1 + (pick >> 2 & 7);
  Bandjob bands;
  Startbands(bands, dots.x == 120 ? Backend::columns : Backend::raster, out);
  const Rastered r = opened ? Printraster(reader, job, bands) : Rastered{Outcome::damaged, "none", 0, 0};
  const size_t before = sink.taken;
  Endbands(bands);
  std::fclose(out);
  Require(r.pages <= job.maxpages);
  Require((r.outcome == Outcome::printed) == r.message.empty());
  if (r.outcome == Outcome::printed) Require(r.pages > 0);
  // After a refused write nothing more is taken.
  if (r.outcome == Outcome::stopped) Require(sink.taken == before);
  return 0;
}
