#include "app/rasterpages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/scale.h"

namespace {

constexpr int mindpi = 36, maxdpi = 2400;
constexpr int checkrows = 64;  // rows between two looks at the job's cancel

// How a page's pixels become grey.
enum class Pixels { black1, white1, black8, grey8, rgb24 };

bool Pixelsof(const cups_page_header2_t& h, Pixels& p) {
  const cups_cspace_t cs = h.cupsColorSpace;
  const bool black = cs == CUPS_CSPACE_K;
  const bool grey = cs == CUPS_CSPACE_W || cs == CUPS_CSPACE_SW;
  const bool rgb = cs == CUPS_CSPACE_RGB || cs == CUPS_CSPACE_SRGB || cs == CUPS_CSPACE_ADOBERGB;
  if (h.cupsBitsPerColor == 1 && h.cupsBitsPerPixel == 1 && (black || grey))
    p = black ? Pixels::black1 : Pixels::white1;
  else if (h.cupsBitsPerColor == 8 && h.cupsBitsPerPixel == 8 && (black || grey))
    p = black ? Pixels::black8 : Pixels::grey8;
  else if (h.cupsBitsPerColor == 8 && h.cupsBitsPerPixel == 24 && rgb)
    p = Pixels::rgb24;
  else
    return false;
  return true;
}

// Dots of a length in hundredths of a millimetre, rounded up: a page rendered for the paper
// by rounding its size either way fits.
long Dotsof(long length, long dpi) { return (length * dpi + 2539) / 2540; }

// The grey of a row of pixels; null when the row is white through.
void Greyof(Pixels p, const uint8_t* in, int width, uint8_t* grey) {
  switch (p) {
    case Pixels::black1:
    case Pixels::white1: {
      const uint8_t ink = p == Pixels::black1 ? 0 : 255;
      for (int x = 0; x < width; ++x)
        grey[x] = (in[x / 8] >> (7 - x % 8) & 1) ? ink : static_cast<uint8_t>(255 - ink);
      break;
    }
    case Pixels::black8:
      for (int x = 0; x < width; ++x) grey[x] = static_cast<uint8_t>(255 - in[x]);
      break;
    case Pixels::grey8:
      std::copy_n(in, width, grey);
      break;
    case Pixels::rgb24:
      // Luminance by the weights of ITU-R BT.601, in 256ths.
      for (int x = 0; x < width; ++x, in += 3)
        grey[x] = static_cast<uint8_t>((77 * in[0] + 150 * in[1] + 29 * in[2] + 128) >> 8);
      break;
  }
}

// One page: its rows read, turned and sent. False when the document ends before the page does
// (the job is then asked no more).
struct Pageprint {
  const cups_page_header2_t& h;
  Pixels pixels;
  Rasterjob& job;
  Bandjob& bands;
  bool canceled = false;
};

// A row of one bit a pixel (a set bit ink) into the page's row: the bits past the source's
// width clear.
void Bitsof(Pixels p, const uint8_t* in, int width, uint8_t* bits) {
  const int bytes = (width + 7) / 8;
  if (p == Pixels::black1) {
    std::memcpy(bits, in, bytes);
  } else {
    for (int k = 0; k < bytes; ++k) bits[k] = static_cast<uint8_t>(~in[k]);
  }
  if (width % 8) bits[bytes - 1] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
}

// Whether a row of these pixels is white through: a set byte for white in grey and RGB, a
// clear one in black.
bool White(Pixels p, const uint8_t* in, size_t bytes) {
  const uint8_t white = p == Pixels::black1 || p == Pixels::black8 ? 0 : 0xFF;
  return in[0] == white && std::memcmp(in, in + 1, bytes - 1) == 0;
}

bool Printpage(Pageprint& p, Rasterreader& reader, Pagesize page, Place place) {
  const cups_page_header2_t& h = p.h;
  const int width = static_cast<int>(h.cupsWidth), height = static_cast<int>(h.cupsHeight);
  std::vector<uint8_t> grey(width), white(width, 255), bits(Stride(static_cast<int16_t>(page.width)));
  const std::vector<uint8_t> blank(bits.size(), 0);
  // A page already at the printer's dots is only dithered (black and white: copied, or sent
  // as it is when it is the page's width); a white row is a blank one. A row that repeats the
  // last is not turned to grey again.
  const bool same = place.width == width && place.height == height;
  const bool onebit = p.pixels == Pixels::black1 || p.pixels == Pixels::white1;
  Scaler scaler;
  int y = 0;
  if (!same)
    Startscale(scaler, width, height, page.width, page.height, place, [&](const uint8_t* row) {
      if (row) {
        Dither(row, page.width, y, bits.data());
      } else {
        std::fill(bits.begin(), bits.end(), uint8_t{0});
      }
      ++y;
      Addrow(p.bands, bits.data());
    });
  bool blankrow = false;
  for (int r = 0; r < height; ++r) {
    if (r % checkrows == 0 && p.job.canceled && p.job.canceled()) {
      p.canceled = true;
      return true;
    }
    bool repeated = false;
    const uint8_t* in = Readrow(reader, repeated);
    if (!in) return false;
    if (!repeated) blankrow = White(p.pixels, in, h.cupsBytesPerLine);
    if (!same) {
      if (!repeated && !blankrow) Greyof(p.pixels, in, width, grey.data());
      Scalerow(scaler, blankrow ? white.data() : grey.data());
    } else if (blankrow) {
      Addrow(p.bands, blank.data());
    } else if (p.pixels == Pixels::black1 && page.width == width) {
      Addrow(p.bands, in);
    } else if (onebit) {
      if (!repeated) Bitsof(p.pixels, in, width, bits.data());
      Addrow(p.bands, bits.data());
    } else {
      const uint8_t* g = in;
      if (p.pixels != Pixels::grey8) {
        if (!repeated) Greyof(p.pixels, in, width, grey.data());
        g = grey.data();
      }
      Dither(g, width, r, bits.data());
      Addrow(p.bands, bits.data());
    }
  }
  if (same) {
    for (int r = height; r < page.height; ++r) Addrow(p.bands, blank.data());
  } else {
    Endscale(scaler);
  }
  return true;
}

Rastered Fail(Rastered r, Outcome outcome, std::string message) {
  r.outcome = outcome;
  r.message = std::move(message);
  return r;
}

// A header whose rows cannot be what it says is damaged; the rest Checkheader refuses the
// printer cannot print.
bool Damaged(const cups_page_header2_t& h) {
  return h.cupsColorOrder != CUPS_ORDER_CHUNKED ||
         h.cupsBytesPerLine != (static_cast<unsigned long>(h.cupsWidth) * h.cupsBitsPerPixel + 7) / 8;
}

}  // namespace

