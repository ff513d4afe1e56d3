#pragma once
// Pictures and page rasters onto the printer's dots: a grey source of any size is resampled to
// the place it takes on a page, in dots of the printer's resolution (the laser's square 75,
// 150 or 300 dpi, the dot printer's 1/120 in across and 1/72 in down), and dithered to one
// bit a dot. The source's resolution never matters here, only the size of its place.
//
// Resampling: every dot takes the mean of the source under it, each source pixel weighed by
// the area it shares with the dot (a box filter). A finer source made coarser keeps its grey
// levels and the ink of its thin lines; a coarser one is enlarged in blocks, a dot that
// straddles two pixels taking their mix. A source exactly the size of its place is not
// resampled.
//
// Dithering: a 16 x 16 ordered dither (Bayer's, by bit interleaving), laid at the page's dot
// coordinates; grey 0 (black) always inks and 255 (white) never does.
//
// A page is built from the top: the source's rows go in one at a time, each once, and the
// page's rows come out through the sink in order, white where the source does not reach.
// The place may lie partly off the page (a picture scaled to fill it): what falls outside is
// dropped. Memory: a few rows of the source's and the page's width.
//
// Limits: sizes from 1 to 65535 (the sums of a dot's weights stay within 32 bits).
#include <cstdint>
#include <functional>
#include <vector>

// Where a source lands on the page, in dots.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
};

// One page row of grey, the page's width, 0 black to 255 white; null for a white row.
using Greyrow = std::function<void(const uint8_t* grey)>;

// The column a page dot takes its grey from, as source pixels and their weights.
struct Span {
  int first = 0, count = 0;
  int weights = 0;  // into Scaler::weights
};

struct Scaler {
  int width = 0, height = 0;          // the source
  int pagewidth = 0, pageheight = 0;  // the page
  Place place;
  Greyrow sink;
  bool same = false;         // the source is its place's size: no resampling
  int visible = 0, first = 0;  // page columns [first, first + visible) show the source
  std::vector<Span> spans;     // one a visible column
  std::vector<uint32_t> weights;
  std::vector<uint32_t> across;  // a source row resampled across, 256ths of a grey level
  std::vector<uint32_t> sum;     // the place row being gathered
  std::vector<uint8_t> row;      // a page row
  int in = 0;     // source rows taken
  int done = 0;   // place rows finished
  int sent = 0;   // page rows sent
};

// Prepares a page of pagewidth x pageheight dots for a source of width x height pixels put at
// place, its rows handed to sink. False when a size is out of limits.
bool Startscale(Scaler& s, int width, int height, int pagewidth, int pageheight, Place place,
                Greyrow sink);
// The source's next row: width grey bytes. Rows past the source's height are ignored.
void Scalerow(Scaler& s, const uint8_t* grey);
// Sends the page rows not sent yet; a source that ended early is white below its last row.
void Endscale(Scaler& s);

// The dither's level at dot (x, y): a dot of grey g inks when g <= Threshold(x, y).
uint8_t Threshold(int x, int y);
// Page row y of grey, width dots, as one bit a dot (Stride(width) bytes; the bits past width
// clear). With AVX2 or AVX-512 (base/cpu.h) 32 or 64 dots at a time; the same bits.
void Dither(const uint8_t* grey, int width, int y, uint8_t* bits);
