#include "app/drivers.h"
#include "app/raw.h"
#include "printers/kinds.h"

#include <cstdio>

void Dotsdriver(pappl_pr_driver_data_t& data) {
  std::snprintf(data.make_and_model, sizeof data.make_and_model, "%s",
                "8-pin dot-matrix printer");
  // Double-density columns are 1/120 in apart; the pins 1/72 in.
  data.num_resolution = 1;
  data.x_resolution[0] = data.x_default = dotskind.xdpi;
  data.y_resolution[0] = data.y_default = dotskind.ydpi;
  data.format = dotsformat;
  data.printfile_cb = Printraw;
}
