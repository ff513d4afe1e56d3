// The character map reader as glyphcode uses it: any bytes as a map file; a map that reads is
// taken into an encoding, and a text of its characters must come out as exactly their codes.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/input.h"
#include "text/charmap.h"
#include "text/encode.h"
#include "text/normalise.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* name = Spillinput(data, size);
  Charmap map;
  std::string error;
  // What a map that does not read is told is the utf8 target's to check.
  if (!Readmap(name, map, error)) return 0;
  Encoding encoding;
  Setencoding(encoding, map);
  // Characters that stand for themselves in any text: stable, and no line end, tab or form feed.
  // (A map holds at most 65,533 codes, so the text stays small.)
  std::string text;
  std::vector<GlyphCode> want;
  for (const auto& [c, code] : map.code) {
    Require(map.character.at(code) == c);
    if (!Stable(c) || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == 0) continue;
    Appendutf8(text, c);
    want.push_back(code);
  }
  if (text.empty()) return 0;
  std::FILE* f = fmemopen(text.data(), text.size(), "rb");
  Require(f);
  Encoder e;
  Openencoder(e, f, 64);
  Codeline line;
  std::vector<GlyphCode> got;
  while (Nextline(encoding, e, line) == Next::line) {
    Require(line.codes.size() <= static_cast<std::size_t>(maxcodes));
    got.insert(got.end(), line.codes.begin(), line.codes.end());
  }
  std::fclose(f);
  Require(e.faults == 0);
  Require(got == want);
  return 0;
}
