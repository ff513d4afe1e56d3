#include "app/drivers.h"
#include "app/raw.h"

#include <cstdio>

void Laserdriver(pappl_pr_driver_data_t& data, bool fine) {
  std::snprintf(data.make_and_model, sizeof data.make_and_model, "%s",
                fine ? "PCL laser printer, 300 dpi" : "PCL laser printer, 75 dpi");
  // The raster resolutions the laser back-end sends; print-quality draft, normal and high
  // pick the first, middle and last.
  static const int dpis[] = {75, 150, 300};
  data.num_resolution = fine ? 3 : 1;
  for (int i = 0; i < data.num_resolution; ++i)
    data.x_resolution[i] = data.y_resolution[i] = dpis[i];
  data.x_default = data.y_default = fine ? 150 : 75;
  data.format = laserformat;
  data.printfile_cb = Printraw;
}
