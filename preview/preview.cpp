#include "preview/preview.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "preview/escp.h"
#include "preview/pcl.h"
#include "preview/sheet.h"

namespace {

// The most bytes a sheet may take: 720 x 2160 dpi on 22 in fanfold fits.
constexpr int64_t maxsheet = int64_t{48} << 20;

// One run of the stream's interpreter over the press; pins 0 takes the commands of both
// dot-matrix families (the dry run's way of finding which the stream uses).
void Run(Press& p, Streamkind kind, int pins) {
  if (kind == Streamkind::laser)
    Runpcl(p);
  else
    Runescp(p, pins);
}

}  // namespace

Page Newpage(int width, int height, int xdpi, int ydpi) {
  Page page{width, height, (width + 7) / 8, xdpi, ydpi, {}};
  page.bits.assign(static_cast<size_t>(page.stride) * height, 0);
  return page;
}

int Pagepixel(const Page& page, int x, int y) {
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) return 0;
  return page.bits[static_cast<size_t>(y) * page.stride + x / 8] >> (7 - x % 8) & 1;
}

Layout Pagelayout(Streamkind kind) {
  const int dpi = kind == Streamkind::laser ? 300 : 360;
  return {dpi, dpi / 4, dpi / 2, dpi / 4 + 8 * dpi};
}

bool Detectkind(std::span<const uint8_t> bytes, Streamkind& kind, std::string& error) {
  if (bytes.empty()) return error = "offset 0: the stream is empty", false;
  const auto esc = std::find(bytes.begin(), bytes.end(), 0x1B);
  const size_t at = static_cast<size_t>(esc - bytes.begin());
  if (esc == bytes.end() || esc + 1 == bytes.end())
    return error = "no printer command in the stream tells its kind", false;
  const uint8_t c = esc[1];
  // ESC * is both: a PCL group character is lower case, an ESC/P mode a small number.
  const bool pclstar = c == '*' && esc + 2 != bytes.end() && esc[2] >= 0x60;
  if (c == 'E' || c == '&' || c == '%' || c == '(' || c == ')' || pclstar)
    return kind = Streamkind::laser, true;
  if (c != 0 && (std::strchr("@KLYZ^?0123AJj+$\\CxU<89PMglQDrtRkT67.|", c) || c == '*' || c == 0x0E || c == 0x0F ||
                 c == 0x01))
    return kind = Streamkind::dots, true;
  error = "offset " + std::to_string(at) + ": ESC " + Show(c) + " belongs to neither kind";
  return false;
}

Preview Previewstream(std::span<const uint8_t> bytes, const Previewsettings& settings,
                      const Pagesink& sink) {
  if (bytes.empty()) return {0, "offset 0: the stream is empty", ""};
  const Paper& paper = settings.paper ? *settings.paper : *Findpaper("letter");
  const int base = Pagelayout(settings.kind).dpi;
  // The units of feeds and spacing depend on the pins: unless they are named, a first dry run
  // tells them from the commands (24 when it uses 24-pin graphics, ESC + or FS).
  int pins = settings.pins;
  if (settings.kind == Streamkind::dots && pins == 0) {
    Press guess{.in = bytes, .xdpi = base, .ydpi = base, .dry = true};
    Loadpaper(guess, paper);
    Run(guess, settings.kind, 0);
    pins = guess.tall ? 24 : 9;
  }
  // Dry, to learn the steps the stream uses.
  Press dry{.in = bytes, .xdpi = base, .ydpi = base, .dry = true};
  Loadpaper(dry, paper);
  Run(dry, settings.kind, pins);
  Press p{.in = bytes,
          .xdpi = std::lcm(base, dry.xlcm),
          .ydpi = std::lcm(base, dry.ylcm),
          .maxpages = settings.maxpages,
          .sink = &sink};
  p.weavex = dry.weavex, p.weavey = dry.weavey;
  // The steps come from a few known units, and so does the sheet's size; a sheet past the
  // bound is refused here rather than allocated (fanfold pages reach 22 in).
  const int64_t tallest = paper.continuous ? 22 * 720 : paper.height;
  const int64_t sheetbytes = (int64_t{paper.width} * p.xdpi / 720 / 8 + 1) * (tallest * p.ydpi / 720 + 1);
  if (sheetbytes > maxsheet)
    return {0, "offset 0: the stream's steps need sheets of " + std::to_string(p.xdpi) + " x " +
                   std::to_string(p.ydpi) + " dpi, past the preview's bound of " +
                   std::to_string(maxsheet >> 20) + " MiB a sheet", ""};
  Loadpaper(p, paper);
  Run(p, settings.kind, pins);
  return p.result;
}

Preview Previewstream(std::span<const uint8_t> bytes, Streamkind kind, int maxpages,
                      const Pagesink& sink) {
  return Previewstream(bytes, Previewsettings{.kind = kind, .maxpages = maxpages}, sink);
}
