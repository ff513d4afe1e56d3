// glyphcode encode's UTF-8 reader over arbitrary bytes, against the table of well-formed byte
// sequences; and the character map reader over the same bytes taken as a map file, whose
// result must come back unchanged through Writemap.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/input.h"
#include "text/charmap.h"
#include "text/utf8.h"

namespace {

// The length of the well-formed UTF-8 sequence at s[0], or 0.
size_t Wellformed(const uint8_t* s, size_t n) {
  auto in = [&](size_t i, int lo, int hi) { return i < n && s[i] >= lo && s[i] <= hi; };
  const int b = s[0];
  if (b <= 0x7F) return 1;
  if (b >= 0xC2 && b <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    const int lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const int lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's bytes, so that a read past them is caught.
  const std::vector<char> bytes(data, data + size);
  const std::string_view text(bytes.data(), bytes.size());
  for (size_t pos = 0; pos < size;) {
    const size_t at = pos, len = Wellformed(data + at, size - at);
    const char32_t c = Decodeutf8(text, pos);
    if (len == 0) {
      Require(c == badchar && pos == at + 1);
      continue;
    }
    Require(c != badchar && pos == at + len);
    std::string again;
    Appendutf8(again, c);
    Require(again == text.substr(at, len));
  }

  const char* name = Spillinput(data, size);
  Charmap map;
  std::string error;
  if (!Readmap(name, map, error)) {
    Require(error.rfind(name, 0) == 0);
    return 0;
  }
  std::vector<Mapentry> entries;
  for (const auto& [code, character] : map.character) {
    Require(!Reservedcode(code) && map.code.count(character));
    entries.push_back({character, code});
  }
  Require(Writemap(name, entries));
  Charmap back;
  Require(Readmap(name, back, error));
  Require(back.character == map.character);
  return 0;
}
