#include "display/cpu.h"
#include "graphics/blit.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__x86_64__) && !defined(__clang__)
// GCC 12 warns inside its own masked-intrinsic headers about their undefined pass-through.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace blit {

namespace {

// Whole words, then the last bytes one at a time with the same merge.
template <class Op>
inline void Words(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep, const Op& op) {
  int k = 0;
  for (; k + 8 <= n; k += 8) Word(s + k, d + k, t, keep, op);
  for (; k < n; ++k) {
    const uint8_t v = static_cast<uint8_t>((s[k] >> t) | (s[k - 1] << (8 - t)));
    d[k] = static_cast<uint8_t>(op(uint64_t{v}, uint64_t{d[k]}));
  }
}

// The portable loops, vectorised by the compiler, also for AVX2 (chosen at load time).
#if defined(__x86_64__)
[[gnu::target_clones("avx2", "default")]]
#endif
void Shiftplain(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep) {
  Words(s, d, n, t, keep, Copyop{});
}

#if defined(__x86_64__)
[[gnu::target_clones("avx2", "default")]]
#endif
void Ropplain(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep, Wordrop op) {
  Words(s, d, n, t, keep, op);
}

#if defined(__x86_64__)
// With AVX-512 the words go 64 bytes at a time and the last part of a row in one masked load
// and store, where the vectorised loop would finish word by word.
#define GP_AVX512 [[gnu::target("avx512bw")]]

struct Wide {
  __m512i keep, t, u;  // u = 8 - t: the shifts right and left
};

GP_AVX512 inline __m512i Wide64(uint64_t c) { return _mm512_set1_epi64(static_cast<long long>(c)); }

GP_AVX512 inline Wide Wideof(int t, uint64_t keep) {
  return {Wide64(keep), Wide64(static_cast<uint64_t>(t)), Wide64(static_cast<uint64_t>(8 - t))};
}

// Word's merge on the bytes of m from s on.
GP_AVX512 inline __m512i Merged(const uint8_t* s, const Wide& w, __mmask64 m) {
  const __m512i q = _mm512_srlv_epi64(_mm512_maskz_loadu_epi8(m, s), w.t);
  const __m512i p = _mm512_sllv_epi64(_mm512_maskz_loadu_epi8(m, s - 1), w.u);
  return _mm512_ternarylogic_epi64(q, p, w.keep, 0xE4);  // keep ? q : p
}

struct Widerop {
  __m512i a1, x1, a2, x2, pa, pb;
};

GP_AVX512 inline void Copypart(const uint8_t* s, uint8_t* d, const Wide& w, __mmask64 m) {
  _mm512_mask_storeu_epi8(d, m, Merged(s, w, m));
}

GP_AVX512 inline void Roppart(const uint8_t* s, uint8_t* d, const Wide& w, const Widerop& o,
                              __mmask64 m) {
  const __m512i v = Merged(s, w, m);
  const __m512i dv = _mm512_maskz_loadu_epi8(m, d);
  const __m512i r =
      _mm512_xor_si512(_mm512_and_si512(dv, _mm512_xor_si512(_mm512_and_si512(v, o.a1), o.x1)),
                       _mm512_xor_si512(_mm512_and_si512(v, o.a2), o.x2));
  _mm512_mask_storeu_epi8(d, m, _mm512_xor_si512(_mm512_and_si512(r, o.pa), o.pb));
}

// Where the last part of n bytes begins when k are done, and its mask. It ends at n: a store
// reaching past the row would stall the next row's first read of the bytes it covers, even
// masked out.
GP_AVX512 inline int Lastpart(int n, int k, __mmask64& m) {
  if (n < 64) return m = _cvtu64_mask64((1ull << n) - 1), 0;
  m = _cvtu64_mask64(~0ull << (k - (n - 64)));
  return n - 64;
}

GP_AVX512 void Shiftwide(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep) {
  const Wide w = Wideof(t, keep);
  int k = 0;
  for (; k + 64 <= n; k += 64) Copypart(s + k, d + k, w, ~__mmask64{0});
  __mmask64 m;
  if (k < n) k = Lastpart(n, k, m), Copypart(s + k, d + k, w, m);
}

GP_AVX512 void Ropwide(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep, Wordrop op) {
  const Wide w = Wideof(t, keep);
  const Widerop o{Wide64(op.a1), Wide64(op.x1), Wide64(op.a2),
                  Wide64(op.x2), Wide64(op.pa), Wide64(op.pb)};
  int k = 0;
  for (; k + 64 <= n; k += 64) Roppart(s + k, d + k, w, o, ~__mmask64{0});
  // The rest from k on: a part ending at n would read back bytes just stored, and wait for
  // those stores.
  if (k < n) Roppart(s + k, d + k, w, o, _cvtu64_mask64((1ull << (n - k)) - 1));
}

#else
#define Shiftwide Shiftplain
#define Ropwide Ropplain
#endif

}  // namespace

void Shiftwords(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep) {
  Hasavx512() ? Shiftwide(s, d, n, t, keep) : Shiftplain(s, d, n, t, keep);
}

void Ropwords(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep, Wordrop op) {
  Hasavx512() ? Ropwide(s, d, n, t, keep, op) : Ropplain(s, d, n, t, keep, op);
}

}  // namespace blit
