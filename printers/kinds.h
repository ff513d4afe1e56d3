#pragma once
// The printer kinds.
#include <cstdint>

// The print utility's printer kind: 0 laser raster, 1 dot columns.
using PrinterKind = int16_t;
