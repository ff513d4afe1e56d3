// The picture path on arbitrary bytes: a JPEG or PNG decoded to grey within the limits, then
// placed on a letter page at one of the printers' resolutions, scaled and dithered as the input's
// first byte picks (scaling, orientation, resolution). Every page row comes out once.
#include <cstdint>

#include "app/image.h"
#include "app/picture.h"
#include "fuzz/input.h"

namespace {

constexpr pappl_scaling_t scalings[] = {PAPPL_SCALING_AUTO, PAPPL_SCALING_FIT, PAPPL_SCALING_FILL,
                                        PAPPL_SCALING_NONE};
constexpr ipp_orient_t orientations[] = {IPP_ORIENT_NONE, IPP_ORIENT_PORTRAIT,
                                         IPP_ORIENT_LANDSCAPE, IPP_ORIENT_REVERSE_LANDSCAPE};
constexpr Resolution dpis[] = {{75, 75}, {120, 72}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t pick = in.byte();
  Picture p;
  std::string error;
  if (!Decodepicture(in.rest(), in.left(), p, error)) {
    Require(!error.empty());
    return 0;
  }
  Require(p.width > 0 && p.height > 0 && p.width <= maxside && p.height <= maxside);
  Require(p.grey.size() == static_cast<size_t>(p.width) * p.height);
  const Resolution dpi = dpis[pick >> 4 & 1];
  const Pagesize page{85 * dpi.x / 10, 11 * dpi.y, dpi.x, dpi.y};
  const Place printable{dpi.x / 4, dpi.y / 2, page.width - dpi.x / 2, page.height - dpi.y};
  const Fit fit = Placepicture(p.width, p.height, page, printable, scalings[pick & 3],
                               orientations[pick >> 2 & 3]);
  Require(fit.place.width >= 1 && fit.place.height >= 1);
  const bool quarter = fit.turn == IPP_ORIENT_LANDSCAPE || fit.turn == IPP_ORIENT_REVERSE_LANDSCAPE;
  const int width = quarter ? p.height : p.width, height = quarter ? p.width : p.height;
  int rows = 0;
  Scaler s;
  Require(Startscale(s, width, height, page.width, page.height, fit.place,
                     [&rows](const uint8_t*) { ++rows; }));
  const std::vector<uint8_t> row(width, 128);
  for (int y = 0; y < height; ++y) Scalerow(s, row.data());
  Endscale(s);
  Require(rows == page.height);
  return 0;
}
