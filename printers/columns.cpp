#include "printers/columns.h"

#include <bit>
#include <cstring>

#include "base/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__x86_64__) && !defined(__clang__)
// GCC 12 warns inside its own masked-intrinsic headers about their undefined pass-through.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// The 8 x 8 bit matrix in x (row j in byte 7 - j from the bottom) transposed: column m of the
// rows ends in byte 7 - m, with row j in its bit 7 - j. Three exchange steps.
uint64_t Transpose(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}

// Stores the eight column bytes of x, column 0 first, 0x1A as 0x12. A zero byte of
// x ^ 0x1A..1A marks a 0x1A.
void Putcolumns(uint64_t x, uint8_t* out) {
  constexpr uint64_t ones = 0x0101010101010101ull;
  const uint64_t y = x ^ (0x1A * ones);
  if ((y - ones) & ~y & (ones << 7)) {
    for (int m = 0; m < 8; ++m)
      if (static_cast<uint8_t>(x >> (56 - 8 * m)) == 0x1A) x &= ~(0x08ull << (56 - 8 * m));
  }
  if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  std::memcpy(out, &x, 8);
}

// The dot columns of byte column k of one band: rows[j * stride] is the byte of band row j.
void Columns(const uint8_t* rows, int stride, uint8_t* out) {
  uint64_t x = 0;
  for (int j = 0; j < 8; ++j) x = x << 8 | rows[j * stride];
  Putcolumns(Transpose(x), out);
}

// The same for byte columns k to k + 7 at once: one 8-byte load per row, the 8 x 8 byte
// matrix transposed in three exchange steps, then each byte column as above.
void Columns8(const uint8_t* rows, int stride, uint8_t* out) {
  uint64_t r[8];
  for (int j = 0; j < 8; ++j) {
    std::memcpy(&r[j], rows + j * stride, 8);
    if constexpr (std::endian::native == std::endian::little) r[j] = __builtin_bswap64(r[j]);
  }
  // r[j] byte c (from the top) is row j, byte column c; afterwards r[c] byte j is.
  for (int step = 1; step < 8; step <<= 1) {
    const int bits = 8 * step;
    const uint64_t lanes = ~0ull / ((1ull << bits) + 1);  // 00FF00FF.., 0000FFFF.., 00000000FFFFFFFF
    for (int a = 0; a < 8; ++a) {
      if (a & step) continue;
      const int b = a + step;
      // Row a's odd blocks of columns change places with row b's even blocks.
      const uint64_t t = (r[a] ^ (r[b] >> bits)) & lanes;
      r[a] ^= t;
      r[b] ^= t << bits;
    }
  }
  for (int c = 0; c < 8; ++c) Putcolumns(Transpose(r[c]), out + 8 * c);
}

void Portable(const uint8_t* rows, int stride, uint8_t* out) {
  int k = 0;
  for (; k + 8 <= stride; k += 8) Columns8(rows + k, stride, out + 8 * k);
  for (; k < stride; ++k) Columns(rows + k, stride, out + 8 * k);
}

#if defined(__x86_64__)
#define GP_AVX2 [[gnu::target("avx2")]]

// Each 64-bit element's 8 x 8 bits mirrored across the anti-diagonal: bit 8r + f goes to bit
// 8(7 - f) + 7 - r. With byte r of an element row r's byte of one byte column (bit 7 - m its
// pixel in column m), byte m then holds dot column m with row r in bit 7 - r.
GP_AVX2 inline __m256i Antidiagonal(__m256i x) {
  const __m256i k1 = _mm256_set1_epi64x(static_cast<long long>(0xAA00AA00AA00AA00ull));
  const __m256i k2 = _mm256_set1_epi64x(static_cast<long long>(0xCCCC0000CCCC0000ull));
  const __m256i k4 = _mm256_set1_epi64x(static_cast<long long>(0xF0F0F0F00F0F0F0Full));
  __m256i t = _mm256_xor_si256(x, _mm256_slli_epi64(x, 36));
  x = _mm256_xor_si256(x, _mm256_and_si256(k4, _mm256_xor_si256(t, _mm256_srli_epi64(x, 36))));
  t = _mm256_and_si256(k2, _mm256_xor_si256(x, _mm256_slli_epi64(x, 18)));
  x = _mm256_xor_si256(x, _mm256_xor_si256(t, _mm256_srli_epi64(t, 18)));
  t = _mm256_and_si256(k1, _mm256_xor_si256(x, _mm256_slli_epi64(x, 9)));
  return _mm256_xor_si256(x, _mm256_xor_si256(t, _mm256_srli_epi64(t, 9)));
}

