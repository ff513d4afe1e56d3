#include "app/rasterread.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

constexpr size_t buffersize = 256 << 10;
constexpr size_t pwgheader = 1796, appleheader = 32;

// The PWG header is libcups' page header as it lies in memory, its 81 words (from
// AdvanceDistance to the end of cupsReal) big-endian.
static_assert(sizeof(cups_page_header2_t) == pwgheader);
static_assert(offsetof(cups_page_header2_t, AdvanceDistance) == 256);
static_assert(offsetof(cups_page_header2_t, cupsString) == 580);
constexpr size_t firstword = 256, words = 81;

uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// At least n unread bytes in the buffer, unless the document ends first (false).
bool Fill(Rasterreader& r, size_t n) {
  if (r.end - r.at >= n) return true;
  if (r.buffer.size() < std::max(buffersize, n)) r.buffer.resize(std::max(buffersize, n));
  std::memmove(r.buffer.data(), r.buffer.data() + r.at, r.end - r.at);
  r.end -= r.at, r.at = 0;
  while (r.end < n) {
    const long got = r.input(r.context, r.buffer.data() + r.end, r.buffer.size() - r.end);
    if (got < 0) r.failed = true;
    if (got <= 0) return false;
    r.end += static_cast<size_t>(got);
  }
  return true;
}

void Pwgheader(const uint8_t* bytes, cups_page_header2_t& h) {
  std::memcpy(&h, bytes, pwgheader);
  auto* word = reinterpret_cast<unsigned char*>(&h) + firstword;
  for (size_t i = 0; i < words; ++i, word += 4) {
    const uint32_t v = Get32(word);
    std::memcpy(word, &v, 4);
  }
  // The colour order and space are read as their enum types, which hold values up to 3 and
  // 63: larger ones stand as the largest, an order and a space the printer does not take.
  const uint32_t order = Get32(bytes + offsetof(cups_page_header2_t, cupsColorOrder));
  const uint32_t space = Get32(bytes + offsetof(cups_page_header2_t, cupsColorSpace));
  h.cupsColorOrder = static_cast<cups_order_t>(std::min<uint32_t>(order, 3));
  h.cupsColorSpace = static_cast<cups_cspace_t>(std::min<uint32_t>(space, 63));
}

void Appleheader(const Rasterreader& r, const uint8_t* b, cups_page_header2_t& h) {
  static const cups_cspace_t spaces[] = {CUPS_CSPACE_SW, CUPS_CSPACE_SRGB, CUPS_CSPACE_RGBW,
                                         CUPS_CSPACE_ADOBERGB, CUPS_CSPACE_W, CUPS_CSPACE_RGB,
                                         CUPS_CSPACE_CMYK};
  static const unsigned colours[] = {1, 3, 4, 3, 1, 3, 4};
  h = cups_page_header2_t{};
  std::strcpy(h.MediaClass, "PwgRaster");
  h.cupsBitsPerPixel = b[0];
  h.cupsColorSpace = b[1] < 7 ? spaces[b[1]] : CUPS_CSPACE_DEVICE1;
  h.cupsNumColors = b[1] < 7 ? colours[b[1]] : 1;
  h.cupsBitsPerColor = h.cupsBitsPerPixel / h.cupsNumColors;
  h.cupsWidth = Get32(b + 12);
  h.cupsHeight = Get32(b + 16);
  h.cupsBytesPerLine = static_cast<unsigned>(uint64_t{h.cupsWidth} * h.cupsBitsPerPixel / 8);
  h.cupsColorOrder = CUPS_ORDER_CHUNKED;
  h.HWResolution[0] = h.HWResolution[1] = Get32(b + 20);
  if (r.pagecount != 0xFFFFFFFFu) h.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = r.pagecount;
}

// The colour spaces whose "rest of the row" run fills with 0xFF, as libcups fills it.
bool Whitehigh(cups_cspace_t cs) {
  return cs == CUPS_CSPACE_W || cs == CUPS_CSPACE_RGB || cs == CUPS_CSPACE_SW ||
         cs == CUPS_CSPACE_SRGB || cs == CUPS_CSPACE_RGBW || cs == CUPS_CSPACE_ADOBERGB;
}

// The runs of a row from in into row (bytes), as libcups reads them, with the buffer's bytes
// known to last: at most one control byte a pixel and the row's bytes.
const uint8_t* Runs(const uint8_t* in, uint8_t* row, size_t bytes, unsigned unit, uint8_t white) {
  uint8_t* p = row;
  size_t left = bytes;
  while (left > 0) {
    const unsigned c = *in++;
    if (c == 128) {
      std::memset(p, white, left);
      break;
    }
    if (c & 128) {
      const size_t n = std::min(size_t{257u - c} * unit, left);
      std::memcpy(p, in, n);
      in += n, p += n, left -= n;
      continue;
    }
    const size_t n = std::min(size_t{c + 1} * unit, left);
    // A run shorter than a pixel ends the row's runs; the rest of the row stands.
    if (n < unit) break;
    if (unit == 1) {
      std::memset(p, *in, n);
    } else {
      std::memcpy(p, in, unit);
      for (size_t done = unit; done < n;) {
        const size_t k = std::min(done, n - done);
        std::memcpy(p + done, p, k);
        done += k;
      }
    }
    in += unit, p += n, left -= n;
  }
  return in;
}

