#include <cstdlib>
#include <utility>

#include "graphics/graphics.h"

// An integer error-term walk along the longer axis; the shorter one moves when the error
// exceeds the main length strictly. A main length of 1 starts the error at 1, so that the
// one-step diagonal reaches its end point.
int16_t Drawline(Bitmap& bitmap, Point p0, Point p1) {
  int dx = p1.x - p0.x, dy = p1.y - p0.y;
  const bool xmain = std::abs(dx) >= std::abs(dy);
  if (xmain ? dx < 0 : dy < 0) {
    std::swap(p0, p1);
    dx = -dx, dy = -dy;
  }
  int x = p0.x, y = p0.y;
  int& major = xmain ? x : y;
  int& minor = xmain ? y : x;
  const int length = xmain ? dx : dy;
  int slope = xmain ? dy : dx;
  const int step = slope < 0 ? -1 : 1;
  slope = std::abs(slope);
  int e = length == 1 ? 1 : length / 2;
  auto plot = [&] { Setpixel(bitmap, Point{static_cast<int16_t>(x), static_cast<int16_t>(y)}, 1); };
  plot();
  for (int n = 0; n < length; ++n) {
    ++major;
    e += slope;
    if (e > length) e -= length, minor += step;
    plot();
  }
  return static_cast<int16_t>(length);
}
