// Streams written by encoders we did not write, netpbm's pbmtolj and pbmtoepson, from PBM
// pictures made here: every option set they offer, previewed, must put the picture's dots on
// the sheet exactly, each dot a whole block of pixels at the printer's origin.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "preview/preview.h"
#include "tests/support/tempdir.h"

namespace {

// A picture of 1-bit pixels with what the encoders treat apart: runs (PackBits), rows equal to
// the one before (delta rows), blank rows, rows ending in blank bytes and a full row. No blank
// row follows a repeated one: pbmtolj -delta sends such a row as an empty delta row, which
// repeats the row before on a printer (and in the preview), so its stream and the picture
// differ there (see the README).
struct Picture {
  int width, height;
  std::vector<uint8_t> px;  // one byte a pixel, 1 ink
  int At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

Picture Makepicture(int width, int height, uint32_t seed) {
  Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int y = 0; y < height; ++y) {
    uint8_t* row = p.px.data() + static_cast<size_t>(y) * width;
    switch (y % 7) {
      case 2: std::copy(row - width, row, row); break;  // a repeat of the row above
      case 4: break;                                    // blank
      case 5: for (int x = 0; x < width; ++x) row[x] = (x / 13 + y) % 3 == 0; break;  // runs
      case 6: if (y == 6) std::fill(row, row + width, 1); break;  // full once, then blank
      default:
        for (int x = 0; x < width * 2 / 3; ++x) row[x] = next() % 3 == 0;  // blank tail
    }
  }
  return p;
}

std::string Pbm(const Picture& p) {
  std::string out = "P4\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n";
  for (int y = 0; y < p.height; ++y) {
    std::string row((p.width + 7) / 8, '\0');
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> x % 8);
    out += row;
  }
  return out;
}

