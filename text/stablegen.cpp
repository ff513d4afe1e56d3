// Writes the ranges of stable characters (text/normalise.h) as C++ initialisers, one range a
// line, as the Unicode tables of the linked utf8proc give them: a character is stable when its
// combining class is 0, it is its own NFC, its canonical decomposition (if it has one) begins
// with a character of class 0 that is stable in the same way, and it is no later part of any
// character's canonical decomposition: only such a later part (a mark, a Hangul vowel or final)
// can compose with a character before it. Surrogates and unassigned code points are left out.
// Made at build time: finding the later parts takes every code point's decomposition, some
// milliseconds that no run of the programs should pay.
#include <utf8proc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr utf8proc_int32_t end = 0x110000;

// The canonical decomposition of c; c alone when it has none.
std::vector<utf8proc_int32_t> Decomposition(utf8proc_int32_t c) {
  utf8proc_int32_t parts[32];
  int boundclass = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(c, parts, 32, UTF8PROC_DECOMPOSE, &boundclass);
  if (n < 1 || n > 32) return {c};
  return {parts, parts + n};
}

// Whether NFC leaves c as it is.
bool Ownnfc(utf8proc_int32_t c) {
  utf8proc_uint8_t text[4];
  const utf8proc_ssize_t n = utf8proc_encode_char(c, text);
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
  utf8proc_int32_t out[32];
  const utf8proc_ssize_t parts = utf8proc_decompose(text, n, out, 32, options);
  if (parts < 1 || parts > 32) return false;
  return utf8proc_normalize_utf32(out, parts, options) == 1 && out[0] == c;
}

bool Starter(utf8proc_int32_t c) { return utf8proc_get_property(c)->combining_class == 0; }

}  // namespace

int main() {
  std::vector<bool> later(end);
  for (utf8proc_int32_t c = 0; c < end; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::vector<utf8proc_int32_t> parts = Decomposition(c);
    for (std::size_t k = 1; k < parts.size(); ++k) later[parts[k]] = true;
  }
  const auto stable = [&](utf8proc_int32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || later[c] || !Starter(c)) return false;
    // What this Unicode leaves unassigned a later one may make a mark.
    if (utf8proc_category(c) == UTF8PROC_CATEGORY_CN) return false;
    const utf8proc_int32_t first = Decomposition(c)[0];
    return Starter(first) && !later[first] && Ownnfc(c);
  };
  std::printf("// Made by stablegen from utf8proc %s (Unicode %s).\n", utf8proc_version(),
              utf8proc_unicode_version());
  int ranges = 0;
  for (utf8proc_int32_t c = 0; c < end;) {
    if (!stable(c)) {
      ++c;
      continue;
    }
    const utf8proc_int32_t from = c;
    while (c < end && stable(c)) ++c;
    std::printf("{0x%04X, 0x%04X},\n", static_cast<unsigned>(from), static_cast<unsigned>(c - 1));
    ++ranges;
  }
  return std::fflush(stdout) == 0 && ranges > 0 ? 0 : 1;
}
