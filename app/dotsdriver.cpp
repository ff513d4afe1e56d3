#include "app/drivers.h"
#include "app/raw.h"
#include "printers/kinds.h"

#include <cstdio>

void Dotsdriver(pappl_pr_driver_data_t& data, const Printerkind& kind) {
  const bool pins24 = kind.backend == Backend::columns24;
  std::snprintf(data.make_and_model, sizeof data.make_and_model, "%s",
                pins24 ? "24-pin dot-matrix printer" : "8-pin dot-matrix printer");
  // Double-density columns are 1/120 in apart, the 8 pins 1/72 in; the 24 pins 1/180 in, and
  // ESC * 39 columns as far apart.
  data.num_resolution = 1;
  data.x_resolution[0] = data.x_default = kind.xdpi;
  data.y_resolution[0] = data.y_default = kind.ydpi;
  data.format = dotsformat;
  data.printfile_cb = Printraw;
}
