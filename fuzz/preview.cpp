// glyphpreview's stream interpreters on arbitrary bytes. The first byte picks the kind (bit 0:
// laser or dots; bit 1: detected from the stream instead), the most sheets to put out (bits 2
// and 3), the paper loaded (bits 4 to 6: 0 letter by default, 1 to 5 the papers by name; 7
// letter with 9 pins named) and 24 pins (bit 7). Every sheet handed on must be a whole sheet
// of a known paper at one of the kind's resolutions, numbered in order.
//
// Commands and counts: when the byte after it is 0, the rest is no stream but a list of
// commands that Program turns into one (dot-kind ops from 0xF0 up are the raster printers'). Byte-level mutation rarely makes a value of 32767 or
// sends a command 16,000 times; here each is a few bytes, so that overflows of sums over
// many commands and rows whose cost grows with the stream are in reach.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "fuzz/input.h"
#include "preview/preview.h"

using namespace std::string_literals;

namespace {

const char* const papers[] = {"letter", "a4", "legal", "executive", "fanfold"};

// The sheet is one of the papers at its resolution; fanfold pages are as long as ESC C says.
bool Knownsize(const Page& page) {
  for (const char* name : papers) {
    const Paper& paper = *Findpaper(name);
    const int w = static_cast<int>((static_cast<int64_t>(paper.width) * page.xdpi + 360) / 720);
    const int h = static_cast<int>((static_cast<int64_t>(paper.height) * page.ydpi + 360) / 720);
    if (page.width == w && (page.height == h || (paper.continuous && page.height <= 22 * page.ydpi)))
      return true;
  }
  return false;
}

// A stream made from commands is kept under this, which holds the 16,384 moves and 20,000
// rows of the seeds: past it, streams of text and rows only cost more in proportion, and the
// fuzzer runs slower.
constexpr size_t maxprogram = 256 << 10;

// Turns the fuzz input into a stream of whole commands. Each command is an op byte, its value
// and a count of repeats:
//   value: a byte v; below 0xF0 it is v itself, 0xF0 to 0xFE one of the limits (32767,
//          -32767, 65535 ...), 0xFF a 16-bit value from the next two bytes;
//   count: a byte; below 0x80 once, otherwise repeated a 16-bit number of times.
// Data of raster rows, bands and downloads is made from a pattern byte, not taken from the
// input. The op kinds[0] sends bytes from the input as they are.
class Program {
 public:
  Program(Input& in, bool laser) : in_(in), laser_(laser) {}

  std::vector<uint8_t> Stream() {
    while (in_.left() > 0 && out_.size() < maxprogram) {
      const uint8_t op = in_.byte();
      const int64_t value = Value();
      const int count = Count();
      const size_t at = out_.size();
      laser_ ? Laser(op, value) : Dots(op, value);
      // The command's bytes once more for each repeat.
      const std::vector<uint8_t> one(out_.begin() + static_cast<long>(at), out_.end());
      for (int i = 1; i < count && out_.size() + one.size() <= maxprogram; ++i)
        out_.insert(out_.end(), one.begin(), one.end());
    }
    return std::move(out_);
  }