// Stores the dot columns of the four byte columns in m (byte r of each element that column's
// row r byte): those of its low half at lo, of its high half at hi; 0x1A as 0x12.
GP_AVX2 inline void Store4(__m256i m, uint8_t* lo, uint8_t* hi) {
  __m256i cols = Antidiagonal(m);
  const __m256i eof = _mm256_cmpeq_epi8(cols, _mm256_set1_epi8(0x1A));
  cols = _mm256_blendv_epi8(cols, _mm256_set1_epi8(0x12), eof);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lo), _mm256_castsi256_si128(cols));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hi), _mm256_extracti128_si256(cols, 1));
}

// The dot columns of byte columns k to k + 31: the eight rows' pieces in one load each, three
// rounds of unpacks (pairs of rows byte by byte, pairs of pairs, the two fours) gather each
// byte column's eight row bytes into one element, row r in byte r. Within each 128-bit half
// the unpacks work apart, so element e of half h holds column 16h + its place in the half.
GP_AVX2 void Columns256(const uint8_t* rows, int stride, uint8_t* out) {
  __m256i r[8];
  for (int j = 0; j < 8; ++j)
    r[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + j * stride));
  // a[p][0]: rows 2p and 2p + 1 byte by byte for columns 0-7 (16-23 in the high half); a[p][1]
  // for 8-15 (24-31).
  __m256i a[4][2], b[2][4];
  for (int p = 0; p < 4; ++p) {
    a[p][0] = _mm256_unpacklo_epi8(r[2 * p], r[2 * p + 1]);
    a[p][1] = _mm256_unpackhi_epi8(r[2 * p], r[2 * p + 1]);
  }
  // b[g][q]: rows 4g to 4g + 3 for columns 4q to 4q + 3 (16 more in the high half).
  for (int g = 0; g < 2; ++g)
    for (int h = 0; h < 2; ++h) {
      b[g][2 * h] = _mm256_unpacklo_epi16(a[2 * g][h], a[2 * g + 1][h]);
      b[g][2 * h + 1] = _mm256_unpackhi_epi16(a[2 * g][h], a[2 * g + 1][h]);
    }
  // All eight rows for columns 4q, 4q + 1 (unpacklo) and 4q + 2, 4q + 3 (unpackhi).
  for (int q = 0; q < 4; ++q) {
    const int c = 4 * q;
    Store4(_mm256_unpacklo_epi32(b[0][q], b[1][q]), out + 8 * c, out + 8 * (c + 16));
    Store4(_mm256_unpackhi_epi32(b[0][q], b[1][q]), out + 8 * (c + 2), out + 8 * (c + 18));
  }
}

GP_AVX2 void Vector2(const uint8_t* rows, int stride, uint8_t* out) {
  if (stride < 32) return Portable(rows, stride, out);
  int k = 0;
  for (; k + 32 <= stride; k += 32) Columns256(rows + k, stride, out + 8 * k);
  // The rest as the last 32 byte columns again: the columns already done come out the same.
  if (k < stride) Columns256(rows + stride - 32, stride, out + 8 * (stride - 32));
}
#else
#define Vector2 Portable
#endif

#if defined(__x86_64__)
#define GP_GFNI [[gnu::target("avx512bw,avx512vbmi,gfni")]]

// Stores the 64 dot columns of m, whose word c holds byte column c's eight row bytes (row j in
// byte j): one affine transform turns each word's 8 x 8 bits so that its byte m is dot column
// 8c + m (with byte m of every source word 0x80 >> m, result bit 7 - j of byte m is bit 7 - m
// of matrix byte j: the pixel of row j in column m); then 0x1A as 0x12.
GP_GFNI inline void Storecolumns(__m512i m, uint8_t* out) {
  const __m512i picks = _mm512_set1_epi64(0x0102040810204080);
  const __m512i cols = _mm512_gf2p8affine_epi64_epi8(picks, m, 0);
  const __mmask64 eof = _mm512_cmpeq_epi8_mask(cols, _mm512_set1_epi8(0x1A));
  _mm512_storeu_si512(out, _mm512_mask_mov_epi8(cols, eof, _mm512_set1_epi8(0x12)));
}

