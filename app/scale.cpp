#include "app/scale.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr int maxsize = 65535;

// The Bayer matrix by bit interleaving, levels 0 to 254.
constexpr std::array<std::array<uint8_t, 16>, 16> Bayer() {
  std::array<std::array<uint8_t, 16>, 16> d{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      int v = 0;
      // The lowest bits of x and y decide the highest bits of the level.
      for (int bit = 0; bit < 4; ++bit) {
        const int xb = x >> bit & 1, yb = y >> bit & 1;
        v = v << 2 | (xb ^ yb) << 1 | yb;
      }
      d[y][x] = static_cast<uint8_t>(v * 255 / 256);
    }
  return d;
}
constexpr auto bayer = Bayer();

bool Insize(int n) { return n >= 1 && n <= maxsize; }

// The weights of every visible column: column u of the place covers [u * W, (u + 1) * W) and
// source pixel c covers [c * P, (c + 1) * P), in units where the place is P wide and the
// source W; a column's weights sum to W.
void Spans(Scaler& s) {
  const int64_t w = s.width, p = s.place.width;
  for (int k = 0; k < s.visible; ++k) {
    const int64_t u = s.first + k - s.place.x;
    const int64_t lo = u * w, hi = lo + w;
    Span span{static_cast<int>(lo / p), 0, static_cast<int>(s.weights.size())};
    for (int64_t c = span.first; c * p < hi; ++c, ++span.count)
      s.weights.push_back(static_cast<uint32_t>(std::min(hi, (c + 1) * p) - std::max(lo, c * p)));
    s.spans.push_back(span);
  }
}

void Send(Scaler& s, const uint8_t* grey) {
  s.sink(grey);
  ++s.sent;
}

// White page rows up to page row y.
void Whiteto(Scaler& s, int y) {
  y = std::min(y, s.pageheight);
  while (s.sent < y) Send(s, nullptr);
}

// Place row v, its visible dots in grey, onto page row place.y + v.
template <class Dot>
void Placed(Scaler& s, int v, const Dot& dot) {
  const int y = s.place.y + v;
  if (y < s.sent || y >= s.pageheight) return;
  Whiteto(s, y);
  std::fill(s.row.begin(), s.row.end(), uint8_t{255});
  for (int k = 0; k < s.visible; ++k) s.row[s.first + k] = dot(k);
  Send(s, s.row.data());
}

}  // namespace

bool Startscale(Scaler& s, int width, int height, int pagewidth, int pageheight, Place place,
                Greyrow sink) {
  s = Scaler{};
  if (!Insize(width) || !Insize(height) || !Insize(pagewidth) || !Insize(pageheight) ||
      !Insize(place.width) || !Insize(place.height) || !sink)
    return false;
  s.width = width, s.height = height;
  s.pagewidth = pagewidth, s.pageheight = pageheight;
  s.place = place;
  s.sink = std::move(sink);
  s.same = place.width == width && place.height == height;
  s.first = std::clamp(place.x, 0, pagewidth);
  s.visible = std::clamp(place.x + place.width, 0, pagewidth) - s.first;
  if (!s.same) Spans(s);
  s.across.assign(s.visible, 0);
  s.sum.assign(s.visible, 0);
  s.row.assign(pagewidth, 255);
  return true;
}

void Scalerow(Scaler& s, const uint8_t* grey) {
  if (s.in >= s.height) return;
  const int r = s.in++;
  if (s.same) {
    const int skip = s.first - s.place.x;
    Placed(s, r, [&](int k) { return grey[skip + k]; });
    s.done = r + 1;
    return;
  }
  for (int k = 0; k < s.visible; ++k) {
    const Span& span = s.spans[k];
    const uint32_t* w = s.weights.data() + span.weights;
    uint64_t total = 0;
    for (int i = 0; i < span.count; ++i) total += uint64_t{w[i]} * grey[span.first + i];
    s.across[k] = static_cast<uint32_t>((total * 256 + s.width / 2) / s.width);
  }
  // Source row r covers [r * P, (r + 1) * P) and place row v [v * H, (v + 1) * H), P the
  // place's height and H the source's; a row's weights sum to H.
  const int64_t h = s.height, p = s.place.height;
  const int64_t lo = r * p, hi = lo + p;
  for (int v = s.done; v < s.place.height; ++v) {
    const int64_t top = v * h, bottom = top + h;
    const auto w = static_cast<uint32_t>(std::min(bottom, hi) - std::max(top, lo));
    for (int k = 0; k < s.visible; ++k) s.sum[k] += w * s.across[k];
    if (bottom > hi) break;
    const uint64_t whole = uint64_t{256} * s.height;
    Placed(s, v, [&](int k) {
      return static_cast<uint8_t>((s.sum[k] + whole / 2) / whole);
    });
    std::fill(s.sum.begin(), s.sum.end(), 0u);
    s.done = v + 1;
  }
}

