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
[[gnu::always_inline]] inline void Words(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep, const Op& op) {
  int k = 0;
  for (; k + 8 <= n; k += 8) Word(s + k, d + k, t, keep, op);
  for (; k < n; ++k) {
    const uint8_t v = static_cast<uint8_t>((s[k] >> t) | (s[k - 1] << (8 - t)));
    d[k] = static_cast<uint8_t>(op(uint64_t{v}, uint64_t{d[k]}));
  }
}

// The portable loops. At levelavx2 the same loops are compiled for AVX2, which the compiler
// vectorises (the rows too short for a Block).
void Shiftplain(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep) {
  Words(s, d, n, t, keep, Copyop{});
}

void Ropplain(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep, Wordrop op) {
  Words(s, d, n, t, keep, op);
}

#if defined(__x86_64__)
// With AVX2 a Block goes 32 bytes at a time, as the AVX-512 code below goes 64: the rows one
// after the other in one call, the middle parts stored aligned, the two edge parts worked out
// before anything over them is stored. Without masked byte loads, an edge part whose outer
// source byte may not be read (the first byte's left one, the last byte's own) loads the 32
// bytes beside it and moves them one byte along, the missing byte 0.
#define GP_AVX2 [[gnu::target("avx2")]]

GP_AVX2 void Shiftavx2(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep) {
  Words(s, d, n, t, keep, Copyop{});
}

GP_AVX2 void Ropavx2(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep, Wordrop op) {
  Words(s, d, n, t, keep, op);
}

GP_AVX2 inline __m256i Wide32(uint64_t c) { return _mm256_set1_epi64x(static_cast<long long>(c)); }

// The 32 bytes from p + 1 on, with the last (p + 32) taken as 0 and not read.
GP_AVX2 inline __m256i Shiftdown(const uint8_t* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, 1);
}
// The 32 bytes from p - 1 on, with the first (p - 1) taken as 0 and not read.
GP_AVX2 inline __m256i Shiftup(const uint8_t* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}
GP_AVX2 inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Word's merge on 32 bytes: q the bytes from s, p those from s - 1.
struct Merge2 {
  __m256i keep;
  __m128i t, u;  // the shifts right and left, 8 - t
  GP_AVX2 __m256i operator()(__m256i q, __m256i p) const {
    return _mm256_or_si256(_mm256_and_si256(_mm256_srl_epi64(q, t), keep),
                           _mm256_andnot_si256(keep, _mm256_sll_epi64(p, u)));
  }
};

struct Copy2 {
  static constexpr bool readsdst = false;
  GP_AVX2 __m256i operator()(__m256i v, __m256i) const { return v; }
};

struct Rop2 {
  static constexpr bool readsdst = true;
  __m256i a1, x1, a2, x2, pa, pb;
  GP_AVX2 __m256i operator()(__m256i v, __m256i dv) const {
    const __m256i r =
        _mm256_xor_si256(_mm256_and_si256(dv, _mm256_xor_si256(_mm256_and_si256(v, a1), x1)),
                         _mm256_xor_si256(_mm256_and_si256(v, a2), x2));
    return _mm256_xor_si256(_mm256_and_si256(r, pa), pb);
  }
};

GP_AVX2 Rop2 Rop2of(const Wordrop& op) {
  return {Wide32(op.a1), Wide32(op.x1), Wide32(op.a2), Wide32(op.x2), Wide32(op.pa), Wide32(op.pb)};
}

// The merged source bytes from s on: aligned rows (t 0) need no bytes before.
template <bool aligned>
GP_AVX2 inline __m256i Merged(const Merge2& m, const uint8_t* s) {
  if constexpr (aligned)
    return Load32(s);
  else
    return m(Load32(s), Load32(s - 1));
}

// The 32 bytes from d on under c.
template <class C>
GP_AVX2 inline __m256i Part2(const C& c, __m256i v, const uint8_t* d) {
  return c(v, C::readsdst ? Load32(d) : _mm256_setzero_si256());
}

// An edge part: the destination's bits outside bits (firstmask or lastmask in its byte, 0xFF
// in the others) kept.
template <class C>
GP_AVX2 inline __m256i Edge2(const C& c, __m256i v, const uint8_t* d, __m256i bits) {
  const __m256i dv = Load32(d);
  return _mm256_or_si256(_mm256_and_si256(c(v, dv), bits), _mm256_andnot_si256(bits, dv));
}

