#include "app/bands.h"

#include <algorithm>
#include <cstdlib>

#include "printers/printer.h"

namespace {

constexpr int laserbandrows = 64;
constexpr int dotbandrows = 543;  // 68 passes of 8 rows, the last row blank
constexpr int dotcolumns = 959;   // the back-end rounds to its 960-column line

int Inches(int dpi, int quarters) { return dpi * quarters / 4; }

bool Laserdpi(int dpi) { return dpi == 75 || dpi == 150 || dpi == 300; }

bool Send(Bandjob& job, const char* bytes, size_t n) {
  if (!job.failed && std::fwrite(bytes, 1, n, job.out) < n) job.failed = true;
  return !job.failed;
}

void Printband(Bandjob& job) {
  if (job.filled == 0 || job.failed) return;
  const Rect area{0, 0, static_cast<int16_t>(job.columns), static_cast<int16_t>(job.filled)};
  const int result = job.language == Language::laser
                         ? Printlaser(job.out, job.band, area, job.dpi)
                         : Printdots(job.out, job.band, area);
  if (result != 0 || std::ferror(job.out)) job.failed = true;
  job.filled = 0;
}

}  // namespace

const char* Checkpage(Language language, Pagesize size) {
  if (language == Language::laser && (size.xdpi != size.ydpi || !Laserdpi(size.xdpi)))
    return "the laser printer takes 75, 150 or 300 dpi";
  if (language == Language::dots && (size.xdpi != 120 || size.ydpi != 72))
    return "the dot printer takes 120 x 72 dpi";
  // Narrower than both side margins, or past what a bitmap can hold.
  if (size.width <= Inches(size.xdpi, 2) || size.width > INT16_MAX)
    return "page width out of range";
  if (size.height <= Inches(size.ydpi, 4) || size.height > 1 << 20)
    return "page length out of range";
  return nullptr;
}

bool Startbands(Bandjob& job, Language language, Pagesize size, FILE* out) {
  if (Checkpage(language, size)) return false;
  job = Bandjob{};
  job.language = language;
  job.out = out;
  job.dpi = static_cast<int16_t>(size.xdpi);
  job.width = size.width;
  job.left = Inches(size.xdpi, 1);
  const int line = language == Language::laser ? Inches(size.xdpi, 32) : dotcolumns;
  job.columns = std::min(line, size.width - 2 * job.left);
  job.top = Inches(size.ydpi, 2);
  job.bottom = size.height - Inches(size.ydpi, 2);
  job.bandrows = language == Language::laser ? laserbandrows : dotbandrows;
  // The band's rows, one more for the row a full dot band merges, and the spare row below.
  const size_t bytes = static_cast<size_t>(Stride(static_cast<int16_t>(job.columns))) *
                       (job.bandrows + 2);
  job.band = Bitmap{static_cast<int16_t>(job.columns), static_cast<int16_t>(job.bandrows + 1),
                    static_cast<uint8_t*>(std::calloc(bytes, 1))};
  if (!job.band.bits) return false;
  if (language == Language::laser) Send(job, "\x1B" "E", 2);
  return true;
}

void Addrow(Bandjob& job, const uint8_t* row) {
  const int y = job.row++;
  if (job.failed || y < job.top || y >= job.bottom) return;
  // Copybits only reads the source.
  const Bitmap source{static_cast<int16_t>(job.width), 1, const_cast<uint8_t*>(row)};
  const Rect to{0, static_cast<int16_t>(job.filled), static_cast<int16_t>(job.columns), 1};
  Copybits(&source, Point{static_cast<int16_t>(job.left), 0}, job.band, to, to);
  if (job.filled == job.bandrows) {
    // The row under a full dot band: its ink joins the band's last row.
    const int stride = Stride(static_cast<int16_t>(job.columns));
    uint8_t* last = job.band.bits + (job.bandrows - 1) * stride;
    for (int k = 0; k < stride; ++k) last[k] |= last[stride + k];
    Printband(job);
    return;
  }
  ++job.filled;
  if (job.language == Language::laser && job.filled == job.bandrows) Printband(job);
}

bool Endpage(Bandjob& job) {
  Printband(job);
  job.row = 0;
  return Send(job, "\f", 1);
}

bool Endbands(Bandjob& job) {
  if (job.language == Language::laser) Send(job, "\x1B" "E", 2);
  if (job.out && std::fflush(job.out) != 0) job.failed = true;
  std::free(job.band.bits);
  job.band.bits = nullptr;
  return !job.failed;
}
