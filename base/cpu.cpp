#include "base/cpu.h"

#include <cstdlib>

namespace {

bool Portable() {
  const char* v = std::getenv("GLYPHPRINT_PORTABLE");
  return v && *v;
}

#if defined(__x86_64__)
bool Supports(bool avx512bw, bool vbmi_gfni) {
  if (Portable()) return false;
  __builtin_cpu_init();
  if (avx512bw && !__builtin_cpu_supports("avx512bw")) return false;
  return !vbmi_gfni || (__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni"));
}
#else
bool Supports(bool, bool) { return false; }
#endif

}  // namespace

bool Hasavx512() {
  static const bool yes = Supports(true, false);
  return yes;
}

bool Hasgfni() {
  static const bool yes = Supports(true, true);
  return yes;
}
