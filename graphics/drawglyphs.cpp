// Drawglyphs: a run of glyphs as Drawglyph draws them one after the other, with the plain ones
// drawn through a window of the destination held in vector registers.
//
// Drawglyph's plain copy spends most of its time on each glyph row's own read-modify-write of
// the destination (a load, a merge and a store, in memory order, for every one of a glyph's 16
// rows). Here the destination's rows under a run of glyphs are read once into a window, 64
// pixels of each row in one 64-bit lane, the rows side by side in vectors; each glyph's rows
// are merged into the window at its column with one shift and one masked merge per vector, and
// the window is written back once when the run moves on past its 64 pixels. The result is
// exactly that of the glyphs drawn in turn: every glyph's rectangle is merged in order over
// what the glyphs before it left.
//
// A glyph's rows come from its cell in the Glyphcells: copied out of the strip the first time
// the glyph is drawn, each row a 64-bit word with pixel 0 in bit 63, the rows side by side as
// the window holds them. In the strip a glyph's rows lie a strip row apart, one cache line
// each, at any bit offset: gathering and aligning them cost more than the rest of its drawing.
//
// A glyph takes the window when it is plain (the style neither inverted nor underlined, no
// combining mark), 1 to 64 pixels wide, inside its strip's rows, 1 to 16 rows high, inside the
// destination, on whole 8-byte stretches of its rows (the last bytes of a row that is no whole
// number of 8 bytes are not), and its font's strip lies apart from the destination. The window
// then holds its rows; it is written back and read again when a glyph with other rows (a font
// with another ascent or height) comes. Any other glyph is drawn by Drawglyph itself, after the
// window is written back.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/cpu.h"
#include "display/ega.h"
#include "fonts/font.h"
#include "graphics/graphics.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if !defined(__clang__)
// The vectors pass by value only between functions inlined into one compiled for their
// instruction set, whatever the ABI would say about calls.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

constexpr int maxrows = 16;  // the rows of a window and of a cell
constexpr int widest = 64;   // a glyph row in one 64-bit word

