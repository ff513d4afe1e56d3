// The .hex reader on arbitrary bytes: every glyph it gives is a cell of 8 or 16 columns and
// 16 rows whose bits fill exactly its rows.
#include <string_view>

#include "fontsrc/sourcefont.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sourcefont font;
  font.path = "fuzz.hex";
  std::string error;
  const bool ok =
      Readhex(std::string_view(reinterpret_cast<const char*>(data), size), {}, font, error);
  Require(ok || !error.empty());
  for (const auto& [c, g] : font.glyphs) {
    Require(c <= 0x10FFFF);
    Require(g.width == 8 || g.width == 16);
    Require(g.above == 14 && g.below == 2);
    Require(g.bits.size() == static_cast<size_t>((g.width + 7) / 8) * 16);
  }
  return 0;
}
