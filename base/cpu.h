#pragma once
// The processor's vector instructions that the bitmap copies, the glyph drawer and the dot
// back-end choose at run time, in levels that each take in the ones before:
//   levelportable  no vector instructions of our own: plain C++ (which the compiler may
//                  still vectorise for the machine's base instruction set);
//   levelavx2      AVX2 (256-bit vectors);
//   levelavx512    AVX-512 F and BW (512-bit vectors, masked byte loads and stores).
// The level is found once, the first time it is asked for: the best the machine has, capped by
// GLYPHPRINT_PORTABLE in the environment. That names the highest level to use, "avx2" or
// "avx512"; any other value but an empty one means levelportable (which is what every value
// meant before the levels were named), so that each path can be run and tested on a machine
// that has more. The output is the same on every level.

constexpr int levelportable = 0;
constexpr int levelavx2 = 1;
constexpr int levelavx512 = 2;

// The level in use.
int Vectorlevel();
// The best level this machine has, whatever GLYPHPRINT_PORTABLE says.
int Machinelevel();
// "portable", "avx2" or "avx512".
const char* Levelname(int level);
// The vector features of this machine that the paths look for, by their usual names, such as
// "avx2 avx512f avx512bw avx512vbmi gfni" ("none" without any): for benchmarks and test logs.
const char* Machinefeatures();

inline bool Hasavx2() { return Vectorlevel() >= levelavx2; }
inline bool Hasavx512() { return Vectorlevel() >= levelavx512; }
// AVX-512 byte permutes (VBMI) and the Galois-field affine transform (GFNI) on 512-bit vectors,
// at levelavx512.
bool Hasgfni();
