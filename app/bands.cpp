#include "app/bands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "printers/printer.h"

namespace {

int Inches(int dpi, int quarters) { return dpi * quarters / 4; }


// What the printers of backend take: "the laser printer takes 75, 150 or 300 dpi", "the dot
// printer takes 120 x 72 dpi", from the table.
std::string Takes(Backend backend) {
  std::vector<std::string> dpis;
  for (const Printerkind& k : printerkinds)
    if (k.backend == backend && k.bandrows > 0)
      dpis.push_back(k.xdpi == k.ydpi && backend == Backend::raster
                         ? std::to_string(k.xdpi)
                         : std::to_string(k.xdpi) + " x " + std::to_string(k.ydpi));
  std::string text = backend == Backend::raster  ? "the laser printer takes "
                     : backend == Backend::columns ? "the dot printer takes "
                                                   : "the 24-pin printer takes ";
  for (size_t i = 0; i < dpis.size(); ++i)
    text += (i == 0 ? "" : i + 1 == dpis.size() ? " or " : ", ") + dpis[i];
  return text + " dpi";
}

bool Send(Bandjob& job, const char* bytes, size_t n) {
  if (!job.failed && std::fwrite(bytes, 1, n, job.out) < n) job.failed = true;
  return !job.failed;
}

int Rowbytes(const Bandjob& job) { return Stride(static_cast<int16_t>(job.columns)); }
uint8_t* Rowof(Bandjob& job, int y) {
  return job.band.bits + static_cast<size_t>(y) * Rowbytes(job);
}

// Rows [first, first + count) of the band through the back-end.
void Printrows(Bandjob& job, int first, int count) {
  if (count == 0 || job.failed) return;
  const Rect area{0, static_cast<int16_t>(first), static_cast<int16_t>(job.columns),
                  static_cast<int16_t>(count)};
  int result = 0;
  if (job.backend == Backend::raster) {
    result = job.packing == Packing::none ? Printlaser(job.out, job.band, area, job.kind->xdpi)
                                          : Packlaser(job.out, job.pack, job.band, area);
  } else if (job.backend == Backend::columns24) {
    // Sent here rather than by Sendwhole, which reports on standard error.
    Builddots24(job.line, job.band, area, job.kind->xdpi);
    const auto* bytes = reinterpret_cast<const char*>(job.line.bytes.data());
    result = job.line.fault.empty() && Send(job, bytes, job.line.bytes.size()) ? 0 : -1;
  } else {
    result = Printpasses(job.out, job.band, area);
  }
  if (result != 0 || std::ferror(job.out)) job.failed = true;
}

}  // namespace

const Printerkind* Bandkind(Backend backend, int xdpi, int ydpi) {
  for (const Printerkind& k : printerkinds)
    if (k.backend == backend && k.bandrows > 0 && k.xdpi == xdpi && k.ydpi == ydpi) return &k;
  return nullptr;
}

const char* Checkpage(Backend backend, Pagesize size) {
  static const std::string takes[] = {Takes(Backend::raster), Takes(Backend::columns),
                                      Takes(Backend::columns24)};
  if (!Bandkind(backend, size.xdpi, size.ydpi))
    return takes[backend == Backend::raster ? 0 : backend == Backend::columns ? 1 : 2].c_str();
  // Narrower than both side margins, or past what a bitmap can hold.
  if (size.width <= Inches(size.xdpi, 2) || size.width > INT16_MAX)
    return "page width out of range";
  if (size.height <= Inches(size.ydpi, 4) || size.height > 1 << 20)
    return "page length out of range";
  return nullptr;
}

void Startbands(Bandjob& job, Backend backend, FILE* out) {
  std::free(job.band.bits);
  job = Bandjob{};
  job.backend = backend;
  job.out = out;
}

bool Startpage(Bandjob& job, Pagesize size) {
  if (job.failed || Checkpage(job.backend, size)) return false;
  const Backend backend = job.backend;
  const Printerkind* kind = Bandkind(backend, size.xdpi, size.ydpi);
  // The dot back-ends pad a row to whole bytes and a column more, which must stay within the
  // head's 8 in: 959 of the 8-pin printer's 960 columns, 1439 of the 24-pin one's 1440.
  const int line = backend == Backend::raster ? Printcolumns(*kind)
                                              : std::min(Printcolumns(*kind), lineinches * kind->xdpi - 1);
  const int left = Inches(size.xdpi, 1);
  const int columns = std::min(line, size.width - 2 * left);
  const int top = Inches(size.ydpi, 2), bottom = size.height - Inches(size.ydpi, 2);
  const int bandrows = kind->bandrows;
  // The rows and the spare row below them.
  const size_t bytes = static_cast<size_t>(Stride(static_cast<int16_t>(columns))) * (bandrows + 1);
  if (bytes > job.capacity) {
    std::free(job.band.bits);
    job.band.bits = static_cast<uint8_t*>(std::malloc(bytes));
    job.capacity = job.band.bits ? bytes : 0;
    if (!job.band.bits) return false;
  }
  std::memset(job.band.bits, 0, bytes);
  job.kind = kind;
  job.width = size.width;
  job.left = left, job.columns = columns;
  job.top = top, job.bottom = bottom;
  job.bandrows = bandrows;
  job.band.width = static_cast<int16_t>(columns);
  job.band.height = static_cast<int16_t>(bandrows);
  job.filled = 0;
  job.row = 0;
  job.pack = Laserpack{};
  job.pack.dpi = kind->xdpi, job.pack.packing = job.packing;
  if (!job.opened) Send(job, kind->reset, std::strlen(kind->reset));
  job.opened = true;
  return !job.failed;
}

void Addrow(Bandjob& job, const uint8_t* row) {
  const int y = job.row++;
  if (job.failed || y < job.top || y >= job.bottom) return;
  // Copybits only reads the source.
  const Bitmap source{static_cast<int16_t>(job.width), 1, const_cast<uint8_t*>(row)};
  const Rect to{0, static_cast<int16_t>(job.filled), static_cast<int16_t>(job.columns), 1};
  Copybits(&source, Point{static_cast<int16_t>(job.left), 0}, job.band, to, to);
  if (++job.filled == job.bandrows) {
    Printrows(job, 0, job.filled);
    job.filled = 0;
  }
}

bool Endpage(Bandjob& job) {
  Printrows(job, 0, job.filled);
  job.filled = 0;
  if (job.backend == Backend::raster && !job.failed && Endlaserpack(job.out, job.pack) != 0)
    job.failed = true;
  job.row = 0;
  return Send(job, "\f", 1);
}

bool Endbands(Bandjob& job) {
  if (job.opened) Send(job, job.kind->reset, std::strlen(job.kind->reset));
  if (job.out && std::fflush(job.out) != 0) job.failed = true;
  std::free(job.band.bits);
  job.band.bits = nullptr;
  job.capacity = 0;
  return !job.failed;
}