uint64_t Loadbig(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);  // pixel 0 in bit 63
}
void Storebig(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// A window's rows and what is done to them, one record per level. Fetch reads the h rows from
// at on (stride bytes apart) as big-endian words, pixel 0 in bit 63; Flush writes them back
// there, when at is set, and unsets it;
// Merge takes into every row the bits of the cell's row that mask selects, mask holding the
// glyph's width in its top bits, all shifted right by o, or left by -o (the part of a glyph
// that runs on into the next window).
struct Plainsteps {
  struct Win {
    uint64_t w[maxrows];
  };
  template <int H>
  static void Fetch(Win& win, const uint8_t* at, long stride, int h) {
    if (H) h = H;
    for (int r = 0; r < h; ++r) win.w[r] = Loadbig(at + r * stride);
  }
  template <int H>
  static void Flush(const Win& win, uint8_t*& at, long stride, int h) {
    if (H) h = H;
    if (at)
      for (int r = 0; r < h; ++r) Storebig(at + r * stride, win.w[r]);
    at = nullptr;
  }
  template <int H>
  static void Merge(Win& win, const uint64_t* cell, int h, int shift, uint64_t m) {
    if (H) h = H;
    for (int r = 0; r < h; ++r) {
      const uint64_t v = shift >= 0 ? cell[r] >> shift : cell[r] << -shift;
      win.w[r] = (win.w[r] & ~m) | (v & m);
    }
  }
};

#if defined(__x86_64__)
#define GP_AVX2 [[gnu::target("avx2")]] inline
#define GP_AVX512 [[gnu::target("avx512bw")]] inline

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Rows r and r + 1 from p on (step bytes apart) in one 128-bit vector, the second 0 when only
// one is asked for.
[[gnu::target("avx2")]] inline __m128i Pair(const uint8_t* p, long step, bool both) {
  const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return both ? _mm_insert_epi64(lo, static_cast<long long>(Load64(p + step)), 1) : lo;
}
// n rows (n > 0) from p on in a 256-bit vector, lanes from n on 0.
[[gnu::target("avx2")]] inline __m256i Four(const uint8_t* p, long step, int n) {
  const __m128i lo = Pair(p, step, n > 1);
  const __m128i hi = n > 2 ? Pair(p + 2 * step, step, n > 3) : _mm_setzero_si128();
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Four rows a vector.
struct Avx2steps {
  struct Win {
    __m256i w0, w1, w2, w3;
  };
  GP_AVX2 static __m256i Swap(__m256i v) {
    const __m256i order = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7,
                                           6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    return _mm256_shuffle_epi8(v, order);
  }
  GP_AVX2 static __m256i Rows(const uint8_t* p, long step, int n) { return Swap(Four(p, step, n)); }
  GP_AVX2 static void Put(uint8_t* p, long step, int n, __m256i v, bool swap = true) {
    if (swap) v = Swap(v);
    const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
    Store64(p, static_cast<uint64_t>(_mm_cvtsi128_si64(lo)));
    if (n > 1) Store64(p + step, static_cast<uint64_t>(_mm_extract_epi64(lo, 1)));
    if (n > 2) Store64(p + 2 * step, static_cast<uint64_t>(_mm_cvtsi128_si64(hi)));
    if (n > 3) Store64(p + 3 * step, static_cast<uint64_t>(_mm_extract_epi64(hi, 1)));
  }
  template <int H>
  GP_AVX2 static void Fetch(Win& win, const uint8_t* at, long stride, int h) {
    if (H) h = H;
    win.w0 = Rows(at, stride, h);
    if (h > 4) win.w1 = Rows(at + 4 * stride, stride, h - 4);
    if (h > 8) win.w2 = Rows(at + 8 * stride, stride, h - 8);
    if (h > 12) win.w3 = Rows(at + 12 * stride, stride, h - 12);
  }
  template <int H>
  GP_AVX2 static void Flush(const Win& win, uint8_t*& at, long stride, int h) {
    if (H) h = H;
    if (at) {
      Put(at, stride, h, win.w0);
      if (h > 4) Put(at + 4 * stride, stride, h - 4, win.w1);
      if (h > 8) Put(at + 8 * stride, stride, h - 8, win.w2);
      if (h > 12) Put(at + 12 * stride, stride, h - 12, win.w3);
    }
    at = nullptr;
  }
  GP_AVX2 static __m256i Mergerows(__m256i w, __m256i v, bool right, __m128i n, __m256i m) {
    v = right ? _mm256_srl_epi64(v, n) : _mm256_sll_epi64(v, n);
    return _mm256_or_si256(_mm256_andnot_si256(m, w), _mm256_and_si256(m, v));
  }
  template <int H>
  GP_AVX2 static void Merge(Win& win, const uint64_t* cell, int h, int shift, uint64_t m) {
    if (H) h = H;
    const bool right = shift >= 0;
    const __m128i n = _mm_cvtsi32_si128(right ? shift : -shift);
    const __m256i mm = _mm256_set1_epi64x(static_cast<long long>(m));
    const __m256i* c = reinterpret_cast<const __m256i*>(cell);
    win.w0 = Mergerows(win.w0, _mm256_load_si256(c), right, n, mm);
    if (h > 4) win.w1 = Mergerows(win.w1, _mm256_load_si256(c + 1), right, n, mm);
    if (h > 8) win.w2 = Mergerows(win.w2, _mm256_load_si256(c + 2), right, n, mm);
    if (h > 12) win.w3 = Mergerows(win.w3, _mm256_load_si256(c + 3), right, n, mm);
  }
};

// Eight rows a vector.
struct Avx512steps {
  struct Win {
    __m512i w0, w1;
  };
  GP_AVX512 static __m512i Swap(__m512i v) {
    const __m512i order = _mm512_set4_epi32(0x08090A0B, 0x0C0D0E0F, 0x00010203, 0x04050607);
    return _mm512_shuffle_epi8(v, order);
  }
  GP_AVX512 static __m512i Rows(const uint8_t* p, long step, int n) {
    const __m256i lo = Four(p, step, n);
    const __m256i hi = n > 4 ? Four(p + 4 * step, step, n - 4) : _mm256_setzero_si256();
    return Swap(_mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1));
  }
  GP_AVX512 static void Put(uint8_t* p, long step, int n, __m512i v) {
    v = Swap(v);
    Avx2steps::Put(p, step, n, _mm512_castsi512_si256(v), false);
    if (n > 4) Avx2steps::Put(p + 4 * step, step, n - 4, _mm512_extracti64x4_epi64(v, 1), false);
  }
  template <int H>
  GP_AVX512 static void Fetch(Win& win, const uint8_t* at, long stride, int h) {
    if (H) h = H;
    win.w0 = Rows(at, stride, h);
    if (h > 8) win.w1 = Rows(at + 8 * stride, stride, h - 8);
  }
  template <int H>
  GP_AVX512 static void Flush(const Win& win, uint8_t*& at, long stride, int h) {
    if (H) h = H;
    if (at) {
      Put(at, stride, h, win.w0);
      if (h > 8) Put(at + 8 * stride, stride, h - 8, win.w1);
    }
    at = nullptr;
  }
  GP_AVX512 static __m512i Mergerows(__m512i w, __m512i v, bool right, __m128i n, __m512i m) {
    v = right ? _mm512_srl_epi64(v, n) : _mm512_sll_epi64(v, n);
    return _mm512_ternarylogic_epi64(v, w, m, 0xE4);  // m ? v : w
  }
  template <int H>
  GP_AVX512 static void Merge(Win& win, const uint64_t* cell, int h, int shift, uint64_t m) {
    if (H) h = H;
    const bool right = shift >= 0;
    const __m128i n = _mm_cvtsi32_si128(right ? shift : -shift);
    const __m512i mm = _mm512_set1_epi64(static_cast<long long>(m));
    win.w0 = Mergerows(win.w0, _mm512_load_si512(cell), right, n, mm);
    if (h > 8) win.w1 = Mergerows(win.w1, _mm512_load_si512(cell + 8), right, n, mm);
  }
};
#endif

// What a code of a font is to a run: not yet looked at, outside the font (nothing drawn, the
// pen stays), a glyph of no pixels (the pen moves), a plain glyph with its cell, or one that
// Drawglyph draws by itself.
enum : uint8_t { unmade, outside, blank, plain, single };

struct Cellentry {
  const uint64_t* rows = nullptr;  // plain: the cell
  int16_t advance = 0;
  int8_t width = 0;
  uint8_t kind = unmade;
};

struct Celltable {
  const Font* font = nullptr;
  Cellentry code[256];
};

// A font a Glyphcells has no room for: all its glyphs are Drawglyph's. Only read.
constexpr Celltable Singletable() {
  Celltable t;
  for (Cellentry& e : t.code) e.kind = single;
  return t;
}
Celltable singletable = Singletable();

struct alignas(64) Cell {
  uint64_t row[maxrows];
};

constexpr int mostfonts = 64;   // the fonts one Glyphcells keeps cells for
constexpr int chunkcells = 64;  // cells are had 64 at a time (8 KiB)
constexpr int mostchunks = mostfonts * 256 / chunkcells;

}  // namespace

