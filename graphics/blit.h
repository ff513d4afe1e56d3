#pragma once
// The one bit-block transfer behind Copybits and Ropbits: clipping, the order of work, and the
// byte merge. What the two differ in, the combination of source and destination bytes, is the
// Op parameter; the memory kinds of source and destination are the access parameters.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "display/memory.h"
#include "graphics/graphics.h"

namespace blit {

// A clipped transfer: destination corner, source corner, size, and the order of work.
struct Job {
  int dx, dy, sx, sy, w, h;
  bool bottomup;     // rows from the last up
  bool righttoleft;  // each row from its last byte
};

// Clips drect against clip (cut to dst's own bounds), then against the source's bounds, and
// chooses the order that reads every source pixel before it is overwritten. False when
// nothing is left.
inline bool Plan(const Bitmap& src, bool same, Point srcpt, const Bitmap& dst, Rect drect,
                 Rect clip, Job& j) {
  const int cx = std::max<int>(clip.x, 0);
  const int cy = std::max<int>(clip.y, 0);
  const int cr = std::min<int>(clip.x + clip.w, dst.width);
  const int cb = std::min<int>(clip.y + clip.h, dst.height);

  if (drect.x >= cx) {
    j.sx = srcpt.x, j.dx = drect.x, j.w = drect.w;
  } else {
    j.sx = srcpt.x + (cx - drect.x), j.dx = cx, j.w = drect.w - (cx - drect.x);
  }
  if (j.dx + j.w > cr) j.w = cr - j.dx;
  if (drect.y >= cy) {
    j.sy = srcpt.y, j.dy = drect.y, j.h = drect.h;
  } else {
    j.sy = srcpt.y + (cy - drect.y), j.dy = cy, j.h = drect.h - (cy - drect.y);
  }
  if (j.dy + j.h > cb) j.h = cb - j.dy;

  if (j.sx < 0) j.dx -= j.sx, j.w += j.sx, j.sx = 0;
  if (j.sx + j.w > src.width) j.w = src.width - j.sx;
  if (j.sy < 0) j.dy -= j.sy, j.h += j.sy, j.sy = 0;
  if (j.sy + j.h > src.height) j.h = src.height - j.sy;
  if (j.w <= 0 || j.h <= 0) return false;

  const bool rowsmeet = same && j.sy <= j.dy && j.dy <= j.sy + drect.h;
  const bool colsmeet = j.sx + drect.w >= j.dx;
  j.bottomup = rowsmeet && j.dy > j.sy && colsmeet;
  j.righttoleft = !j.bottomup && rowsmeet && j.dx > j.sx && colsmeet;
  return true;
}

// The bytes of one row's transfer. Destination byte j (j0..j1) is the low byte of
// ((P << 8) | Q) >> t, Q being source byte j + qoff and P the one before it. Source bytes
// outside s0..s1 hold no pixel of the span and are never read.
struct Span {
  int j0, j1, qoff, t, s0, s1;
  uint8_t firstmask, lastmask;
  uint64_t keep;  // in every byte of a word, the bits that come from the byte itself
};

inline Span Spanof(const Job& j) {
  Span s;
  const int d = j.dx - j.sx;
  s.t = d & 7;
  s.keep = 0x0101010101010101ull * (0xFF >> s.t);
  s.j0 = j.dx >> 3;
  s.j1 = (j.dx + j.w - 1) >> 3;
  s.qoff = (7 - d) >> 3;  // floor division: the shift is arithmetic
  s.s0 = j.sx >> 3;
  s.s1 = (j.sx + j.w - 1) >> 3;
  s.firstmask = static_cast<uint8_t>(0xFF >> (j.dx & 7));
  const int r = (j.dx + j.w) & 7;
  s.lastmask = r == 0 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - r));
  return s;
}

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Whether rows in plain memory may go eight bytes at a time: the word merge below relies on
// byte k of a word being the byte at address k.
constexpr bool wordrows = std::endian::native == std::endian::little;

// Eight destination bytes at d in plain memory at once, each the same merge as the byte loop:
// its source byte (from s on) shifted right by t, topped up with the low t bits of the byte
// before. No shift crosses from one byte into another that the masks keep. Reads s - 1 to
// s + 7, all inside the span.
template <class Op>
[[gnu::always_inline]] inline void Word(const uint8_t* s, uint8_t* d, int t, uint64_t keep, const Op& op) {
  const uint64_t v = ((Load64(s) >> t) & keep) | ((Load64(s - 1) << (8 - t)) & ~keep);
  Store64(d, op(v, Op::readsdst ? Load64(d) : 0));
}

// A raster operation on whole words: R = (D AND ((S AND a1) XOR x1)) XOR ((S AND a2) XOR x2),
// then R AND pa XOR pb, each constant one byte repeated.
struct Wordrop {
  static constexpr bool readsdst = true;
  uint64_t a1, x1, a2, x2, pa, pb;
  uint64_t operator()(uint64_t s, uint64_t d) const {
    const uint64_t r = (d & ((s & a1) ^ x1)) ^ ((s & a2) ^ x2);
    return (r & pa) ^ pb;
  }
};

