// The raster operations' and pattern modes' names do what their formulas say: each named
// code run through Ropbits on one byte where the source and destination pixels take all four
// combinations, against the formula written out here.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "graphics/graphics.h"

namespace {

constexpr uint8_t s = 0xCC, d = 0xAA;  // columns 0-7: s 1100 1100, d 1010 1010

// One row of 8 pixels: dst starts as d, src holds s; the row's pattern byte is p.
uint8_t Onebyte(uint16_t op, uint16_t pattern, uint16_t mode) {
  uint8_t srcbits[2] = {s, 0}, dstbits[2] = {d, 0};
  Bitmap src{8, 1, srcbits}, dst{8, 1, dstbits};
  const Rect r{0, 0, 8, 1};
  EXPECT_EQ(Ropbits(&src, {0, 0}, dst, r, r, op, pattern, mode), 1);
  return dstbits[0];
}

struct Named {
  const char* name;
  uint16_t code;
  std::function<uint8_t(uint8_t, uint8_t)> result;
};

TEST(Ropnames, OperationsDoWhatTheySay) {
  const Named ops[] = {
      {"ropzero", ropzero, [](uint8_t, uint8_t) { return 0; }},
      {"ropand", ropand, [](uint8_t a, uint8_t b) { return a & b; }},
      {"ropsandnotd", ropsandnotd, [](uint8_t a, uint8_t b) { return a & ~b; }},
      {"ropcopy", ropcopy, [](uint8_t a, uint8_t) { return a; }},
      {"ropnotsandd", ropnotsandd, [](uint8_t a, uint8_t b) { return ~a & b; }},
      {"ropkeep", ropkeep, [](uint8_t, uint8_t b) { return b; }},
      {"ropxor", ropxor, [](uint8_t a, uint8_t b) { return a ^ b; }},
      {"ropor", ropor, [](uint8_t a, uint8_t b) { return a | b; }},
      {"ropnor", ropnor, [](uint8_t a, uint8_t b) { return ~(a | b); }},
      {"ropxnor", ropxnor, [](uint8_t a, uint8_t b) { return ~(a ^ b); }},
      {"ropinvert", ropinvert, [](uint8_t, uint8_t b) { return ~b; }},
      {"ropsornotd", ropsornotd, [](uint8_t a, uint8_t b) { return a | ~b; }},
      {"ropnotcopy", ropnotcopy, [](uint8_t a, uint8_t) { return ~a; }},
      {"ropnotsord", ropnotsord, [](uint8_t a, uint8_t b) { return ~a | b; }},
      {"ropnand", ropnand, [](uint8_t a, uint8_t b) { return ~(a & b); }},
      {"ropone", ropone, [](uint8_t, uint8_t) { return 0xFF; }},
  };
  for (const Named& op : ops)
    EXPECT_EQ(Onebyte(op.code, 0, patnone), static_cast<uint8_t>(op.result(s, d))) << op.name;
}

TEST(Ropnames, PatternModesDoWhatTheySay) {
  // Row 0 takes the pattern word's bits 12 to 15: nibble 0110 gives the byte 0x66.
  constexpr uint16_t pattern = 0x6000;
  constexpr uint8_t p = 0x66;
  const Named modes[] = {
      {"patnone", patnone, [](uint8_t r, uint8_t) { return r; }},
      {"patreplace", patreplace, [](uint8_t, uint8_t q) { return q; }},
      {"patand", patand, [](uint8_t r, uint8_t q) { return r & q; }},
      {"pator", pator, [](uint8_t r, uint8_t q) { return r | q; }},
      {"patxor", patxor, [](uint8_t r, uint8_t q) { return r ^ q; }},
  };
  for (const Named& m : modes) {
    EXPECT_EQ(Onebyte(ropcopy, pattern, m.code), static_cast<uint8_t>(m.result(s, p))) << m.name;
    EXPECT_EQ(Onebyte(ropcopy, pattern, m.code + patinverted),
              static_cast<uint8_t>(m.result(s, static_cast<uint8_t>(~p))))
        << m.name << " + patinverted";
  }
}

}  // namespace
