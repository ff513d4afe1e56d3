// A whole print job over arbitrary code text, with a fixed small font set, on the laser kind,
// the dot-column kind and an unsupported kind, into a memory printer stream. The stream must
// hold exactly the job framing, one well-formed line per line read and the form feeds of the
// page rule; a line that draws nothing prints blank.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/codetext.h"
#include "driver/driver.h"
#include "fonts/exits.h"
#include "fonts/font.h"
#include "fuzz/codemodel.h"
#include "fuzz/input.h"
#include "printers/device.h"

namespace {

// Fixed-pitch fonts with ink in every glyph, a proportional one whose widths, locns and
// bearing take awkward values (negative, 0xFF, past the strip), a tall one in slot 3; slot 7
// stays empty.
void Makefonts() {
  Font* plain = Newfont(8, 16, 255);
  for (size_t i = 0; i < size_t{plain->height} * plain->rowbytes; ++i)
    plain->bits[i] = static_cast<uint8_t>(i * 37 + 11);
  for (int c = 0; c < 256; ++c) plain->locns[c] = static_cast<int16_t>(8 * c);
  Font* odd = Newfont(12, 20, 255);
  odd->fixed = 0;
  odd->bearing = 3;
  for (size_t i = 0; i < size_t{odd->height} * odd->rowbytes; ++i) odd->bits[i] = 0xFF;
  for (int c = 0; c < 256; ++c) {
    odd->widths[c] = static_cast<uint8_t>(c);
    odd->locns[c] = static_cast<int16_t>(c * 37 - 3000);
  }
  // Taller than the line and set far right of the pen: cut on every side.
  Font* tall = Newfont(16, 40, 255);
  tall->ascent = 33;
  tall->bearing = 200;
  for (size_t i = 0; i < size_t{tall->height} * tall->rowbytes; ++i) tall->bits[i] = 0xA5;
  for (int c = 0; c < 256; ++c) tall->locns[c] = static_cast<int16_t>(16 * c);
  fontset.pinyin = plain;
  for (int k = 0; k < 22; ++k) fontset.table[k] = k % 2 ? plain : odd;
  fontset.table[3] = tall;
  fontset.table[7] = nullptr;
}

bool Drawsnothing(const std::vector<GlyphCode>& line) {
  for (GlyphCode c : line) {
    if (c == 0) return true;
    if (c == tabcode) continue;
    const int slot = c >> 8 & 0x3F;
    if (c & 0x8000 || (slot < 22 && fontset.table[slot])) return false;
  }
  return true;
}

class Stream {
 public:
  explicit Stream(const std::string& bytes) : s_(bytes) {}
  void expect(const char* bytes, size_t n) {
    Require(s_.compare(at_, n, bytes, n) == 0);
    at_ += n;
  }
  void expect(const char* text) { expect(text, std::strlen(text)); }
  // n bytes of line data; returns whether they are all 0.
  bool data(size_t n) {
    Require(at_ + n <= s_.size());
    bool blank = true;
    for (size_t i = 0; i < n; ++i) blank &= s_[at_ + i] == 0;
    at_ += n;
    return blank;
  }
  const char* here() const { return s_.data() + at_; }
  bool done() const { return at_ == s_.size(); }

 private:
  const std::string& s_;
  size_t at_ = 0;
};

void Laserline(Stream& s, bool blank) {
  s.expect("\x1B*t75R\x1B&a0C\x1B*r1A");
  bool allblank = true;
  for (int i = 0; i < 25; ++i) {
    s.expect("\x1B*b82W");
    const char* row = s.here();
    allblank &= s.data(82);
    // Only columns 0 to 649 print: the last byte keeps its six right bits clear.
    Require((row[81] & 0x3F) == 0);
  }
  if (blank) Require(allblank);
  s.expect("\x1B*rB");
}

void Dotline(Stream& s, bool blank) {
  s.expect("\x1B\x33\x18");
  bool allblank = true;
  for (int band = 0; band < 4; ++band) {
    s.expect("\x1B\x4C\x90\x02", 4);
    const char* columns = s.here();
    allblank &= s.data(656);
    Require(std::memchr(columns, 0x1A, 656) == nullptr);
    s.expect("\r\n");
  }
  if (blank) Require(allblank);
  s.expect("\x1B\x32");
}

void Checkjob(const std::string& out, const Codelines& want) {
  Stream s(out);
  if (printerkind == 0) s.expect("\x1B" "E");
  s.expect("\r\n");
  int count = 0;
  for (const auto& line : want.lines) {
    if (++count > (printerkind == 0 ? 29 : 22)) {
      s.expect("\f");
      count = 0;
    }
    if (printerkind == 0) Laserline(s, Drawsnothing(line));
    if (printerkind == 1) Dotline(s, Drawsnothing(line));
  }
  if (printerkind == 0) s.expect("\x1B" "E");
  Require(s.done());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool made = (Makefonts(), true);
  (void)made;
  const char* name = Spillinput(data, size);
  const Codelines want = Readmodel(data, size, codelinesize);
  for (PrinterKind kind : {0, 1, 2}) {
    printerkind = kind;
    char* buf = nullptr;
    size_t len = 0;
    FILE* mem = open_memstream(&buf, &len);
    Setprinterstream(mem);
    printfailed = false;
    Printfile(name);
    Require(printfailed == (want.end != statuseof));
    Setprinterstream(nullptr);
    std::fclose(mem);
    Checkjob(std::string(buf, len), want);
    std::free(buf);
  }
  return 0;
}
