#pragma once
// The processor's vector instructions that the bitmap copies and the dot back-end choose at run
// time. Each answer is found once. GLYPHPRINT_PORTABLE set in the environment (to anything but
// an empty value) answers no to all, so that the portable code can be run and tested on any
// machine.

// AVX-512 byte and word instructions (masked byte loads and stores).
bool Hasavx512();
// AVX-512 byte permutes (VBMI) and the Galois-field affine transform (GFNI) on 512-bit vectors.
bool Hasgfni();
