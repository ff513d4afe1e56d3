#include "base/cpu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

#if defined(__x86_64__)
bool Has(const char* feature) {
  __builtin_cpu_init();
  // __builtin_cpu_supports takes only a string literal, so the names are spelled out here.
  if (!std::strcmp(feature, "avx2")) return __builtin_cpu_supports("avx2");
  if (!std::strcmp(feature, "avx512f")) return __builtin_cpu_supports("avx512f");
  if (!std::strcmp(feature, "avx512bw")) return __builtin_cpu_supports("avx512bw");
  if (!std::strcmp(feature, "avx512vbmi")) return __builtin_cpu_supports("avx512vbmi");
  if (!std::strcmp(feature, "gfni")) return __builtin_cpu_supports("gfni");
  return false;
}
#else
bool Has(const char*) { return false; }
#endif

constexpr const char* features[] = {"avx2", "avx512f", "avx512bw", "avx512vbmi", "gfni"};

// The highest level GLYPHPRINT_PORTABLE lets the paths use.
int Cap() {
  const char* v = std::getenv("GLYPHPRINT_PORTABLE");
  if (!v || !*v) return levelavx512;
  if (!std::strcmp(v, "avx512")) return levelavx512;
  if (!std::strcmp(v, "avx2")) return levelavx2;
  return levelportable;
}

}  // namespace

int Machinelevel() {
  static const int level = Has("avx512f") && Has("avx512bw") ? levelavx512
                           : Has("avx2")                     ? levelavx2
                                                             : levelportable;
  return level;
}

int Vectorlevel() {
  static const int level = std::min(Machinelevel(), Cap());
  return level;
}

const char* Levelname(int level) {
  return level >= levelavx512 ? "avx512" : level == levelavx2 ? "avx2" : "portable";
}

const char* Machinefeatures() {
  static const std::string list = [] {
    std::string s;
    for (const char* f : features)
      if (Has(f)) s += (s.empty() ? "" : " ") + std::string(f);
    return s.empty() ? std::string("none") : s;
  }();
  return list.c_str();
}

bool Hasgfni() {
  static const bool yes = Hasavx512() && Has("avx512vbmi") && Has("gfni");
  return yes;
}