// n destination bytes from d on, left to right in plain memory, each merged as Word merges
// them and copied or combined (graphics/shiftwords.cpp): reads s - 1 to s + n - 1. Out of
// line, with the constants as values, so that the loops may be vectorised.
void Shiftwords(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep);
void Ropwords(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep, Wordrop op);

// The shortest row, in bytes, that a Block may take.
constexpr int blockrow = 33;

// Whole rows of a left-to-right transfer in plain memory at once, each row's span at least
// blockrow bytes: with AVX2 or AVX-512 (graphics/shiftwords.cpp), no row's own set-up. Row r (0 the first) has
// its n destination bytes from d + r * dstep on; destination byte i is merged as Word merges
// it from source bytes i - 1 and i from s + r * sstep on, and its first and last bytes keep
// the bits outside firstmask and lastmask. The first byte's left source byte is read only when
// before is set, the last byte's own source byte only when after is.
struct Block {
  const uint8_t* s;
  uint8_t* d;
  long sstep, dstep;
  int rows, n, t;
  uint64_t keep;
  uint8_t firstmask, lastmask;
  bool before, after;
};
// False, and nothing done, when the level in use has no such path for rows of b.n bytes
// (AVX-512 takes rows of 64 bytes and more, AVX2 every Block).
bool Shiftblock(const Block& b);
// The same under the raster operation ops[r mod 4] in row r.
bool Ropblock(const Block& b, const Wordrop (&ops)[4]);

// The plain copy: the result is the merged source byte.
struct Copyop {
  static constexpr bool readsdst = false;
  void row(int) {}
  uint8_t operator()(uint8_t s, uint8_t) const { return s; }
  uint64_t operator()(uint64_t s, uint64_t) const { return s; }
  void words(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep) const {
    Shiftwords(s, d, n, t, keep);
  }
  bool block(const Block& b, int, int) const { return Shiftblock(b); }
};

template <class S, class D, class Op>
void Row(const uint8_t* srow, uint8_t* drow, const Span& sp, bool righttoleft, const Op& op) {
  auto fetch = [&](int k) -> unsigned {
    return k < sp.s0 || k > sp.s1 ? 0u : S::get(srow + k);
  };
  auto merge = [&](unsigned p, unsigned q) {
    return static_cast<uint8_t>(((p << 8) | q) >> sp.t);
  };
  auto edge = [&](int j, uint8_t v, uint8_t m) {
    const uint8_t d = D::get(drow + j);
    D::put(drow + j, static_cast<uint8_t>((op(v, d) & m) | (d & ~m)));
  };
  auto whole = [&](int j, uint8_t v) {
    if constexpr (Op::readsdst)
      D::put(drow + j, op(v, D::get(drow + j)));
    else
      D::put(drow + j, op(v, 0));
  };

  const int j0 = sp.j0, j1 = sp.j1, q = sp.qoff;
  if (j0 == j1) {
    edge(j0, merge(fetch(j0 + q - 1), fetch(j0 + q)), sp.firstmask & sp.lastmask);
    return;
  }
  if (!righttoleft) {
    unsigned prev = fetch(j0 + q);
    edge(j0, merge(fetch(j0 + q - 1), prev), sp.firstmask);
    int j = j0 + 1;
    if constexpr (S::plain && D::plain && wordrows) {
      // The right edge's bytes are read before the middle is stored: a read just after a wide
      // store over its address waits for that store. The middle never writes them, in place
      // or not.
      const uint8_t last = merge(S::get(srow + j1 + q - 1), fetch(j1 + q));
      const uint8_t old = drow[j1];
      if (j < j1) {
        // The span's fields as values: stores through the row pointers could alias a reference.
        if (std::is_same_v<Op, Copyop> && sp.t == 0)  // aligned: the bytes move as they are
          std::memmove(drow + j, srow + j + q, j1 - j);
        else
          op.words(srow + j + q, drow + j, j1 - j, int{sp.t}, uint64_t{sp.keep});
      }
      drow[j1] = static_cast<uint8_t>((op(last, old) & sp.lastmask) | (old & ~sp.lastmask));
      return;
    }
    for (; j < j1; ++j) {
      const unsigned cur = S::get(srow + j + q);
      whole(j, merge(prev, cur));
      prev = cur;
    }
    edge(j1, merge(prev, fetch(j1 + q)), sp.lastmask);
  } else {
    unsigned next = fetch(j1 + q - 1);
    edge(j1, merge(next, fetch(j1 + q)), sp.lastmask);
    int j = j1 - 1;
    if constexpr (S::plain && D::plain && std::is_same_v<Op, Copyop>) {
      if (sp.t == 0) {
        std::memmove(drow + j0 + 1, srow + j0 + 1 + q, j1 - j0 - 1);
        j = j0;
      }
    }
    if constexpr (S::plain && D::plain && wordrows) {
      const int t = sp.t;
      const uint64_t keep = sp.keep;
      for (; j - 7 > j0; j -= 8) Word(srow + j - 7 + q, drow + j - 7, t, keep, op);
      next = S::get(srow + j + q);
    }
    for (; j > j0; --j) {
      const unsigned cur = S::get(srow + j + q - 1);
      whole(j, merge(cur, next));
      next = cur;
    }
    edge(j0, merge(fetch(j0 + q - 1), next), sp.firstmask);
  }
}