 private:
  int64_t Value() {
    static constexpr int64_t limits[] = {32767, -32767, 32766, 65535, 65536, 16385, 255,
                                         256,   -1,     0,     8191,  600,   4095,  1 << 20, -32768};
    const uint8_t v = in_.byte();
    if (v < 0xF0) return v;
    if (v < 0xFF) return limits[v - 0xF0];
    return in_.word();
  }
  int Count() {
    const uint8_t c = in_.byte();
    return c < 0x80 ? 1 : in_.word();
  }
  void Put(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
  void Putbyte(int64_t b) { out_.push_back(static_cast<uint8_t>(b)); }
  // n bytes of data after a pattern byte: constant, alternating, counting, or pseudo-random
  // (delta and run-length commands of every kind among them).
  void Data(int64_t n) {
    const uint8_t pattern = in_.byte();
    uint32_t seed = pattern;
    for (int64_t i = 0; i < n && out_.size() < maxprogram; ++i) {
      seed = seed * 1103515245u + 12345u;
      switch (pattern & 3) {
        case 0: Putbyte(pattern); break;
        case 1: Putbyte(i % 2 ? pattern : 0); break;
        case 2: Putbyte(i + pattern); break;
        default: Putbyte(seed >> 16); break;
      }
    }
  }
  // A raw piece of the input: a length byte, then that many bytes.
  void Raw() {
    for (int n = in_.byte(); n > 0 && in_.left() > 0; --n) Putbyte(in_.byte());
  }
  static int64_t Mod(int64_t v, int64_t m) { return (v % m + m) % m; }
  std::string Number(int64_t v, bool sign) {
    return (sign && v >= 0 ? "+" : "") + std::to_string(v);
  }

  void Laser(uint8_t op, int64_t v) {
    static const char terms[] = "CRHV";
    static const char page[] = "AOEFLDCUZ";
    static const int resolutions[] = {75, 100, 150, 200, 300, 600};
    const bool sign = op & 0x80;
    switch (op % 20) {
      case 0: return Raw();
      case 1: return Put("\x1B*b" + Number(v, false) + "Y");
      case 2: Put("\x1B*b" + Number(v, false) + "W"); return Data(v);
      case 3: return Put("\x1B*b" + Number(Mod(v, 10), false) + "M");
      case 4: return Put("\x1B*t" + std::to_string(resolutions[Mod(v, 6)]) + "R");
      case 5: return Put("\x1B*r" + Number(Mod(v, 4), false) + "A");
      case 6: return Put(Mod(v, 2) ? "\x1B*rB" : "\x1B*rC");
      case 7: return Put("\x1B*r" + Number(v, false) + (op & 0x40 ? "T" : "S"));
      case 8: return Put("\x1B*p" + Number(v, sign) + (op & 0x40 ? "Y" : "X"));
      case 9: return Put("\x1B&a" + Number(v, sign) + terms[op >> 5 & 3]);
      case 10: return Put("\x1B&l" + Number(v, false) + page[(op >> 5) % 9]);
      case 11: return Put("\x1B&k" + Number(v, false) + (op & 0x40 ? "G" : "H"));
      case 12: return Put("\x1B&u" + Number(v, false) + "D");
      case 13: return Put("\x1B" "E");
      case 14: return Putbyte("\r\n\f\b\t"[Mod(v, 5)]);
      case 15: return Put(std::string(static_cast<size_t>(Mod(v, 200)), static_cast<char>('!' + op % 90)));
      case 16: return Put("\x1B%-12345X@PJL ENTER LANGUAGE = PCL\r\n");
      case 17: Put("\x1B(s" + Number(v, false) + "W"); return Data(v);
      case 18: Put("\x1B*b" + Number(op >> 5, false) + "m" + Number(v, false) + "W"); return Data(v);
      default: return Put("\x1B&l" + Number(v, false) + "a" + Number(Mod(v, 4), false) + "O");
    }
  }

  // n bytes of ESC . data in runs: repeats of the pattern and stretches as they stand, the
  // last run cut to what is left (so that the band's data is whole unless op says otherwise).
  void Runs(int64_t n, bool cut) {
    const uint8_t pattern = in_.byte();
    for (int64_t left = n; left > 0 && out_.size() < maxprogram;) {
      const int64_t k = std::min<int64_t>(left, 1 + (pattern + left) % 128);
      if (left % 3) {
        Putbyte(257 - k), Putbyte(pattern);
      } else {
        Putbyte(k - 1);
        for (int64_t i = 0; i < k; ++i) Putbyte(pattern ^ i);
      }
      left -= k;
    }
    if (cut) Putbyte(0x80 | pattern);
  }

  // The raster printers' commands: bands of rows in runs or raw, and the ESC ( moves.
  void Raster(uint8_t op, int64_t v) {
    static const uint8_t pitches[] = {5, 10, 20, 40, 2, 50, 0, 255};
    const uint16_t n = static_cast<uint16_t>(v);
    const auto word = [&](int64_t w) { Putbyte(w & 0xFF), Putbyte(w >> 8 & 0xFF); };
    switch (op & 7) {
      case 0: {
        const int rows = 1 + static_cast<int>(Mod(v, 64)), compressed = op >> 3 & 1;
        Put("\x1B."), Putbyte(compressed), Putbyte(pitches[in_.byte() & 7]), Putbyte(pitches[in_.byte() & 7]);
        Putbyte(rows), word(n);
        const int64_t bytes = int64_t{rows} * ((n + 7) / 8);
        return compressed ? Runs(bytes, op & 0x10) : Data(bytes);
      }
      case 1: Put("\x1B(U\x01\x00"s), Putbyte(v); return;
      case 2: Put(op & 8 ? "\x1B(v" : "\x1B(V"), Put(op & 0x10 ? "\x04\x00"s : "\x02\x00"s);
        word(v);
        if (op & 0x10) word(v < 0 ? 0xFFFF : 0);
        return;
      case 3: Put("\x1B(\\\x04\x00"s), word(op & 8 ? 1440 : 360), word(v); return;
      case 4: Put(op & 8 ? "\x1B(c\x04\x00"s : "\x1B(C\x02\x00"s), word(v); if (op & 8) word(v * 2); return;
      case 5: return Put("\x1B(R\x08\x00\x00REMOTE1SN\x03\x00\x00\x01\x00\x1B\x00\x00\x00"s);
      case 6: return Put("\x00\x00\x00\x1B\x01@EJL 1284.4\n@EJL     \n\x1B@\x1B(G\x01\x00\x01"s);
      default: Put("\x1Br"), Putbyte(v & 7); return;
    }
  }

  void Dots(uint8_t op, int64_t v) {
    if (op >= 0xF0) return Raster(op, v);
    static const char images[] = "KLYZ";
    static const int modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 33, 38, 39, 40, 71, 73};  // one for each op >> 4
    const uint16_t n = static_cast<uint16_t>(v);
    const auto word = [&] { Putbyte(n & 0xFF), Putbyte(n >> 8); };
    switch (op % 16) {
      case 0: return Raw();
      case 1: Put(std::string("\x1B") + images[op >> 4 & 3]), word(); return Data(n);
      case 2: {
        const int mode = modes[op >> 4];
        Put("\x1B*"), Putbyte(mode), word();
        return Data(int64_t{n} * (mode >= 71 ? 6 : mode >= 32 ? 3 : 1));
      }
      case 3: Put("\x1B^"), Putbyte(op >> 7), word(); return Data(int64_t{n} * 2);
      case 4: Put("\x1BJ"), Putbyte(n); return;
      case 5: Put("\x1B" "3"), Putbyte(n); return;
      case 6: Put("\x1B" "A"), Putbyte(n); return;
      case 7: return Put(std::string("\x1B") + "012"[Mod(v, 3)]);
      case 8: Put("\x1B$"), word(); return;
      case 9: Put("\x1B\\"), word(); return;
      case 10: Put(op & 0x80 ? "\x1B" "C" : std::string("\x1B" "C\x00", 3)), Putbyte(n); return;
      case 11: return Put("\x1B@");
      case 12: return Putbyte("\r\n\f\b\t"[Mod(v, 5)]);
      case 13: return Put(std::string(static_cast<size_t>(Mod(v, 200)), static_cast<char>('!' + op % 90)));
      case 14: Put("\x1B+"), Putbyte(n); return;
      default: Put("\x1Bl"), Putbyte(n); return;
    }
  }