bool Have(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs the peer on the picture; false when it refuses the options.
bool Encode(const Tempdir& dir, const std::string& command, const Picture& pic, std::string& out) {
  Spill(dir / "in.pbm", Pbm(pic));
  const int raw = std::system((command + " '" + (dir / "in.pbm") + "' >'" + (dir / "out") +
                               "' 2>/dev/null").c_str());
  out = Slurp(dir / "out");
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

// The sheet the picture must come out as: each dot a w x h block, the first at (x0, y0).
Page Expected(const Page& like, const Picture& pic, int x0, int y0, int w, int h) {
  Page page = Newpage(like.width, like.height, like.xdpi, like.ydpi);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      if (pic.At(x, y))
        for (int r = y0 + y * h; r < y0 + (y + 1) * h; ++r)
          for (int c = x0 + x * w; c < x0 + (x + 1) * w; ++c)
            page.bits[static_cast<size_t>(r) * page.stride + c / 8] |= static_cast<uint8_t>(0x80 >> c % 8);
  return page;
}

// The first pixel where the sheets differ, or "".
std::string Differ(const Page& got, const Page& want) {
  if (got.width != want.width || got.height != want.height || got.xdpi != want.xdpi ||
      got.ydpi != want.ydpi)
    return "sheet " + std::to_string(got.width) + "x" + std::to_string(got.height) + " at " +
           std::to_string(got.xdpi) + " x " + std::to_string(got.ydpi) + " dpi";
  for (size_t i = 0; i < got.bits.size(); ++i)
    if (got.bits[i] != want.bits[i])
      for (int b = 0; b < 8; ++b)
        if ((got.bits[i] ^ want.bits[i]) & (0x80 >> b)) {
          const int y = static_cast<int>(i / got.stride), x = static_cast<int>(i % got.stride) * 8 + b;
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                 std::to_string(Pagepixel(got, x, y));
        }
  return "";
}

std::vector<Page> Render(const std::string& stream, const Previewsettings& settings, Preview& result) {
  std::vector<Page> pages;
  const std::vector<uint8_t> bytes(stream.begin(), stream.end());
  result = Previewstream(bytes, settings, [&](const Page& page, int) {
    pages.push_back(page);
    return std::string();
  });
  return pages;
}

TEST(Peers, PbmtoljEveryResolutionAndCompression) {
  if (!Have("pbmtolj")) GTEST_SKIP() << "pbmtolj not installed (Debian package netpbm)";
  Tempdir dir;
  const Picture pic = Makepicture(291, 45, 11);
  struct Option {
    std::string words;
    std::string method;  // a compression command the stream must hold
    bool top;            // the stream zeroes the top margin
  } options[] = {
      {"", "\x1B*b0M", true},           {"-packbits", "\x1B*b2M", true},
      {"-delta", "\x1B*b3M", true},     {"-compress", "\x1B*b3M", true},
      {"-compress -float", "\x1B*b2M", false}, {"-noreset -copies 2", "\x1B*b0M", true},
  };
  for (int resolution : {75, 100, 150, 200, 300, 600})
    for (const Option& o : options) {
      const std::string command = "pbmtolj -resolution " + std::to_string(resolution) + " " + o.words;
      SCOPED_TRACE(command);
      std::string stream;
      ASSERT_TRUE(Encode(dir, command, pic, stream));
      EXPECT_NE(stream.find(o.method), std::string::npos);
      Preview result;
      const std::vector<Page> pages = Render(stream, {.kind = Streamkind::laser}, result);
      EXPECT_EQ(result.error, "");
      EXPECT_EQ(result.warning, "");
      ASSERT_EQ(pages.size(), 1u);
      const int dpi = resolution % 200 == 0 ? 600 : 300, scale = dpi / resolution;
      EXPECT_EQ(pages[0].xdpi, dpi);
      EXPECT_EQ(pages[0].ydpi, dpi);
      // The logical page begins 1/4 in from the left edge; the top margin is 1/2 in or zeroed.
      const Page want = Expected(pages[0], pic, dpi / 4, o.top ? 0 : dpi / 2, scale, scale);
      EXPECT_EQ(Differ(pages[0], want), "");
    }
}

TEST(Peers, PbmtoepsonEveryProtocolAndDensity) {
  if (!Have("pbmtoepson")) GTEST_SKIP() << "pbmtoepson not installed (Debian package netpbm)";
  Tempdir dir;
  const Picture pic = Makepicture(203, 45, 5);
  std::set<int> rendered;
  for (const char* protocol : {"escp9", "escp"})
    for (int density : {60, 72, 80, 90, 120, 144, 240})
      for (const char* adjacency : {"-adjacent", "-nonadjacent"}) {
        const std::string command = std::string("pbmtoepson -protocol=") + protocol +
                                    " -dpi=" + std::to_string(density) + " " + adjacency;
        SCOPED_TRACE(command);
        std::string stream;
        if (!Encode(dir, command, pic, stream)) continue;  // a combination the peer refuses
        rendered.insert(density);
        // 8-dot images on a 24-pin printer use every third pin, 1/60 in apart; the stream is
        // the same as for 9 pins, so the printer is named.
        const bool tall = std::string(protocol) == "escp";
        Preview result;
        const std::vector<Page> pages =
            Render(stream, {.kind = Streamkind::dots, .pins = tall ? 24 : 0}, result);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.warning, "");
        ASSERT_EQ(pages.size(), 1u);
        // Across, 720 dpi for the densities that 360 does not hold; down, the pins' 360.
        const int xdpi = 360 % density == 0 ? 360 : 720, ydpi = 360;
        EXPECT_EQ(pages[0].xdpi, xdpi);
        EXPECT_EQ(pages[0].ydpi, ydpi);
        const Page want = Expected(pages[0], pic, xdpi / 4, ydpi / 2, xdpi / density, ydpi / (tall ? 60 : 72));
        EXPECT_EQ(Differ(pages[0], want), "");
      }
  // Every density has a protocol and adjacency that takes it.
  EXPECT_EQ(rendered, (std::set<int>{60, 72, 80, 90, 120, 144, 240}));
}

}  // namespace