GP_AVX2 inline __m256i Bytes32(uint8_t first, uint8_t last) {
  alignas(32) uint8_t b[32];
  std::memset(b, 0xFF, sizeof b);
  b[0] &= first, b[31] &= last;
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(b));
}

// Every row of b (at least blockrow bytes a row), row r under combination(r).
template <bool aligned, class F>
GP_AVX2 inline void Blockrows2(const Block& b, const F& combination) {
  const Merge2 m{Wide32(b.keep), _mm_cvtsi32_si128(b.t), _mm_cvtsi32_si128(8 - b.t)};
  const __m256i headbits = Bytes32(b.firstmask, 0xFF), tailbits = Bytes32(0xFF, b.lastmask);
  const int n = b.n;
  const uint8_t* s = b.s;
  uint8_t* d = b.d;
  for (int r = 0; r < b.rows; ++r, s += b.sstep, d += b.dstep) {
    const auto& c = combination(r);
    // The edge parts from the bytes as they were, before any store; the first byte's left
    // source byte and the last byte's own count as 0 unless they may be read.
    __m256i hv, tv;
    if constexpr (aligned) {
      hv = Load32(s);
      tv = b.after ? Load32(s + n - 32) : Shiftdown(s + n - 33);
    } else {
      hv = m(Load32(s), b.before ? Load32(s - 1) : Shiftup(s));
      tv = m(b.after ? Load32(s + n - 32) : Shiftdown(s + n - 33), Load32(s + n - 33));
    }
    const __m256i tail = Edge2(c, tv, d + n - 32, tailbits);
    const __m256i head = Edge2(c, hv, d, headbits);
    int k = 32 - static_cast<int>(reinterpret_cast<uintptr_t>(d) & 31);  // the first aligned part
    // The middle parts stop short of the last byte, whose source byte may not be read.
    if (k + 32 < n) {
      const __m256i next = Part2(c, Merged<aligned>(m, s + k), d + k);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), head);
      _mm256_store_si256(reinterpret_cast<__m256i*>(d + k), next);
      for (k += 32; k + 32 < n; k += 32)
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + k),
                           Part2(c, Merged<aligned>(m, s + k), d + k));
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), head);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32), tail);
  }
}

template <class F>
GP_AVX2 inline void Blockrows2(const Block& b, const F& combination) {
  if (b.t == 0)
    Blockrows2<true>(b, combination);
  else
    Blockrows2<false>(b, combination);
}

GP_AVX2 void Shiftblockavx2(const Block& b) {
  Blockrows2(b, [](int) { return Copy2{}; });
}

GP_AVX2 void Ropblockavx2(const Block& b, const Wordrop (&ops)[4]) {
  const Rop2 o[4] = {Rop2of(ops[0]), Rop2of(ops[1]), Rop2of(ops[2]), Rop2of(ops[3])};
  Blockrows2(b, [&](int r) -> const Rop2& { return o[r & 3]; });
}
#endif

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
#define Shiftavx2 Shiftplain
#define Ropavx2 Ropplain
#endif

}  // namespace

void Shiftwords(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep) {
  switch (Vectorlevel()) {
    case levelavx512: return Shiftwide(s, d, n, t, keep);
    case levelavx2: return Shiftavx2(s, d, n, t, keep);
    default: return Shiftplain(s, d, n, t, keep);
  }
}

void Ropwords(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep, Wordrop op) {
  switch (Vectorlevel()) {
    case levelavx512: return Ropwide(s, d, n, t, keep, op);
    case levelavx2: return Ropavx2(s, d, n, t, keep, op);
    default: return Ropplain(s, d, n, t, keep, op);
  }
}

#if defined(__x86_64__)
// AVX-512 takes rows of 64 bytes and more; shorter ones go row by row, their middles in one
// masked part. AVX2 takes rows from blockrow bytes on.
bool Shiftblock(const Block& b) {
  const int level = Vectorlevel();
  if (level == levelavx512) return b.n >= 64 && (Shiftblockwide(b), true);
  return level == levelavx2 && (Shiftblockavx2(b), true);
}
bool Ropblock(const Block& b, const Wordrop (&ops)[4]) {
  const int level = Vectorlevel();
  if (level == levelavx512) return b.n >= 64 && (Ropblockwide(b, ops), true);
  return level == levelavx2 && (Ropblockavx2(b, ops), true);
}
#else
bool Shiftblock(const Block&) { return false; }
bool Ropblock(const Block&, const Wordrop (&)[4]) { return false; }
#endif

}  // namespace blit