  Input& in_;
  bool laser_;
  std::vector<uint8_t> out_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t b = in.byte();
  std::vector<uint8_t> program;
  if (in.left() > 0 && *in.rest() == 0) {
    in.byte();
    program = Program(in, (b & 1) == 0).Stream();
  }
  const std::span<const uint8_t> stream =
      program.empty() ? std::span<const uint8_t>(in.rest(), in.left()) : std::span<const uint8_t>(program);
  Previewsettings settings;
  settings.kind = b & 1 ? Streamkind::dots : Streamkind::laser;
  if (b & 2) {
    std::string error;
    if (!Detectkind(stream, settings.kind, error)) {
      Require(!error.empty());
      return 0;
    }
  }
  settings.maxpages = b >> 2 & 3;
  const int paper = b >> 4 & 7;
  settings.paper = paper >= 1 && paper <= 5 ? Findpaper(papers[paper - 1]) : nullptr;
  settings.pins = b & 0x80 ? 24 : paper == 7 ? 9 : 0;
  const int base = Pagelayout(settings.kind).dpi;
  int sheets = 0;
  const Preview p = Previewstream(stream, settings, [&](const Page& page, int number) {
    Require(number == ++sheets);
    // Laser sheets are 300 or 600 dpi square; dot-kind ones a multiple of 360 each way that
    // makes the cursor's 1/43200 in steps whole.
    if (settings.kind == Streamkind::laser)
      Require((page.xdpi == base || page.xdpi == 2 * base) && page.ydpi == page.xdpi);
    else
      Require(page.xdpi % base == 0 && 43200 % page.xdpi == 0 && page.ydpi % base == 0 && 43200 % page.ydpi == 0);
    Require(Knownsize(page));
    Require(page.stride == (page.width + 7) / 8);
    Require(page.bits.size() == static_cast<size_t>(page.stride) * page.height);
    return std::string();
  });
  Require(p.pages == sheets && sheets <= settings.maxpages);
  // Every error names the offset of the command at fault.
  Require(p.error.empty() || p.error.rfind("offset ", 0) == 0);
  return 0;
}
