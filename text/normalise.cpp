#include "text/normalise.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "text/utf8.h"

namespace {

// Composes chars[from, to), which holds no byte that is not UTF-8, into out.
void Compose(const std::vector<Textchar>& chars, std::size_t from, std::size_t to,
             std::vector<Textchar>& out) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) Appendutf8(text, chars[i].c);
  utf8proc_uint8_t* nfc = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &nfc,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n < 0) {  // out of memory: the run stays as it was
    out.insert(out.end(), chars.begin() + from, chars.begin() + to);
    return;
  }
  const std::string_view composed(reinterpret_cast<const char*>(nfc), n);
  // Composing only shortens a run, so the k-th character out keeps the column of the k-th in
  // at most; a composed character is at the column of its first part.
  std::size_t pos = 0, k = from;
  while (pos < composed.size()) {
    out.push_back({Decodeutf8(composed, pos), chars[k].column});
    if (k + 1 < to) ++k;
  }
  std::free(nfc);
}

}  // namespace

namespace {

struct Range {
  char32_t from, to;
};
constexpr Range stableranges[] = {
#include "stable.inc"
};
static_assert(stableranges[0].from == 0 && stableranges[0].to >= stablebelow - 1);

// The ranges' bits below U+10000, set a word at a time while compiling.
constexpr std::array<uint64_t, 1024> Bits() {
  std::array<uint64_t, 1024> bits{};
  for (const Range r : stableranges) {
    for (uint32_t word = r.from >> 6; word <= r.to >> 6 && word < bits.size(); ++word) {
      const uint32_t first = std::max<uint32_t>(r.from, word << 6) % 64;
      const uint32_t last = std::min<uint32_t>(r.to, word << 6 | 63) % 64;
      const uint64_t upto = last == 63 ? ~uint64_t{0} : (uint64_t{1} << (last + 1)) - 1;
      bits[word] |= upto & ~((uint64_t{1} << first) - 1);
    }
  }
  return bits;
}

}  // namespace

constinit const std::array<uint64_t, 1024> stablebmp = Bits();

bool Stablebeyond(char32_t c) {
  const Range* r = std::upper_bound(std::begin(stableranges), std::end(stableranges), c,
                                    [](char32_t c, const Range& r) { return c < r.from; });
  return r != std::begin(stableranges) && c <= r[-1].to;
}

void Normalise(std::vector<Textchar>& chars) {
  const std::size_t n = chars.size();
  const auto settled = [&](std::size_t k) { return chars[k].c >= notutf8 || Stable(chars[k].c); };
  std::size_t j = 0;
  while (j < n && settled(j)) ++j;
  if (j == n) return;
  std::vector<Textchar> out;
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    // Stable characters go as they are, but for the one before a character that is not: it
    // may compose with what follows it.
    while (j < n && settled(j)) ++j;
    if (j == n) {
      out.insert(out.end(), chars.begin() + i, chars.end());
      break;
    }
    const std::size_t start = j > i && chars[j - 1].c < notutf8 ? j - 1 : j;
    out.insert(out.end(), chars.begin() + i, chars.begin() + start);
    std::size_t end = j + 1;
    while (end < n && !settled(end)) ++end;
    Compose(chars, start, end, out);
    i = j = end;
  }
  chars.swap(out);
}
