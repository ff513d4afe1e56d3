// The encoder with wrapping over any text: a few leading bytes choose the width, the buffer
// size and the options. Every line must hold at most 598 codes, fit the width (as the print
// job would draw it, with no tab right of the last stop) unless it is a single code, carry no
// 0 code, and come out the same read in pieces as read whole.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/input.h"
#include "tests/text/fixture.h"
#include "text/encode.h"

namespace {

// Whether the line, drawn from pen x 5, ends at lastcolumn or before, with no tab right of the
// last stop (the pen would stay, running the text after it into the text before).
bool Fits(const std::vector<GlyphCode>& codes, int lastcolumn) {
  int pen = 5;
  for (GlyphCode code : codes) {
    if (code == tabcode) {
      if (pen >= 561) return false;
      int stop = 81;
      while (stop <= pen) stop += 80;
      pen = stop;
      continue;
    }
    const bool pinyin = code & 0x8000;
    const int right = pinyin ? pen + 7 : pen - 1 + 15;
    if (right > lastcolumn) return false;
    pen += pinyin ? 8 : 17;
  }
  return true;
}

struct Out {
  std::vector<Codeline> lines;
  int64_t faults, replaced;
  bool operator==(const Out& o) const {
    if (lines.size() != o.lines.size() || faults != o.faults || replaced != o.replaced)
      return false;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].codes != o.lines[i].codes || lines[i].newpage != o.lines[i].newpage)
        return false;
    return true;
  }
};

Out Encodeall(const Encoding& encoding, const uint8_t* text, size_t size, size_t bufsize) {
  std::FILE* f = size ? fmemopen(const_cast<uint8_t*>(text), size, "rb") : std::fopen("/dev/null", "rb");
  Require(f);
  Encoder e;
  Openencoder(e, f, bufsize);
  Out out;
  Codeline line;
  while (Nextline(encoding, e, line) == Next::line) out.lines.push_back(line);
  std::fclose(f);
  out.faults = e.faults, out.replaced = e.replaced;
  return out;
}

Encoding Fixtureencoding(const Charmap& map, const FontSet* fonts) {
  Encoding e;
  Setencoding(e, map);
  Measurewith(e.wrapping, fonts);
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Charmap map = Fixturemap();
  static const Fixturefonts fixture;
  const FontSet& fonts = fixture.set;
  Input in(data, size);
  const uint8_t flags = in.byte();
  const int width = 16 + in.word() % 635;
  const size_t bufsize = 64 + in.byte();
  // Made once, measured and not; each run sets the fields it varies.
  static Encoding encodings[2] = {Fixtureencoding(map, nullptr), Fixtureencoding(map, &fonts)};
  Encoding& encoding = encodings[flags & 4 ? 1 : 0];
  encoding.pagebreaks = flags & 1;
  encoding.replacement = flags & 2 ? 0x803F : 0;
  encoding.wrapping.lastcolumn = static_cast<int16_t>(width - 1);
  const Out pieces = Encodeall(encoding, in.rest(), in.left(), bufsize);
  for (const Codeline& line : pieces.lines) {
    Require(line.codes.size() <= static_cast<std::size_t>(maxcodes));
    for (GlyphCode code : line.codes) Require(code != 0);
    if (flags & 4) Require(line.codes.size() <= 1 || Fits(line.codes, width - 1));
  }
  // Fuzz inputs stay far below the buffer, so this reads the text whole.
  Require(Encodeall(encoding, in.rest(), in.left(), 1 << 16) == pieces);
  return 0;
}