struct Glyphcells {
  Celltable* slot[2 * mostfonts] = {};  // by the font's address, open addressing
  std::unique_ptr<Celltable> tables[mostfonts];
  int fonts = 0;
  bool full = false;  // no more tables: mostfonts of them, or no memory for another
  std::unique_ptr<Cell[]> chunks[mostchunks];
  int chunk = 0, used = chunkcells;  // chunks had, cells used in the last
};

namespace {

// The slot of font in cells: its table's, or the free one where it goes.
[[gnu::always_inline]] inline unsigned Slotof(const Glyphcells& cells, const Font* font) {
  const auto key = reinterpret_cast<uintptr_t>(font);
  unsigned at = static_cast<unsigned>((key >> 4) * 0x9E3779B97F4A7C15u >> 57);
  for (; cells.slot[at] && cells.slot[at]->font != font; at = (at + 1) % (2 * mostfonts)) {
  }
  return at;
}

// The table of font in cells; singletable when there is no room for it, null when it is not
// made yet (Addtable makes it).
[[gnu::always_inline]] inline Celltable* Findtable(const Glyphcells& cells, const Font* font) {
  Celltable* t = cells.slot[Slotof(cells, font)];
  return t ? t : cells.full ? &singletable : nullptr;
}

void Addtable(Glyphcells& cells, const Font* font) {
  std::unique_ptr<Celltable>& t = cells.tables[cells.fonts];
  t.reset(new (std::nothrow) Celltable);
  if (!t) {
    cells.full = true;
    return;
  }
  t->font = font;
  cells.slot[Slotof(cells, font)] = t.get();
  cells.full = ++cells.fonts == mostfonts;
}

Cell* Newcell(Glyphcells& cells) {
  if (cells.used == chunkcells) {
    if (cells.chunk == mostchunks) return nullptr;
    cells.chunks[cells.chunk].reset(new (std::nothrow) Cell[chunkcells]);
    if (!cells.chunks[cells.chunk]) return nullptr;
    ++cells.chunk, cells.used = 0;
  }
  return &cells.chunks[cells.chunk - 1][cells.used++];
}

// The w pixels from bit locn of a strip row of ss bytes on, pixel 0 in bit 63, the rest 0;
// locn + w is at most 8 * ss.
uint64_t Rowbits(const uint8_t* row, unsigned ss, unsigned locn, int w) {
  const unsigned b = locn >> 3, a = locn & 7;
  uint64_t v = 0;
  for (unsigned k = 0; k < 9; ++k) {
    const uint64_t byte = b + k < ss ? row[b + k] : 0;
    v = k < 8 ? v << 8 | byte : (a ? v << a | byte >> (8 - a) : v);
  }
  return v & ~0ull << (64 - w);
}

// Looks code c of the table's font up, and makes its cell when it is a plain glyph: what
// Drawglyph would do with it, as far as the font alone tells. A glyph with no memory for its
// cell is drawn by Drawglyph.
void Makecell(Glyphcells& cells, Celltable& t, unsigned c) {
  Cellentry& e = t.code[c];
  const Font& font = *t.font;
  if (c < font.first || c > font.last) {
    e.kind = outside;
    return;
  }
  const unsigned i = Glyphindex(font, c);
  const int w = static_cast<int8_t>(font.widths[i]);
  const unsigned locn = static_cast<uint16_t>(font.locns[i]), ss = font.rowbytes;
  e.width = static_cast<int8_t>(w);
  e.advance = static_cast<int16_t>((font.fixed ? font.cellwidth : w) + font.bearing);
  e.kind = single;
  if (Markoffset(font, i)) return;
  if (w <= 0) {
    e.kind = blank;
    return;
  }
  // A locn below 0 is far out as an unsigned 16-bit number.
  if (w > widest || font.height > maxrows || ss > 4095 || locn + w > 8 * ss || Isdisplay(font.bits))
    return;
  Cell* cell = Newcell(cells);
  if (!cell) return;
  for (int r = 0; r < maxrows; ++r)
    cell->row[r] = r < font.height ? Rowbits(font.bits + r * ss, ss, locn, w) : 0;
  e.rows = cell->row;
  e.kind = plain;
  return;
}

// The font in hand: its table, and whether its plain glyphs may take the window at all: rows
// a window holds, inside the destination at the pen's baseline, and a strip apart from the
// destination's memory (a strip inside it would be read after glyphs were drawn over it).
struct Face {
  const Font* font = nullptr;
  Celltable* table = nullptr;
  int bearing = 0, height = 0;
  bool fits = false;
  uint8_t* rows = nullptr;  // the destination's first row under the font's glyphs
};

[[gnu::always_inline]] inline void Loadface(Face& f, const Font& font, Celltable* table,
                                            const Bitmap& dst, long ds, int peny) {
  f.font = &font;
  f.table = table;
  f.bearing = font.bearing, f.height = font.height;
  const int gy = static_cast<int16_t>(peny - font.ascent), h = font.height;
  const uint8_t* end = dst.bits + ds * dst.height;
  f.fits = h > 0 && h <= maxrows && gy >= 0 && gy + h <= dst.height &&
           (font.bits + static_cast<long>(font.rowbytes) * h <= dst.bits || font.bits >= end);
  f.rows = f.fits ? dst.bits + gy * ds : nullptr;
}

// Where a run stands: its glyphs, the next one, the glyphs inside their fonts so far, and the
// font in hand.
struct Runstate {
  const Fontglyph* g;
  int n, k = 0;
  int drawn = 0;
  Face face;
  Glyphcells& cells;
};

// Why the window stopped at glyph run.k: the run's end, a glyph that Drawglyph must draw by
// itself, a font whose height is maxrows when H is 0, or is not when H is maxrows (H = maxrows
// takes a window of whole vectors, with no test of the rows), a font with no table yet, a code
// not looked up yet. Nothing is called while the window is held: a call would have the
// window's vectors written to memory and read back around it, on every glyph.
enum Stop { runend, bysingle, byheight, bytable, bycell };

// Draws the glyphs from run.k on through the window, up to a stop; writes the window back.
template <class P, int H>
[[gnu::always_inline]] inline Stop Windowed(Bitmap& dst, Point& pen, Runstate& run) {
  // Only Drawglyph changes curstyle, and it is not called here.
  if (curstyle == 1 || curstyle > 127) return bysingle;
  Face& f = run.face;
  typename P::Win win{};
  uint8_t* at = nullptr;   // the window's first byte in the destination; none held when null
  int height = f.height;   // the rows it holds: the font in hand's
  const long ds = Stride(dst.width);
  // The columns that whole 8-byte stretches of every row hold.
  const int right = std::min<int>(dst.width, 64 * (ds / 8));
  int x = pen.x;
  Stop stop = runend;
  for (; run.k < run.n; ++run.k) {
    const Fontglyph& g = run.g[run.k];
    if (g.font != f.font) {
      Celltable* table = Findtable(run.cells, g.font);
      if (!table) {
        stop = bytable;
        break;
      }
      const uint8_t* rows = f.rows;
      Loadface(f, *g.font, table, dst, ds, pen.y);
      if ((f.height == maxrows) != (H == maxrows)) {
        stop = byheight;
        break;
      }
      // Other rows under the next glyphs: those of the window go back first.
      if (f.rows != rows || f.height != height) P::template Flush<H>(win, at, ds, height), height = f.height;
    }
    const Cellentry& e = f.table->code[g.code & 0xFFu];
    if (e.kind == outside) continue;
    if (e.kind == unmade || e.kind == single) {
      stop = e.kind == unmade ? bycell : bysingle;
      break;
    }
    if (e.kind == plain) {
      const int w = e.width, gx = static_cast<int16_t>(x - f.bearing);
      if (!f.fits || gx < 0 || gx + w > right) {
        stop = bysingle;
        break;
      }
      uint8_t* to = f.rows + 8 * (gx >> 6);
      if (to != at) P::template Flush<H>(win, at, ds, height), P::template Fetch<H>(win, to, ds, height), at = to;
      const int o = gx & 63;
      const uint64_t mask = ~0ull << (64 - w);
      P::template Merge<H>(win, e.rows, height, o, mask >> o);
      if (o + w > 64) {
        P::template Flush<H>(win, at, ds, height), P::template Fetch<H>(win, to + 8, ds, height), at = to + 8;
        P::template Merge<H>(win, e.rows, height, o - 64, mask << (64 - o));
      }
    }
    ++run.drawn;
    x = static_cast<int16_t>(x + e.advance);
  }
  P::template Flush<H>(win, at, ds, height);
  pen.x = static_cast<int16_t>(x);
  return stop;
}

// Each glyph through Drawglyph; the number inside its font.
int Inturn(Bitmap& dst, Point& pen, const Fontglyph* g, int n) {
  int drawn = 0;
  for (int k = 0; k < n; ++k) {
    const unsigned c = g[k].code & 0xFF;
    if (c >= g[k].font->first && c <= g[k].font->last) ++drawn;
    Drawglyph(dst, *g[k].font, pen, g[k].code);
  }
  return drawn;
}

template <class P>
[[gnu::always_inline]] inline int Run(Bitmap& dst, Point& pen, const Fontglyph* g, int n,
                                      Glyphcells& cells) {
  Runstate run{g, n, 0, 0, Face{}, cells};
  while (run.k < n) {
    const bool whole = g[run.k].font->height == maxrows;
    switch (whole ? Windowed<P, maxrows>(dst, pen, run) : Windowed<P, 0>(dst, pen, run)) {
      case runend:
      case byheight: break;
      case bytable: Addtable(cells, g[run.k].font); break;
      case bycell: Makecell(cells, *run.face.table, g[run.k].code & 0xFFu); break;
      case bysingle:
        // The window is written back: this glyph is drawn over what the ones before it left.
        run.drawn += Inturn(dst, pen, g + run.k++, 1);
        break;
    }
  }
  return run.drawn;
}

int Runportable(Bitmap& dst, Point& pen, const Fontglyph* g, int n, Glyphcells& cells) {
  return Run<Plainsteps>(dst, pen, g, n, cells);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] int Runavx2(Bitmap& dst, Point& pen, const Fontglyph* g, int n,
                                    Glyphcells& cells) {
  return Run<Avx2steps>(dst, pen, g, n, cells);
}
[[gnu::target("avx512bw")]] int Runavx512(Bitmap& dst, Point& pen, const Fontglyph* g, int n,
                                          Glyphcells& cells) {
  return Run<Avx512steps>(dst, pen, g, n, cells);
}
#else
#define Runavx2 Runportable
#define Runavx512 Runportable
#endif

}  // namespace

Glyphcells* Newglyphcells() { return new (std::nothrow) Glyphcells; }

void Freeglyphcells(Glyphcells* cells) { delete cells; }

int16_t Drawglyphs(Bitmap& dst, Point& pen, const Fontglyph* glyphs, int n, Glyphcells* cells) {
  if (n <= 0) return -1;
  int drawn;
  if (!cells || Isdisplay(dst.bits) || dst.width <= 0 || dst.height <= 0) {
    drawn = Inturn(dst, pen, glyphs, n);
  } else {
    switch (Vectorlevel()) {
      case levelavx512: drawn = Runavx512(dst, pen, glyphs, n, *cells); break;
      case levelavx2: drawn = Runavx2(dst, pen, glyphs, n, *cells); break;
      default: drawn = Runportable(dst, pen, glyphs, n, *cells); break;
    }
  }
  return static_cast<int16_t>(drawn ? drawn : -1);
}
