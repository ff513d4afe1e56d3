#include "app/image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/device.h"
#include "app/drivers.h"
#include "app/failjob.h"
#include "app/raster.h"
#include "app/picture.h"

namespace {

constexpr double noneppi = 200;  // print-scaling=none: a screenshot of 1920 pixels fits letter
constexpr int largest = 65535;   // the scaler's limit either way

// The file's bytes, at most maxbytes of them. False when it cannot be read whole.
bool Readfile(const char* name, std::vector<uint8_t>& bytes) {
  // A job canceled before it started has no file any more.
  std::FILE* f = name ? std::fopen(name, "rb") : nullptr;
  if (!f) return false;
  struct stat st {};
  bool ok = fstat(fileno(f), &st) == 0 && st.st_size >= 0 &&
            static_cast<size_t>(st.st_size) <= maxbytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  return ok;
}

bool Quarter(ipp_orient_t turn) {
  return turn == IPP_ORIENT_LANDSCAPE || turn == IPP_ORIENT_REVERSE_LANDSCAPE;
}

// Row y of the picture turned as told, into row (the turned width).
void Turned(const Picture& p, ipp_orient_t turn, int y, uint8_t* row) {
  const size_t w = p.width;
  switch (turn) {
    case IPP_ORIENT_LANDSCAPE:  // counter-clockwise: the rightmost column on top
      for (int x = 0; x < p.height; ++x) row[x] = p.grey[x * w + (w - 1 - y)];
      break;
    case IPP_ORIENT_REVERSE_LANDSCAPE:  // clockwise: the leftmost column on top
      for (int x = 0; x < p.height; ++x) row[x] = p.grey[(p.height - 1 - x) * w + y];
      break;
    case IPP_ORIENT_REVERSE_PORTRAIT:
      std::reverse_copy(p.grey.begin() + (p.height - 1 - y) * w,
                        p.grey.begin() + (p.height - y) * w, row);
      break;
    default:
      std::copy_n(p.grey.begin() + y * w, w, row);
      break;
  }
}

// One copy of the turned picture on a page; a canceled job ends the page where it stopped.
bool Printcopy(pappl_job_t* job, Bandjob& bands, const Picture& p, const Fit& fit, Pagesize page) {
  if (!Startpage(bands, page)) return false;
  const bool quarter = Quarter(fit.turn);
  const int width = quarter ? p.height : p.width, height = quarter ? p.width : p.height;
  std::vector<uint8_t> source(width), bits(Stride(static_cast<int16_t>(page.width)));
  int y = 0;
  Scaler s;
  Startscale(s, width, height, page.width, page.height, fit.place, [&](const uint8_t* grey) {
    if (grey) {
      Dither(grey, page.width, y, bits.data());
    } else {
      std::fill(bits.begin(), bits.end(), uint8_t{0});
    }
    ++y;
    Addrow(bands, bits.data());
  });
  bool canceled = false;
  for (int r = 0; r < height && !(canceled = r % 64 == 0 && papplJobIsCanceled(job)); ++r) {
    Turned(p, fit.turn, r, source.data());
    Scalerow(s, source.data());
  }
  if (!canceled) Endscale(s);
  return Endpage(bands);
}

}  // namespace

Fit Placepicture(int width, int height, Pagesize page, Place printable, pappl_scaling_t scaling,
                 ipp_orient_t orientation) {
  Fit fit;
  const double xdpi = page.xdpi, ydpi = page.ydpi;
  if (orientation == IPP_ORIENT_LANDSCAPE || orientation == IPP_ORIENT_REVERSE_LANDSCAPE ||
      orientation == IPP_ORIENT_REVERSE_PORTRAIT)
    fit.turn = orientation;
  else if (orientation != IPP_ORIENT_PORTRAIT && width > height && page.width / xdpi < page.height / ydpi)
    fit.turn = IPP_ORIENT_LANDSCAPE;
  const bool quarter = Quarter(fit.turn);
  const double w = quarter ? height : width, h = quarter ? width : height;
  const Place area = scaling == PAPPL_SCALING_FILL ? Place{0, 0, page.width, page.height} : printable;
  // Inches a picture pixel takes.
  const double across = area.width / xdpi / w, down = area.height / ydpi / h;
  const double inches = scaling == PAPPL_SCALING_NONE   ? 1 / noneppi
                        : scaling == PAPPL_SCALING_FILL ? std::max(across, down)
                                                        : std::min(across, down);
  const auto dots = [](double n) {
    return static_cast<int>(std::clamp(std::lround(n), 1L, static_cast<long>(largest)));
  };
  fit.place.width = dots(w * inches * xdpi);
  fit.place.height = dots(h * inches * ydpi);
  fit.place.x = area.x + (area.width - fit.place.width) / 2;
  fit.place.y = area.y + (area.height - fit.place.height) / 2;
  return fit;
}

bool Printimage(pappl_job_t* job, pappl_device_t* device, void*) {
  std::vector<uint8_t> bytes;
  if (!Readfile(papplJobGetFilename(job), bytes))
    return Failjob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR,
                   "The picture cannot be read (or is over 64 MB).");
  Picture picture;
  std::string error;
  if (!Decodepicture(bytes.data(), bytes.size(), picture, error))
    return Failjob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR,
                   "The picture cannot be decoded: " + error + ".");
  bytes = {};
  pappl_printer_t* printer = papplJobGetPrinter(job);
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(printer, &data);
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, false);
  const Resolution dots = Jobdots(job, *options, data, {});
  const pappl_media_col_t& m = options->media;
  const auto across = [&](int hundredths) { return hundredths * dots.x / 2540; };
  const auto down = [&](int hundredths) { return hundredths * dots.y / 2540; };
  const Pagesize page{across(m.size_width), down(m.size_length), dots.x, dots.y};
  const Place printable{across(m.left_margin), down(m.top_margin),
                        page.width - across(m.left_margin + m.right_margin),
                        page.height - down(m.top_margin + m.bottom_margin)};
  const Fit fit = Placepicture(picture.width, picture.height, page, printable,
                               options->print_scaling, options->orientation_requested);
  const int copies = std::max(1, options->copies);
  const Packing packing = Jobpacking(job, *options);
  papplJobDeletePrintOptions(options);
  papplJobSetImpressions(job, 1);
  // A copy is a page: more copies than the printer takes in one job are refused at once.
  if (copies > static_cast<int>(maxpages))
    return Failjob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
                   "The document has more pages than the printer takes in one job.");
  FILE* out = Opendevice(device);
  if (!out) return Failjob(job, PAPPL_JREASON_JOB_CANCELED_AT_DEVICE, "The printer stream cannot be opened.");
  Bandjob bands;
  Startbands(bands, Backendof(printer), out);
  bands.packing = packing;
  bool ok = true;
  for (int copy = 0; ok && copy < copies && !papplJobIsCanceled(job); ++copy) {
    ok = Printcopy(job, bands, picture, fit, page);
    if (ok) papplJobSetImpressionsCompleted(job, 1);
  }
  const bool refused = !ok && !bands.failed;
  ok = Endbands(bands) && ok;
  ok = Closedevice(out) && ok;
  if (refused)
    return Failjob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, "The page cannot be printed.");
  if (!ok) return Failjob(job, PAPPL_JREASON_JOB_CANCELED_AT_DEVICE, "The printer stopped taking data.");
  return true;
}
