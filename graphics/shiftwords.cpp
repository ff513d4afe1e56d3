#include "base/cpu.h"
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
// With AVX-512 a Block goes 64 bytes at a time, each part one unmasked load and store, the
// rows one after the other in one call. The stores are aligned to 64 bytes (a store across
// two cache lines costs two), but for the two edge parts, which end at the row's ends and
// overlap their neighbours: those give the overlapped bytes the same values, each worked out
// before anything over it is stored, from the bytes as they were. No part reaches past the
// row (a store over the next row's first bytes, even masked out, stalls its first reads) or
// reads back bytes just stored (it would wait for those stores).
#define GP_AVX512 [[gnu::target("avx512bw")]]

GP_AVX512 inline __m512i Wide64(uint64_t c) { return _mm512_set1_epi64(static_cast<long long>(c)); }

// Word's merge on 64 bytes from s on: all of them, or only those of p in the load from s - 1
// and of q in the load from s.
struct Wide {
  __m512i keep, t, u;  // u = 8 - t: the shifts right and left

  GP_AVX512 static __m512i Merge(__m512i q, __m512i p, const Wide& w) {
    return _mm512_ternarylogic_epi64(_mm512_srlv_epi64(q, w.t), _mm512_sllv_epi64(p, w.u), w.keep,
                                     0xE4);  // keep ? q : p
  }
  GP_AVX512 __m512i operator()(const uint8_t* s) const {
    return Merge(_mm512_loadu_si512(s), _mm512_loadu_si512(s - 1), *this);
  }
  GP_AVX512 __m512i operator()(const uint8_t* s, __mmask64 p, __mmask64 q) const {
    return Merge(_mm512_maskz_loadu_epi8(q, s), _mm512_maskz_loadu_epi8(p, s - 1), *this);
  }
};

GP_AVX512 inline Wide Wideof(int t, uint64_t keep) {
  return {Wide64(keep), Wide64(static_cast<uint64_t>(t)), Wide64(static_cast<uint64_t>(8 - t))};
}

// The same when t is 0: the bytes as they are, without the load of the bytes before.
struct Aligned {
  GP_AVX512 __m512i operator()(const uint8_t* s) const { return _mm512_loadu_si512(s); }
  GP_AVX512 __m512i operator()(const uint8_t* s, __mmask64, __mmask64 q) const {
    return _mm512_maskz_loadu_epi8(q, s);
  }
};

// The combinations of the merged source v with the destination dv.
struct Copywide {
  static constexpr bool readsdst = false;
  GP_AVX512 __m512i operator()(__m512i v, __m512i) const { return v; }
};

struct Widerop {
  static constexpr bool readsdst = true;
  __m512i a1, x1, a2, x2, pa, pb;
  GP_AVX512 __m512i operator()(__m512i v, __m512i dv) const {
    const __m512i r =
        _mm512_xor_si512(_mm512_and_si512(dv, _mm512_xor_si512(_mm512_and_si512(v, a1), x1)),
                         _mm512_xor_si512(_mm512_and_si512(v, a2), x2));
    return _mm512_xor_si512(_mm512_and_si512(r, pa), pb);
  }
};

// The 64 bytes from d on, worked out.
template <class W, class C>
GP_AVX512 inline __m512i Part(const uint8_t* s, const uint8_t* d, const W& w, const C& c) {
  return c(w(s), C::readsdst ? _mm512_loadu_si512(d) : _mm512_setzero_si512());
}

// n bytes of a row that no Block takes (a middle under 64 bytes): whole parts, then the rest
// in one masked part.
template <class C>
GP_AVX512 inline void Widerow(const uint8_t* s, uint8_t* d, int n, const Wide& w, const C& c) {
  int k = 0;
  for (; k + 64 <= n; k += 64) _mm512_storeu_si512(d + k, Part(s + k, d + k, w, c));
  if (k < n) {
    const __mmask64 m = _cvtu64_mask64((1ull << (n - k)) - 1);
    const __m512i dv = C::readsdst ? _mm512_maskz_loadu_epi8(m, d + k) : _mm512_setzero_si512();
    _mm512_mask_storeu_epi8(d + k, m, c(w(s + k, m, m), dv));
  }
}

// An edge part's masks: the loads' bytes that may be read (the first byte's left source byte,
// the last byte's own) and, per byte, the bits it writes (firstmask, lastmask).
struct Edge {
  __mmask64 p, q;
  __m512i bits;
};

