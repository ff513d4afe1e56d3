#include "text/normalise.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "text/utf8.h"

namespace {

std::vector<Textchar> Chars(std::u32string_view text) {
  std::vector<Textchar> chars;
  for (char32_t c : text) chars.push_back({c, static_cast<int32_t>(chars.size() + 1)});
  return chars;
}

TEST(Normalise, ComposesAsNfcDoes) {
  const char32_t bad = notutf8 + 0xC3;
  const struct {
    std::u32string in, out;
    std::vector<int32_t> columns;
  } cases[] = {
      {U"ma\u030Cma", U"m\u01CEma", {1, 2, 4, 5}},  // ǎ from a + caron
      {U"e\u0301x", U"\u00E9x", {1, 3}},
      {U"\u212B", U"\u00C5", {1}},                    // a singleton: the ångström sign
      {U"A\u030A\u0301", U"\u01FA", {1}},             // two marks into one letter
      {U"q\u0307\u0323", U"q\u0323\u0307", {1, 2, 3}},  // marks put in canonical order
      {U"\u030Cx", U"\u030Cx", {1, 2}},               // a mark with nothing before it
      {U"\u1100\u1161\u11A8", U"\uAC01", {1}},        // Hangul jamo into a syllable
      {U"\uF900", U"\u8C48", {1}},                    // a compatibility ideograph
      {U"\u6F22\u5B57 \u00FC", U"\u6F22\u5B57 \u00FC", {1, 2, 3, 4}},  // already NFC
      {U"u\u0308\u0304", U"\u01D6", {1}},             // ǖ
      {U"a", U"a", {1}},
      {U"", U"", {}},
  };
  for (const auto& c : cases) {
    std::vector<Textchar> chars = Chars(c.in);
    Normalise(chars);
    std::u32string got;
    std::vector<int32_t> columns;
    for (const Textchar& t : chars) got += t.c, columns.push_back(t.column);
    EXPECT_EQ(got, c.out) << c.in.size();
    EXPECT_EQ(columns, c.columns);
  }
  // Nothing composes across a byte that is not UTF-8.
  std::vector<Textchar> chars = Chars(std::u32string{U'a', bad, U'\u030C'});
  Normalise(chars);
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[1].c, bad);
  EXPECT_EQ(chars[2].c, U'\u030C');
}

// What Stable claims, the Unicode tables confirm: its own NFC, combining class 0, and never
// a later part of any character's canonical decomposition (so it composes with nothing before
// it).
TEST(Normalise, StableCharactersAreStableInTheTables) {
  std::vector<bool> later(0x110000);
  for (char32_t d = 0; d < 0x110000; ++d) {
    utf8proc_int32_t parts[32];
    int boundclass = 0;
    const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(d), parts, 32,
                                           UTF8PROC_DECOMPOSE, &boundclass);
    for (utf8proc_ssize_t k = 1; k < n; ++k) later[parts[k]] = true;
  }
  int checked = 0;
  for (char32_t c = 1; c < 0x110000; ++c) {
    if (!Stable(c) || (c >= 0xD800 && c <= 0xDFFF)) continue;
    ++checked;
    ASSERT_EQ(utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->combining_class, 0) << static_cast<unsigned>(c);
    ASSERT_FALSE(later[c]) << static_cast<unsigned>(c);
    std::string text;
    Appendutf8(text, c);
    utf8proc_uint8_t* nfc = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
    ASSERT_TRUE(nfc);
    EXPECT_EQ(reinterpret_cast<const char*>(nfc), text) << static_cast<unsigned>(c);
    std::free(nfc);
  }
  EXPECT_GT(checked, 20000);  // the CJK ideographs at least
}

}  // namespace
