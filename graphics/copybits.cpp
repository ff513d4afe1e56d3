/*
 * Hands the whole job to blit::Transfer, with Copyop as the combination.
 */
#include "graphics/blit.h"

int16_t Copybits(const Bitmap* src, Point srcpt, Bitmap& dst, Rect drect, Rect clip) {
  return blit::Transfer(src, srcpt, dst, drect, clip, blit::Copyop{});
}