GP_AVX512 inline Edge Edgeof(const Block& b, int o) {
  unsigned long long p = ~0ull, q = ~0ull;
  alignas(64) uint8_t bits[64];
  std::memset(bits, 0xFF, sizeof bits);
  if (o == 0) {
    if (!b.before) p &= ~1ull;
    bits[0] = b.firstmask;
  }
  if (o + 64 == b.n) {
    if (!b.after) q &= ~(1ull << 63);
    bits[63] &= b.lastmask;
  }
  return {_cvtu64_mask64(p), _cvtu64_mask64(q), _mm512_load_si512(bits)};
}

template <class W, class C>
GP_AVX512 inline __m512i Edgepart(const uint8_t* s, const uint8_t* d, const W& w, const C& c,
                                  const Edge& e) {
  const __m512i v = w(s, e.p, e.q);
  const __m512i dv = _mm512_loadu_si512(d);
  return _mm512_ternarylogic_epi64(c(v, dv), dv, e.bits, 0xE4);  // bits ? result : dv
}

// One row of a Block, as Widerow goes, the edge parts first and last.
template <class W, class C>
GP_AVX512 inline void Blockrow(const uint8_t* s, uint8_t* d, int n, const W& w, const C& c,
                               const Edge& head, const Edge& tail) {
  const __m512i last = Edgepart(s + n - 64, d + n - 64, w, c, tail);
  const __m512i first = Edgepart(s, d, w, c, head);
  int k = 64 - static_cast<int>(reinterpret_cast<uintptr_t>(d) & 63);  // the first aligned part
  // The middle parts stop short of the last byte, whose source byte may not be read.
  if (k + 64 < n) {
    const __m512i next = Part(s + k, d + k, w, c);
    _mm512_storeu_si512(d, first);
    _mm512_storeu_si512(d + k, next);
    for (k += 64; k + 64 < n; k += 64) _mm512_storeu_si512(d + k, Part(s + k, d + k, w, c));
  } else {
    _mm512_storeu_si512(d, first);
  }
  _mm512_storeu_si512(d + n - 64, last);
}

// Every row of b, row r under the combination that combination(r) gives.
template <class W, class F>
GP_AVX512 inline void Blockrows(const Block& b, const W& w, const F& combination) {
  const Edge head = Edgeof(b, 0), tail = Edgeof(b, b.n - 64);
  const uint8_t* s = b.s;
  uint8_t* d = b.d;
  for (int r = 0; r < b.rows; ++r, s += b.sstep, d += b.dstep)
    Blockrow(s, d, b.n, w, combination(r), head, tail);
}
template <class F>
GP_AVX512 inline void Blockrows(const Block& b, const F& combination) {
  if (b.t == 0)
    Blockrows(b, Aligned{}, combination);
  else
    Blockrows(b, Wideof(b.t, b.keep), combination);
}

GP_AVX512 Widerop Wideropof(const Wordrop& op) {
  return {Wide64(op.a1), Wide64(op.x1), Wide64(op.a2), Wide64(op.x2), Wide64(op.pa), Wide64(op.pb)};
}

GP_AVX512 void Shiftblockwide(const Block& b) {
  Blockrows(b, [](int) { return Copywide{}; });
}

GP_AVX512 void Ropblockwide(const Block& b, const Wordrop (&ops)[4]) {
  const Widerop o[4] = {Wideropof(ops[0]), Wideropof(ops[1]), Wideropof(ops[2]), Wideropof(ops[3])};
  Blockrows(b, [&](int r) -> const Widerop& { return o[r & 3]; });
}

GP_AVX512 void Shiftwide(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep) {
  Widerow(s, d, n, Wideof(t, keep), Copywide{});
}

GP_AVX512 void Ropwide(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep, Wordrop op) {
  Widerow(s, d, n, Wideof(t, keep), Wideropof(op));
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

#if defined(__x86_64__)
bool Shiftblock(const Block& b) { return Hasavx512() && (Shiftblockwide(b), true); }
bool Ropblock(const Block& b, const Wordrop (&ops)[4]) {
  return Hasavx512() && (Ropblockwide(b, ops), true);
}
#else
bool Shiftblock(const Block&) { return false; }
bool Ropblock(const Block&, const Wordrop (&)[4]) { return false; }
#endif

}  // namespace blit
