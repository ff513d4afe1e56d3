// Copybits and Ropbits against the per-pixel model of tests/graphics/model.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "display/ega.h"
#include "graphics/graphics.h"
#include "tests/graphics/model.h"
#include "tests/graphics/picture.h"

namespace {

struct Case {
  int sw, sh, dw, dh;
  Point sp;
  Rect dr, clip;
  bool same;  // source is the destination record
};

std::string Describe(const Case& c, unsigned op, uint16_t pat, unsigned mode) {
  char b[256];
  std::snprintf(b, sizeof b,
                "src %dx%d dst %dx%d srcpt (%d,%d) drect {%d,%d,%d,%d} clip {%d,%d,%d,%d} same %d "
                "op %u pattern %04x mode %u",
                c.sw, c.sh, c.dw, c.dh, c.sp.x, c.sp.y, c.dr.x, c.dr.y, c.dr.w, c.dr.h, c.clip.x,
                c.clip.y, c.clip.w, c.clip.h, c.same, op, pat, mode);
  return b;
}

Case Randomcase(std::mt19937& rng) {
  auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Case c;
  c.same = r(0, 3) == 0;
  // Wide rows take the word-at-a-time path; the widest ones have middles of more than one
  // 64-byte vector part and a last part that ends with the row.
  const int widest = std::array{70, 260, 1100}[r(0, 2)];
  c.dw = r(1, widest), c.dh = r(1, 12);
  c.sw = c.same ? c.dw : r(1, widest);
  c.sh = c.same ? c.dh : r(1, 12);
  c.dr = {static_cast<int16_t>(r(-10, c.dw)), static_cast<int16_t>(r(-4, c.dh)),
          static_cast<int16_t>(r(-2, widest + 2)), static_cast<int16_t>(r(-1, 14))};
  c.sp = {static_cast<int16_t>(r(-10, c.sw + 2)), static_cast<int16_t>(r(-4, c.sh + 1))};
  if (r(0, 2) == 0)
    c.clip = {static_cast<int16_t>(r(-5, c.dw)), static_cast<int16_t>(r(-3, c.dh)),
              static_cast<int16_t>(r(0, widest + 10)), static_cast<int16_t>(r(0, 16))};
  else
    c.clip = c.dr;  // the glyph drawer's and back-ends' way: the rectangle is its own clip
  if (r(0, 4) == 0) c.clip = {-20, -20, 200, 100};  // reaches outside the destination
  return c;
}

void Check(const Case& c, unsigned op, uint16_t pattern, unsigned mode, bool viarop,
           std::mt19937& rng, uint32_t seed) {
  Picture dst(c.dw, c.dh);
  dst.randomize(rng);
  Picture src(c.sw, c.sh);
  src.randomize(rng);
  const Picture* model_src = c.same ? nullptr : &src;
  Picture want(dst);
  const int wantrows = Model(model_src, c.sp, dst, c.dr, c.clip, op, pattern, mode, want);
  const Bitmap* s = c.same ? (rng() & 1 ? nullptr : &dst.bm) : &src.bm;
  const int got = viarop ? Ropbits(s, c.sp, dst.bm, c.dr, c.clip, static_cast<uint16_t>(op), pattern,
                                   static_cast<uint16_t>(mode))
                         : Copybits(s, c.sp, dst.bm, c.dr, c.clip);
  ASSERT_EQ(got, wantrows) << "seed " << seed << ": " << Describe(c, op, pattern, mode);
  ASSERT_TRUE(dst == want) << "seed " << seed << ": " << Describe(c, op, pattern, mode)
                           << "\nsource:\n" << Dump(c.same ? want : src) << "expected:\n"
                           << Dump(want) << "actual:\n" << Dump(dst);
}

TEST(Copybits, MatchesPixelModelOnRandomCases) {
  const uint32_t seed = Testseed();
  std::mt19937 rng(seed);
  for (int n = 0; n < 20000; ++n) {
    Check(Randomcase(rng), 3, 0, 0, false, rng, seed);
    if (HasFatalFailure()) return;
  }
}

TEST(Ropbits, MatchesPixelModelForEveryOperationAndMode) {
  const uint32_t seed = Testseed() + 1;
  std::mt19937 rng(seed);
  const unsigned modes[] = {0, 1, 2, 3, 4, 5, 127, 128, 129, 130, 131, 132, 200, 0x0102};
  for (unsigned op = 0; op < 18; ++op)
    for (unsigned mode : modes)
      for (int n = 0; n < 150; ++n) {
        const unsigned o = op == 17 ? 0x1F3 : op;  // only the low 8 bits count
        Check(Randomcase(rng), o, static_cast<uint16_t>(rng()), mode, true, rng, seed);
        if (HasFatalFailure()) return;
      }
}

// Every one of the 8 x 8 source/destination bit offsets, both overlap directions within one
// bitmap and all four memory orders of work.
TEST(Copybits, EveryBitOffsetAndOverlapDirection) {
  const uint32_t seed = Testseed() + 2;
  std::mt19937 rng(seed);
  for (int so = 0; so < 8; ++so)
    for (int dof = 0; dof < 8; ++dof)
      for (int kx : {-8, 0, 8})
      for (int dy = -2; dy <= 2; ++dy)
        for (int w : {1, 5, 8, 9, 23, 40, 130}) {
          Case c{};
          c.same = true;
          c.sw = c.dw = 168, c.sh = c.dh = 8;
          c.sp = {static_cast<int16_t>(so + 16), 3};
          c.dr = {static_cast<int16_t>(dof + 16 + kx), static_cast<int16_t>(3 + dy),
                  static_cast<int16_t>(w), 3};
          c.clip = {0, 0, 168, 8};
          Check(c, 3, 0, 0, false, rng, seed);
          Check(c, 6, 0, 0, true, rng, seed);
          if (HasFatalFailure()) return;
        }
}

// Long rows go a whole transfer at once, in 32-byte (AVX2) or 64-byte (AVX-512) parts aligned
// in memory: spans about one and two parts long of either size, from every byte of a 64-byte
// stretch (so that the first
// aligned part starts at each place), aligned and at two bit offsets each way, within one
// bitmap a row up, the same rows and a row down (the patterns then run bottom up), copied and
// combined.
TEST(Copybits, RowsOfWholeVectorParts) {
  const uint32_t seed = Testseed() + 3;
  std::mt19937 rng(seed);
  for (int w : {249, 257, 264, 505, 512, 513, 1015, 1024, 1030})
    for (int a = 0; a < 64; ++a)
      for (int b : {0, 5})
        for (int shift : {-3, 0, 8, 11})
          for (int dy = -1; dy <= 1; ++dy) {
            Case c{};
            c.same = true;
            c.sw = c.dw = 1600, c.sh = c.dh = 5;
            c.dr = {static_cast<int16_t>(8 * a + b + 16), static_cast<int16_t>(1 + dy),
                    static_cast<int16_t>(w), 3};
            c.sp = {static_cast<int16_t>(c.dr.x + shift), 1};
            c.clip = {0, 0, 1600, 5};
            Check(c, 3, 0, 0, false, rng, seed);
            Check(c, 6, static_cast<uint16_t>(rng()), 4, true, rng, seed);
            if (HasFatalFailure()) return;
          }
}

TEST(Copybits, ClipsAsTheWorkedExamplesSay) {
  Picture src(64, 16), dst(64, 16);
  for (int x = 0; x < 64; ++x) src.set(x, 0, x % 3 == 0);
  // drect {10, 5, 20, 8} with clip {12, 0, 100, 100}: dx 12, sx = srcpt.x + 2, w 18.
  EXPECT_EQ(Copybits(&src.bm, {0, 0}, dst.bm, {10, 5, 20, 8}, {12, 0, 100, 100}), 8);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(dst.get(x, 5), x >= 12 && x < 30 ? src.get(x - 10, 0) : 0) << x;

  struct {
    Point sp;
    int result;
  } cases[] = {
      {{-3, 0}, 8},   // starts 3 columns right, 3 narrower
      {{0, -2}, 6},   // starts 2 rows below, 2 shorter
      {{64, 0}, -1},  // srcpt.x at the source's width
      {{0, 16}, -1},
  };
  for (auto& c : cases)
    EXPECT_EQ(Copybits(&src.bm, c.sp, dst.bm, {0, 0, 20, 8}, {0, 0, 64, 16}), c.result);
  EXPECT_EQ(Copybits(&src.bm, {0, 0}, dst.bm, {0, 0, 20, 8}, {30, 0, 5, 5}), -1);

  Picture tall(8, 40);
  EXPECT_EQ(Copybits(&tall.bm, {0, 30}, dst.bm, {0, 0, 8, 24}, {0, 0, 64, 16}), 10);
}

// Which destination bits a copy of a w-wide blank glyph to dx writes, row 0.
TEST(Copybits, EdgeBytesAreMaskedStores) {
  struct {
    int dx, w;
    std::vector<uint8_t> row;  // destination row after copying blank over all-ink
  } cases[] = {
      {0, 6, {0x03, 0xFF}},
      {5, 6, {0xF8, 0x1F}},
      {3, 5, {0xE0, 0xFF}},
      {3, 6, {0xE0, 0x7F}},
      {8, 16, {0xFF, 0x00, 0x00, 0xFF}},
      {0, 8, {0x00, 0xFF}},
  };
  for (auto& c : cases) {
    Picture src(32, 2), dst(32, 2);
    std::memset(dst.mem.get(), 0xFF, dst.bytes());
    Copybits(&src.bm, {0, 0}, dst.bm, {static_cast<int16_t>(c.dx), 0, static_cast<int16_t>(c.w), 1},
             {static_cast<int16_t>(c.dx), 0, static_cast<int16_t>(c.w), 1});
    for (std::size_t i = 0; i < c.row.size(); ++i)
      EXPECT_EQ(dst.bm.bits[i], c.row[i]) << "dx " << c.dx << " w " << c.w << " byte " << i;
    EXPECT_EQ(dst.bm.bits[4], 0xFF) << "row 1 untouched";
  }
}

TEST(Ropbits, PatternRowsRunDownToTheRight) {
  Picture dst(16, 5);
  Ropbits(&dst.bm, {0, 0}, dst.bm, {0, 0, 16, 5}, {0, 0, 16, 5}, 5, 0x8421, 1);
  const uint8_t rows[] = {0x88, 0x44, 0x22, 0x11, 0x88};
  for (int y = 0; y < 5; ++y) EXPECT_EQ(dst.bm.bits[y * 2], rows[y]) << y;

  // Mode 129 with pattern 0xFFFF clears, like mode 1 with pattern 0.
  Picture ink(16, 2);
  std::memset(ink.mem.get(), 0xFF, ink.bytes());
  Ropbits(nullptr, {0, 0}, ink.bm, {0, 0, 16, 2}, {0, 0, 16, 2}, 5, 0xFFFF, 129);
  for (std::size_t i = 0; i < ink.bytes(); ++i) EXPECT_EQ(ink.bm.bits[i], 0);

  // Mode 2, nibbles 0101, op 3: only odd columns of the source come through.
  Picture src(8, 1), out(8, 1);
  src.bm.bits[0] = 0xFF;
  Ropbits(&src.bm, {0, 0}, out.bm, {0, 0, 8, 1}, {0, 0, 8, 1}, 3, 0x5555, 2);
  EXPECT_EQ(out.bm.bits[0], 0x55);
}

// The same transfer onto emulated display memory gives the same picture in the written plane.
TEST(Copybits, DrawsOnDisplayMemoryThroughThePlanes) {
  const uint32_t seed = Testseed() + 3;
  std::mt19937 rng(seed);
  Resetega();
  Selectwriteplanes(1);
  Selectreadplane(0);
  for (int n = 0; n < 500; ++n) {
    Case c = Randomcase(rng);
    c.same = false;
    Picture plain(c.dw, c.dh), src(c.sw, c.sh);
    plain.randomize(rng);
    src.randomize(rng);
    Bitmap screenlike{plain.bm.width, plain.bm.height, egawindow};
    std::memcpy(ega.plane[0], plain.mem.get(), plain.bytes());
    std::memset(ega.plane[2], 0xA5, plain.bytes());
    const unsigned op = rng() % 16;
    const uint16_t pat = static_cast<uint16_t>(rng());
    const int a = Ropbits(&src.bm, c.sp, plain.bm, c.dr, c.clip, op, pat, 3);
    const int b = Ropbits(&src.bm, c.sp, screenlike, c.dr, c.clip, op, pat, 3);
    ASSERT_EQ(a, b) << "seed " << seed << ": " << Describe(c, op, pat, 3);
    ASSERT_EQ(std::memcmp(ega.plane[0], plain.mem.get(), plain.bytes()), 0)
        << "seed " << seed << ": " << Describe(c, op, pat, 3);
    for (std::size_t i = 0; i < plain.bytes(); ++i) ASSERT_EQ(ega.plane[2][i], 0xA5) << "plane 2 written";
  }
}

}  // namespace
