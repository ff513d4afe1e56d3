// The raster reader against libcups' own reader: the same headers and the same rows for
// documents libcups' writer makes (PWG and Apple, every pixel size, repeated rows and runs) and
// for hand-made rows libcups' writer never makes (the fill run, runs that overshoot a row).
#include "app/rasterread.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/app/rasters.h"
#include "tests/graphics/picture.h"

namespace {

struct Memory {
  const Rasterbytes& bytes;
  size_t at = 0;
};

long Frommemory(void* ctx, uint8_t* out, unsigned long n) {
  auto* m = static_cast<Memory*>(ctx);
  const size_t k = std::min<size_t>(n, m->bytes.size() - m->at);
  std::copy_n(m->bytes.begin() + static_cast<long>(m->at), k, out);
  m->at += k;
  return static_cast<long>(k);
}

ssize_t Fromcups(void* ctx, unsigned char* out, size_t n) {
  return Frommemory(ctx, out, n);
}

// A document's pages as one reader sees them: each page's header words and its rows.
struct Read {
  std::vector<std::vector<unsigned>> headers;
  std::vector<std::vector<uint8_t>> rows;
  bool cut = false;
};

std::vector<unsigned> Words(const cups_page_header2_t& h) {
  return {h.cupsWidth, h.cupsHeight, h.cupsBitsPerColor, h.cupsBitsPerPixel, h.cupsBytesPerLine,
          static_cast<unsigned>(h.cupsColorOrder), static_cast<unsigned>(h.cupsColorSpace),
          h.cupsNumColors, h.HWResolution[0], h.HWResolution[1]};
}

Read Ours(const Rasterbytes& bytes) {
  Read out;
  Memory m{bytes};
  Rasterreader r;
  if (!Openraster(r, Frommemory, &m)) return out;
  cups_page_header2_t h;
  Rasterpart part;
  while ((part = Readheader(r, h)) == Rasterpart::page) {
    out.headers.push_back(Words(h));
    for (unsigned y = 0; y < h.cupsHeight; ++y) {
      bool same;
      const uint8_t* row = Readrow(r, same);
      if (!row) return out.cut = true, out;
      if (same) {
        EXPECT_EQ(std::vector<uint8_t>(row, row + h.cupsBytesPerLine), out.rows.back());
      }
      out.rows.emplace_back(row, row + h.cupsBytesPerLine);
    }
  }
  out.cut = part == Rasterpart::cut;
  return out;
}

Read Theirs(const Rasterbytes& bytes) {
  Read out;
  Memory m{bytes};
  cups_raster_t* ras = cupsRasterOpenIO(Fromcups, &m, CUPS_RASTER_READ);
  cups_page_header2_t h;
  while (ras && cupsRasterReadHeader2(ras, &h)) {
    out.headers.push_back(Words(h));
    std::vector<uint8_t> row(h.cupsBytesPerLine);
    for (unsigned y = 0; y < h.cupsHeight; ++y) {
      if (cupsRasterReadPixels(ras, row.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine) {
        out.cut = true;
        break;
      }
      out.rows.push_back(row);
    }
    if (out.cut) break;
  }
  if (ras) cupsRasterClose(ras);
  return out;
}

// Pages whose rows repeat and hold runs: each row either its predecessor again or a new row of
// a few pixel values in runs of random length.
Rasterpage Runpage(const char* type, int width, int height, std::mt19937& rng) {
  cups_page_header2_t h = Letterheader(type, 100, 100);
  h.cupsWidth = static_cast<unsigned>(width), h.cupsHeight = static_cast<unsigned>(height);
  h.cupsBytesPerLine = (h.cupsWidth * h.cupsBitsPerPixel + 7) / 8;
  Rasterpage p{h, std::vector<uint8_t>(static_cast<size_t>(h.cupsBytesPerLine) * height)};
  const size_t unit = std::max(1u, h.cupsBitsPerPixel / 8), bpl = h.cupsBytesPerLine;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = p.rows.data() + y * bpl;
    if (y > 0 && rng() % 3 == 0) {
      std::copy_n(row - bpl, bpl, row);
      continue;
    }
    for (size_t x = 0; x < bpl;) {
      const size_t run = std::min<size_t>(unit * (1 + rng() % 200), bpl - x);
      std::vector<uint8_t> pixel(unit);
      for (auto& b : pixel) b = rng() % 4 == 0 ? static_cast<uint8_t>(rng()) : 0xFF;
      const bool literal = rng() % 2;
      for (size_t k = 0; k < run; ++k) row[x + k] = literal ? static_cast<uint8_t>(rng()) : pixel[k % unit];
      x += run;
    }
  }
  return p;
}

TEST(Rasterread, ReadsWhatLibcupsWritesAsLibcupsReadsIt) {
  std::mt19937 rng(Testseed());
  struct Case {
    const char* type;
    bool apple;
  };
  const Case cases[] = {{"black_1", false}, {"sgray_8", false}, {"black_8", false},
                        {"srgb_8", false}, {"sgray_16", false}, {"cmyk_8", false},
                        {"sgray_8", true}, {"srgb_8", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << Testseed() << ", " << c.type << (c.apple ? " Apple" : " PWG"));
    const Rasterbytes doc = Writeraster({Runpage(c.type, 301, 60, rng), Runpage(c.type, 97, 300, rng)}, c.apple, 2);
    const Read ours = Ours(doc), theirs = Theirs(doc);
    EXPECT_FALSE(ours.cut);
    ASSERT_EQ(ours.headers.size(), 2u);
    EXPECT_EQ(ours.headers, theirs.headers);
    EXPECT_EQ(ours.rows.size(), 360u);
    EXPECT_TRUE(ours.rows == theirs.rows);
    // Cut anywhere, the rows before the cut are libcups' too, and the document is cut.
    for (const size_t cut : {size_t{3}, size_t{600}, doc.size() / 2, doc.size() - 1}) {
      SCOPED_TRACE(cut);
      const Rasterbytes part(doc.begin(), doc.begin() + static_cast<long>(cut));
      const Read o = Ours(part), t = Theirs(part);
      if (cut > 12) {
        EXPECT_TRUE(o.cut);
      }
      ASSERT_LE(o.rows.size(), t.rows.size());
      EXPECT_TRUE(std::equal(o.rows.begin(), o.rows.end(), t.rows.begin()));
    }
  }
}

// Rows libcups' writer never makes, read as libcups reads them: a run of 128 fills the rest of
// the row with white (0xFF in grey, 0 in black), runs longer than the row are cut to it.
TEST(Rasterread, FillsAndOvershootsAsLibcups) {
  struct Case {
    const char* what;
    const char* type;
    std::vector<uint8_t> rows;  // the compressed rows of a page 8 pixels wide, 2 high
  };
  const Case cases[] = {
      {"fill in grey", "sgray_8", {0x01, 0xFE, 0x10, 0x20, 0x30, 0x80}},
      {"fill in black", "black_8", {0x00, 0x01, 0x77, 0x80, 0x00, 0x80}},
      {"a literal past the row", "sgray_8", {0x01, 0x81, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"a repeat past the row", "srgb_8", {0x00, 0x7F, 9, 8, 7, 0x00, 0x02, 1, 2, 3, 0x83, 4, 5, 6,
                                           7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cups_page_header2_t h = Letterheader(c.type, 100, 100);
    h.cupsWidth = 8, h.cupsHeight = 2, h.cupsBytesPerLine = 8 * h.cupsBitsPerPixel / 8;
    Rasterbytes doc = Writeraster({{h, std::vector<uint8_t>(h.cupsBytesPerLine * 2)}});
    // The header as libcups wrote it, then these rows.
    doc.resize(4 + 1796);
    doc.insert(doc.end(), c.rows.begin(), c.rows.end());
    const Read ours = Ours(doc), theirs = Theirs(doc);
    EXPECT_EQ(ours.cut, theirs.cut);
    EXPECT_TRUE(ours.rows == theirs.rows);
    EXPECT_EQ(ours.rows.size(), 2u);
  }
}

TEST(Rasterread, RefusesWhatIsNoRaster) {
  for (const std::string text : {"", "RaS", "%PDF-1.4", "UNIRAS", "RaS3xxxx"}) {
    SCOPED_TRACE(text);
    const Rasterbytes bytes(text.begin(), text.end());
    Memory m{bytes};
    Rasterreader r;
    EXPECT_FALSE(Openraster(r, Frommemory, &m));
  }
  // A header past the limit: no row is allocated.
  cups_page_header2_t h = Letterheader("sgray_8", 100, 100);
  h.cupsWidth = maxrowbytes + 1, h.cupsBytesPerLine = maxrowbytes + 1, h.cupsHeight = 1;
  Rasterbytes doc = Writeraster({{h, {}}});
  doc.resize(4 + 1796);
  doc.push_back(0);
  Memory m{doc};
  Rasterreader r;
  ASSERT_TRUE(Openraster(r, Frommemory, &m));
  cups_page_header2_t got;
  ASSERT_EQ(Readheader(r, got), Rasterpart::page);
  bool same;
  EXPECT_EQ(Readrow(r, same), nullptr);
  EXPECT_TRUE(r.row.empty());
}

}  // namespace
