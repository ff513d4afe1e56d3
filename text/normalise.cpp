#include "text/normalise.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "text/utf8.h"

namespace {

// Composes chars[from, to), which holds no byte that is not UTF-8, into room.out, through
// utf8proc's NFC into room's buffers (as utf8proc_map does, without its allocations).
void Compose(const std::vector<Textchar>& chars, std::size_t from, std::size_t to,
             Normalspace& room) {
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
  room.text.clear();
  for (std::size_t i = from; i < to; ++i) Appendutf8(room.text, chars[i].c);
  const auto decompose = [&] {
    return utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(room.text.data()),
                              static_cast<utf8proc_ssize_t>(room.text.size()), room.points.data(),
                              static_cast<utf8proc_ssize_t>(room.points.size()), options);
  };
  utf8proc_ssize_t n = decompose();
  if (n > static_cast<utf8proc_ssize_t>(room.points.size())) {
    room.points.resize(n);
    n = decompose();
  }
  if (n >= 0) n = utf8proc_normalize_utf32(room.points.data(), n, options);
  if (n < 0) {  // the run stays as it was
    room.out.insert(room.out.end(), chars.begin() + from, chars.begin() + to);
    return;
  }
  // Composing only shortens a run, so the k-th character out keeps the column of the k-th in
  // at most; a composed character is at the column of its first part.
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
    room.out.push_back({static_cast<char32_t>(room.points[k]), chars[std::min(from + k, to - 1)].column});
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
  Normalspace room;
  Normalise(chars, room);
}

void Normalise(std::vector<Textchar>& chars, Normalspace& room) {
  const std::size_t n = chars.size();
  const auto settled = [&](std::size_t k) { return chars[k].c >= notutf8 || Stable(chars[k].c); };
  std::size_t j = 0;
  while (j < n && settled(j)) ++j;
  if (j == n) return;
  std::vector<Textchar>& out = room.out;
  out.clear();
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
    Compose(chars, start, end, room);
    i = j = end;
  }
  chars.swap(out);
}

bool Combiningmark(char32_t c) {
  if (c > 0x10FFFF) return false;
  const utf8proc_category_t k = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return k == UTF8PROC_CATEGORY_MN || k == UTF8PROC_CATEGORY_ME;
}

bool Unicodeletter(char32_t c) {
  if (c > 0x10FFFF) return false;
  const utf8proc_category_t k = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return k >= UTF8PROC_CATEGORY_LU && k <= UTF8PROC_CATEGORY_LO;
}

bool Defaultignorable(char32_t c) {
  return c <= 0x10FFFF && utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->ignorable;
}
