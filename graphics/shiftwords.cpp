#include "graphics/blit.h"

namespace blit {

// Built also for the wider vector unit that most x86-64 processors have, chosen at load time.
#if defined(__x86_64__)
[[gnu::target_clones("avx2", "default")]]
#endif
void Shiftwords(const uint8_t* s, uint8_t* d, int n, int t, uint64_t keep) {
  for (int k = 0; k < n; ++k, s += 8, d += 8) Word(s, d, t, keep, Copyop{});
}

}  // namespace blit