// Byte columns k to k + 7 in one vector: the eight 8-byte row pieces side by side, one byte
// permute to gather byte column c's eight row bytes into word c (row j in byte j), then
// Storecolumns.
GP_GFNI void Columns64(const uint8_t* rows, int stride, uint8_t* out) {
  long long r[8];
  for (int j = 0; j < 8; ++j) std::memcpy(&r[j], rows + j * stride, 8);
  const __m512i v = _mm512_set_epi64(r[7], r[6], r[5], r[4], r[3], r[2], r[1], r[0]);
  // Byte 8c + j of the result is byte 8j + c of v.
  alignas(64) static constexpr uint8_t gather[64] = {
      0, 8,  16, 24, 32, 40, 48, 56, 1, 9,  17, 25, 33, 41, 49, 57, 2, 10, 18, 26, 34, 42,
      50, 58, 3, 11, 19, 27, 35, 43, 51, 59, 4, 12, 20, 28, 36, 44, 52, 60, 5, 13, 21, 29,
      37, 45, 53, 61, 6, 14, 22, 30, 38, 46, 54, 62, 7, 15, 23, 31, 39, 47, 55, 63};
  Storecolumns(_mm512_permutexvar_epi8(_mm512_load_si512(gather), v), out);
}

// Byte indices for the three rounds of two-vector byte permutes that turn eight rows of 64
// byte columns into Columns64's words: pairs of rows byte by byte (a), pairs of pairs two bytes
// at a time (b), then the two fours (c). An index with bit 6 set takes the second vector's byte.
struct Interleave {
  uint8_t a[2][64], b[2][64], c[2][64];
};

constexpr Interleave Interleaves() {
  Interleave t{};
  for (int h = 0; h < 2; ++h)
    for (int i = 0; i < 64; ++i) {
      // a: byte 2c + e is row e's byte 32h + c; b: byte 4c + e is row e of the four at column
      // 16h + c; c: byte 8c + e is row e of the eight at column 8h + c (h the half, quarter,
      // eighth of the 64 that a vector holds).
      t.a[h][i] = static_cast<uint8_t>((i & 1) * 64 + 32 * h + i / 2);
      t.b[h][i] = static_cast<uint8_t>((i & 3) / 2 * 64 + 2 * (16 * h + i / 4) + (i & 1));
      t.c[h][i] = static_cast<uint8_t>((i & 7) / 4 * 64 + 4 * (8 * h + i / 8) + (i & 3));
    }
  return t;
}

GP_GFNI inline __m512i Permute(__m512i x, const uint8_t (&idx)[64], __m512i y) {
  return _mm512_permutex2var_epi8(x, _mm512_loadu_si512(idx), y);
}

// The dot columns of byte columns k to k + 63: each row piece in one load, 24 permutes to
// Columns64's words, then Storecolumns.
GP_GFNI void Columns512(const uint8_t* rows, int stride, uint8_t* out) {
  static constexpr Interleave t = Interleaves();
  __m512i r[8], p[4][2], q[2][4];
  for (int j = 0; j < 8; ++j) r[j] = _mm512_loadu_si512(rows + j * stride);
  for (int x = 0; x < 4; ++x)
    for (int h = 0; h < 2; ++h) p[x][h] = Permute(r[2 * x], t.a[h], r[2 * x + 1]);
  for (int g = 0; g < 2; ++g)
    for (int k = 0; k < 4; ++k) q[g][k] = Permute(p[2 * g][k / 2], t.b[k % 2], p[2 * g + 1][k / 2]);
  for (int i = 0; i < 8; ++i)
    Storecolumns(Permute(q[0][i / 2], t.c[i % 2], q[1][i / 2]), out + 64 * i);
}

GP_GFNI void Vector(const uint8_t* rows, int stride, uint8_t* out) {
  int k = 0;
  for (; k + 64 <= stride; k += 64) Columns512(rows + k, stride, out + 8 * k);
  // The rest of a band that long as the last 64 byte columns again: the columns already done
  // come out the same.
  if (k > 0 && k < stride) {
    Columns512(rows + stride - 64, stride, out + 8 * (stride - 64));
    k = stride;
  }
  for (; k + 8 <= stride; k += 8) Columns64(rows + k, stride, out + 8 * k);
  for (; k < stride; ++k) Columns(rows + k, stride, out + 8 * k);
}
#else
#define Vector Portable
#endif

}  // namespace

void Bandcolumns(const uint8_t* rows, int stride, uint8_t* out) {
  if (Hasgfni())
    Vector(rows, stride, out);
  else if (Hasavx2())
    Vector2(rows, stride, out);
  else
    Portable(rows, stride, out);
}