std::string Checkheader(const cups_page_header2_t& h, Sheet largest) {
  if (Damaged(h)) return "The raster is damaged (its rows do not match its header).";
  Pixels pixels;
  if (!Pixelsof(h, pixels))
    return "The printer takes black-and-white, grey and RGB rasters of 1 or 8 bits a colour.";
  const long xdpi = h.HWResolution[0], ydpi = h.HWResolution[1];
  if (xdpi < mindpi || xdpi > maxdpi || ydpi < mindpi || ydpi > maxdpi) {
    char why[128];
    std::snprintf(why, sizeof why, "The raster's resolution (%ld x %ld dpi) is not from %d to %d dpi.",
                  xdpi, ydpi, mindpi, maxdpi);
    return why;
  }
  if (h.cupsWidth < 1 || h.cupsHeight < 1) {
    char why[96];
    std::snprintf(why, sizeof why, "A page of %u x %u dots is empty.", h.cupsWidth, h.cupsHeight);
    return why;
  }
  if (h.cupsWidth > Dotsof(largest.width, xdpi) || h.cupsHeight > Dotsof(largest.length, ydpi)) {
    char why[160];
    std::snprintf(why, sizeof why,
                  "A page of %u x %u dots at %ld x %ld dpi is larger than the printer's paper.",
                  h.cupsWidth, h.cupsHeight, xdpi, ydpi);
    return why;
  }
  return "";
}

Rastered Printraster(Rasterreader& reader, Rasterjob& job, Bandjob& bands) {
  Rastered r;
  cups_page_header2_t h;
  for (;;) {
    const Rasterpart part = Readheader(reader, h);
    if (part == Rasterpart::end) break;
    if (part == Rasterpart::cut) return Fail(r, Outcome::damaged, "The document ends in the middle of a page.");
    if (r.pages == 0) {
      r.announced = h.cupsInteger[CUPS_RASTER_PWG_TotalPageCount];
      // A document that does not announce its count has a page at least.
      if (job.pages == 0 &&
          static_cast<unsigned long long>(std::max(r.announced, 1u)) * job.copies > job.maxpages)
        return Fail(r, Outcome::unprintable,
                    "The document has more pages than the printer takes in one job.");
    }
    if (job.pages >= job.maxpages)
      return Fail(r, Outcome::unprintable,
                  "The document has more pages than the printer takes in one job.");
    if (std::string why = Checkheader(h, job.largest); !why.empty())
      return Fail(r, Damaged(h) ? Outcome::damaged : Outcome::unprintable, why);
    Pixels pixels;
    Pixelsof(h, pixels);
    const Resolution from{static_cast<int>(h.HWResolution[0]), static_cast<int>(h.HWResolution[1])};
    const Resolution to = job.dots(from);
    // The page's size in the printer's dots, at least one.
    const auto scaled = [](long n, long todpi, long fromdpi) {
      return static_cast<int>(std::max(1L, (n * todpi + fromdpi / 2) / fromdpi));
    };
    const Place place{0, 0, scaled(h.cupsWidth, to.x, from.x), scaled(h.cupsHeight, to.y, from.y)};
    const Pagesize page{std::max(place.width, static_cast<int>(job.sheet.width * to.x / 2540)),
                        std::max(place.height, static_cast<int>(job.sheet.length * to.y / 2540)),
                        to.x, to.y};
    if (!Startpage(bands, page)) {
      if (bands.failed) return Fail(r, Outcome::stopped, "The printer stopped taking data.");
      const char* why = Checkpage(bands.backend, page);
      return Fail(r, Outcome::unprintable,
                  why ? std::string("The page cannot be printed: ") + why + "."
                      : "There is not enough memory for the page.");
    }
    Pageprint p{h, pixels, job, bands};
    const bool whole = Printpage(p, reader, page, place);
    const bool ended = Endpage(bands);
    if (!whole) return Fail(r, Outcome::damaged, "The document ends in the middle of a page.");
    if (!ended) return Fail(r, Outcome::stopped, "The printer stopped taking data.");
    if (p.canceled) return Fail(r, Outcome::canceled, "");
    ++r.pages;
    ++job.pages;
    if (job.printed) job.printed();
  }
  if (r.pages == 0) return Fail(r, Outcome::damaged, "The document has no pages.");
  return r;
}