void Endscale(Scaler& s) {
  if (s.in < s.height) {
    const std::vector<uint8_t> white(s.width, 255);
    while (s.in < s.height) Scalerow(s, white.data());
  }
  Whiteto(s, s.pageheight);
}

uint8_t Threshold(int x, int y) { return bayer[y & 15][x & 15]; }

namespace {

// Dots [from, width) of the row, from a multiple of 8.
void Ditherplain(const uint8_t* grey, int from, int width, const uint8_t* level, uint8_t* bits) {
  const int whole = width / 8;
  for (int k = from / 8; k < whole; ++k) {
    const uint8_t* g = grey + 8 * k;
    const uint8_t* t = level + (8 * k & 15);
    unsigned b = 0;
    for (int i = 0; i < 8; ++i) b = b << 1 | (g[i] <= t[i]);
    bits[k] = static_cast<uint8_t>(b);
  }
  if (const int rest = width % 8) {
    unsigned b = 0;
    for (int i = 0; i < rest; ++i)
      b |= unsigned{grey[8 * whole + i] <= level[(8 * whole + i) & 15]} << (7 - i);
    bits[whole] = static_cast<uint8_t>(b);
  }
}

#if defined(__x86_64__)
#define GP_AVX2 [[gnu::target("avx2")]]
#define GP_AVX512 [[gnu::target("avx512bw")]]

// The vector paths compare bytes whose order is turned within every 8, so that each 8-dot
// group's compare bits, lowest first, come out as its byte, the leftmost dot in bit 7: the
// byte order of a vector, and the row's levels so turned, repeated across it.
struct Turned64 {
  uint8_t order[64], levels[64];
  explicit Turned64(const uint8_t* level) {
    for (int i = 0; i < 64; ++i) {
      order[i] = static_cast<uint8_t>((i & 8) | (7 - (i & 7)));
      levels[i] = level[order[i]];
    }
  }
};

// Returns the dots done: whole groups of 32.
GP_AVX2 int Dither256(const uint8_t* grey, int width, const uint8_t* level, uint8_t* bits) {
  const Turned64 turn(level);
  const __m256i order = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(turn.order));
  const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(turn.levels));
  int x = 0;
  for (; x + 32 <= width; x += 32) {
    const __m256i g = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(grey + x)), order);
    const auto ink = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(g, t), g)));
    std::memcpy(bits + x / 8, &ink, 4);
  }
  return x;
}

GP_AVX512 int Dither512(const uint8_t* grey, int width, const uint8_t* level, uint8_t* bits) {
  const Turned64 turn(level);
  const __m512i order = _mm512_loadu_si512(turn.order);
  const __m512i t = _mm512_loadu_si512(turn.levels);
  int x = 0;
  for (; x + 64 <= width; x += 64) {
    const __m512i g = _mm512_shuffle_epi8(_mm512_loadu_si512(grey + x), order);
    const uint64_t ink = _mm512_cmple_epu8_mask(g, t);
    std::memcpy(bits + x / 8, &ink, 8);
  }
  return x;
}
#endif

}  // namespace

void Dither(const uint8_t* grey, int width, int y, uint8_t* bits) {
  const uint8_t* level = bayer[y & 15].data();
  int done = 0;
#if defined(__x86_64__)
  if (Hasavx512()) done = Dither512(grey, width, level, bits);
  else if (Hasavx2()) done = Dither256(grey, width, level, bits);
#endif
  Ditherplain(grey, done, width, level, bits);
}
