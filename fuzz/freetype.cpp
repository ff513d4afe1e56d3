// Arbitrary bytes as a font file through FreeType and the whole glyph conversion, for the
// characters a default set wants of ASCII, pinyin and CJK: every glyph that comes out fits the
// line window and its bits fill exactly its rows. Bytes that begin as gzip does are inflated
// first, as a font file's are, under a cap of 8 MiB: what comes out is never larger.
#include <string>
#include <string_view>
#include <unordered_set>

#include "fontsrc/sourcefont.h"
#include "fuzz/input.h"

namespace {

std::unordered_set<char32_t> Wanted() {
  std::unordered_set<char32_t> w;
  for (char32_t c = 0x20; c < 0x250; ++c) w.insert(c);
  for (char32_t c = 0x3000; c < 0x3040; ++c) w.insert(c);
  for (char32_t c = 0x4E00; c < 0x4F00; ++c) w.insert(c);
  for (char32_t c = 0xFF00; c < 0xFF66; ++c) w.insert(c);
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unordered_set<char32_t> wanted = Wanted();
  Sourcefont font;
  font.path = "fuzz.font";
  std::string error;
  Sourceoptions options;
  options.wanted = &wanted;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  constexpr long cap = 8 << 20;
  if (bytes.starts_with("\x1F\x8B")) {
    const bool inflated = Inflate(bytes, cap, font.path, error);
    Require(inflated ? bytes.size() <= static_cast<size_t>(cap) : !error.empty());
    if (!inflated) return 0;
  }
  const bool ok = Readfreetype(bytes, options, font, error);
  Require(ok || !error.empty());
  for (const auto& [c, g] : font.glyphs) {
    Require(wanted.count(c));
    Require(g.width >= 0 && g.width <= maxglyphwidth);
    Require(g.above >= 0 && g.above <= Roomabove(line75) && g.below >= 0 &&
            g.below <= Roombelow(line75));
    Require(g.bits.size() == static_cast<size_t>((g.width + 7) / 8) * (g.above + g.below));
  }
  return 0;
}
