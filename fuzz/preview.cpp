// glyphpreview's stream parser on arbitrary bytes. The first byte picks the kind (laser, dots,
// or detected from the stream) and the most sheets to put out; every sheet handed on must be
// a whole letter-size sheet at the kind's resolution, numbered in order.
#include <span>
#include <string>

#include "fuzz/input.h"
#include "preview/preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t b = in.byte();
  const std::span<const uint8_t> stream(in.rest(), in.left());
  Streamkind kind = b & 1 ? Streamkind::dots : Streamkind::laser;
  if (b & 2) {
    std::string error;
    if (!Detectkind(stream, kind, error)) {
      Require(!error.empty());
      return 0;
    }
  }
  const int maxpages = b >> 2 & 3;
  const int dpi = Pagelayout(kind).dpi;
  int sheets = 0;
  const Preview p = Previewstream(stream, kind, maxpages, [&](const Page& page, int number) {
    Require(number == ++sheets);
    Require(page.dpi == dpi && page.width == dpi * 17 / 2 && page.height == dpi * 11);
    Require(page.stride == (page.width + 7) / 8);
    Require(page.bits.size() == static_cast<size_t>(page.stride) * page.height);
    return std::string();
  });
  Require(p.pages == sheets && sheets <= maxpages);
  // Every error names the offset of the command at fault.
  Require(p.error.empty() || p.error.rfind("offset ", 0) == 0);
  return 0;
}