// The next row of the page into r.row; false when the document ends first. A row's runs take
// at most 1 + bytes + bytes / unit bytes: with that much in the buffer they are read from it
// as they stand, else a byte at a time to the document's end.
bool Decode(Rasterreader& r) {
  const size_t bytes = r.row.size(), most = 1 + bytes + bytes / r.unit + 1;
  if (Fill(r, most)) {
    r.again = r.buffer[r.at];
    const uint8_t* in = r.buffer.data() + r.at + 1;
    r.at = static_cast<size_t>(Runs(in, r.row.data(), bytes, r.unit, r.white) - r.buffer.data());
  } else {
    // The document's last bytes, at the buffer's start (Fill moved them there) and zeros
    // past them: runs that reach the zeros were cut.
    const size_t have = r.end - r.at;
    if (have == 0) return false;
    std::fill(r.buffer.begin() + static_cast<long>(r.end), r.buffer.begin() + static_cast<long>(r.at + most), uint8_t{0});
    r.again = r.buffer[r.at];
    const uint8_t* from = r.buffer.data() + r.at;
    const size_t used = static_cast<size_t>(Runs(from + 1, r.row.data(), bytes, r.unit, r.white) - from);
    if (used > have) return false;
    r.at += used;
  }
  // 16-bit samples in the host's order, as libcups gives them.
  const cups_page_header2_t& h = r.header;
  if constexpr (std::endian::native == std::endian::little)
    if (h.cupsBitsPerColor == 16 || h.cupsBitsPerPixel == 12 || h.cupsBitsPerPixel == 16)
      for (size_t k = 0; k + 1 < r.row.size(); k += 2) std::swap(r.row[k], r.row[k + 1]);
  return true;
}

}  // namespace

bool Openraster(Rasterreader& r, Rasterinput input, void* context) {
  r = Rasterreader{};
  r.input = input, r.context = context;
  if (!Fill(r, 4)) return false;
  const uint8_t* sync = r.buffer.data();
  if (std::memcmp(sync, "RaS2", 4) == 0) {
    r.at = 4;
    return true;
  }
  if (!Fill(r, 12) || std::memcmp(sync = r.buffer.data(), "UNIRAST", 8) != 0) return false;
  r.apple = true;
  r.pagecount = Get32(sync + 8);
  r.at = 12;
  return true;
}

Rasterpart Readheader(Rasterreader& r, cups_page_header2_t& h) {
  // Rows the caller left unread are read through, so that the header is where it should be.
  for (bool same; r.rows > 0;)
    if (!Readrow(r, same)) return Rasterpart::cut;
  const size_t size = r.apple ? appleheader : pwgheader;
  if (!Fill(r, size)) return r.failed || r.end > r.at ? Rasterpart::cut : Rasterpart::end;
  if (r.apple) {
    Appleheader(r, r.buffer.data() + r.at, h);
  } else {
    Pwgheader(r.buffer.data() + r.at, h);
  }
  r.at += size;
  r.header = h;
  const unsigned bits = h.cupsColorOrder == CUPS_ORDER_CHUNKED ? h.cupsBitsPerPixel : h.cupsBitsPerColor;
  r.unit = std::max(1u, (bits + 7) / 8);
  r.white = Whitehigh(h.cupsColorSpace) ? 0xFF : 0x00;
  r.rows = h.cupsHeight;
  r.again = 0;
  return Rasterpart::page;
}

const uint8_t* Readrow(Rasterreader& r, bool& same) {
  same = false;
  if (r.rows == 0) return nullptr;
  if (r.again > 0) {
    --r.again, --r.rows;
    same = true;
    return r.row.data();
  }
  const unsigned bytes = r.header.cupsBytesPerLine;
  if (bytes == 0 || bytes > maxrowbytes || bytes % r.unit != 0) return nullptr;
  if (r.row.size() != bytes) r.row.assign(bytes, 0);
  if (!Decode(r)) {
    r.rows = 0;
    return nullptr;
  }
  --r.rows;
  return r.row.data();
}

long Readfd(void* fd, uint8_t* bytes, unsigned long n) {
  for (;;) {
    const ssize_t k = read(static_cast<int>(reinterpret_cast<intptr_t>(fd)), bytes, n);
    if (k >= 0 || errno != EINTR) return k;
  }
}
