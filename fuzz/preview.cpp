// glyphpreview's stream interpreters on arbitrary bytes. The first byte picks the kind (bit 0:
// laser or dots; bit 1: detected from the stream instead), the most sheets to put out (bits 2
// and 3), the paper loaded (bits 4 to 6: 0 letter by default, 1 to 5 the papers by name; 7
// letter with 9 pins named) and 24 pins (bit 7). Every sheet handed on must be a whole sheet
// of a known paper at one of the kind's two resolutions, numbered in order.
#include <span>
#include <string>

#include "fuzz/input.h"
#include "preview/preview.h"

namespace {

const char* const papers[] = {"letter", "a4", "legal", "executive", "fanfold"};

// The sheet is one of the papers at its resolution; fanfold pages are as long as ESC C says.
bool Knownsize(const Page& page) {
  for (const char* name : papers) {
    const Paper& paper = *Findpaper(name);
    const int w = static_cast<int>((static_cast<int64_t>(paper.width) * page.dpi + 360) / 720);
    const int h = static_cast<int>((static_cast<int64_t>(paper.height) * page.dpi + 360) / 720);
    if (page.width == w && (page.height == h || (paper.continuous && page.height <= 22 * page.dpi)))
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t b = in.byte();
  const std::span<const uint8_t> stream(in.rest(), in.left());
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
    Require(page.dpi == base || page.dpi == 2 * base);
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