// The widest span that Narrow serves: source and destination bits each fit one word.
constexpr int narrowest = 56;

// A word's bytes in the other order on a little-endian machine: memory order to the order in
// which a shift moves pixels, and back.
inline uint64_t Bigendian(uint64_t v) {
  return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

// A span at most 56 pixels wide in plain memory (glyphs, mostly), row by row: the source bits
// from one 8-byte read, turned into place, and one 8-byte read-modify-write of the destination
// from its first span byte. Bytes beyond the span are written back as they were read. The
// caller makes sure both 8-byte accesses lie inside the bitmaps' memory.
struct Narrow {
  int turn;       // left rotation of the source word, 0 to 63
  uint64_t mask;  // the span's bits in the destination word, in memory order

  // A rotation in place of a shift either way: the bits it brings round land at the word's
  // top when they move right (the first dx & 7 bits, outside the span) and at its bottom
  // when they move left (below bit 64 - (dx & 7) - w, outside the span as sx & 7 + w < 64).
  Narrow(int sx, int dx, int w)
      : turn(((sx & 7) - (dx & 7)) & 63), mask(Bigendian((~0ull << (64 - w)) >> (dx & 7))) {}
  explicit Narrow(const Job& j) : Narrow(j.sx, j.dx, j.w) {}
  // The merge in memory order: every operation works bit for bit alike in each byte.
  template <class Op>
  void row(const uint8_t* s, uint8_t* d, const Op& op) const {
    const uint64_t v = Bigendian(std::rotl(Bigendian(Load64(s)), turn));
    const uint64_t old = Load64(d);
    Store64(d, old ^ ((op(v, old) ^ old) & mask));
  }
};

template <class S, class D, class Op>
void Rows(const Bitmap& src, Bitmap& dst, const Job& j, Op& op) {
  const Span sp = Spanof(j);
  const int ss = Stride(src.width), ds = Stride(dst.width);
  const int first = j.bottomup ? j.h - 1 : 0, step = j.bottomup ? -1 : 1;
  const int sstep = step * ss, dstep = step * ds;
  const uint8_t* srow = src.bits + (j.sy + first) * ss;
  uint8_t* drow = dst.bits + (j.dy + first) * ds;
  int y = j.dy + first;
  if constexpr (S::plain && D::plain && wordrows) {
    // Long rows in one go, aligned copies too: for the print job's short rows that beats a
    // memmove a row (82-byte rows, AVX-512: 140 -> 95 ns), for 512-byte rows it loses 10 %.
    const int n = sp.j1 - sp.j0 + 1;
    if (!j.righttoleft && n >= blockrow) {
      const int q = sp.qoff;
      const Block b{srow + sp.j0 + q, drow + sp.j0,  sstep,        dstep,
                    j.h,              n,            sp.t,         sp.keep,
                    sp.firstmask,     sp.lastmask,  sp.j0 + q - 1 >= sp.s0, sp.j1 + q <= sp.s1};
      if (op.block(b, y, step)) return;
    }
  }
  if constexpr (S::plain && D::plain) {
    if (j.w <= narrowest) {
      // Narrow's 8-byte accesses must stay inside both bitmaps' memory: the rows from which
      // they would not (the last bytes of a bitmap) take the byte loop.
      const long slimit = static_cast<long>(ss) * src.height - 8 - sp.s0;
      const long dlimit = static_cast<long>(ds) * dst.height - 8 - sp.j0;
      const bool allfit = static_cast<long>(j.sy + j.h - 1) * ss <= slimit &&
                          static_cast<long>(j.dy + j.h - 1) * ds <= dlimit;
      const Narrow nw(j);
      for (int n = 0; n < j.h; ++n, srow += sstep, drow += dstep, y += step) {
        op.row(y);
        if (allfit || (srow - src.bits <= slimit && drow - dst.bits <= dlimit))
          nw.row(srow + sp.s0, drow + sp.j0, op);
        else
          Row<S, D>(srow, drow, sp, j.righttoleft, op);
      }
      return;
    }
  }
  for (int n = 0; n < j.h; ++n, srow += sstep, drow += dstep, y += step) {
    op.row(y);
    Row<S, D>(srow, drow, sp, j.righttoleft, op);
  }
}

template <class Op>
int16_t Transfer(const Bitmap* src, Point srcpt, Bitmap& dst, Rect drect, Rect clip, Op op) {
  const Bitmap& s = src ? *src : dst;
  Job j;
  if (!Plan(s, &s == &dst, srcpt, dst, drect, clip, j)) return -1;
  Withmemory(s.bits, [&](auto sm) {
    Withmemory(dst.bits, [&](auto dm) { Rows<decltype(sm), decltype(dm)>(s, dst, j, op); });
  });
  return static_cast<int16_t>(j.h);
}

}  // namespace blit
