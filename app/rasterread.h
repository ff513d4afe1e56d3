#pragma once
// PWG and Apple raster documents read here, for speed: libcups' reader decodes every row a
// byte at a time and copies each repeat of a row again (0.18 s of a 20-page grey job's
// 0.21 s; this reader takes 0.01 s).
// The formats are PWG 5102.4's ("RaS2", a 1796-byte big-endian header a page) and Apple's
// ("UNIRAST", a page count, a 32-byte header a page), both with the same row compression: a
// byte that repeats the row (1 to 256 times), then runs of one pixel repeated 1 to 128 times
// or 1 to 128 pixels as they are, or 128, the rest of the row white; a pixel is
// (bits a pixel + 7) / 8 bytes. Headers come out as libcups' cups_page_header2_t, with the
// fields libcups fills for these formats (Apple's colour space mapped as libcups maps it, and
// Apple's page count given as the PWG total page count); runs that overshoot a row are cut to
// it, and 16-bit samples come in the host's byte order, as libcups gives them.
//
// A row is decoded once, however often it repeats: Readrow says so, and gives the same
// bytes. The caller checks a header (rasterpages.h) before its first row is read: the reader
// allocates one row of the header's bytes a line, refusing more than maxrowbytes.
//
// Ends: a document that ends at a page boundary has ended; one that ends inside a header or a
// page is cut. Reads that fail are cut too.
#include <cups/raster.h>

#include <cstdint>
#include <vector>

constexpr unsigned maxrowbytes = 1u << 24;

// Reads up to n bytes into bytes: the count, 0 at the end, -1 on a failure.
using Rasterinput = long (*)(void* context, uint8_t* bytes, unsigned long n);

struct Rasterreader {
  Rasterinput input = nullptr;
  void* context = nullptr;
  bool apple = false;
  unsigned pagecount = 0;  // Apple's file header; 0 when unknown
  std::vector<uint8_t> buffer;
  size_t at = 0, end = 0;  // the buffer's unread bytes
  bool failed = false;     // a read failed or came short
  cups_page_header2_t header{};
  unsigned unit = 1;       // bytes a pixel
  uint8_t white = 0xFF;    // what the "rest of the row" run fills with
  std::vector<uint8_t> row;
  unsigned rows = 0;       // rows of the page still to give
  unsigned again = 0;      // times the row in hand is still to be given
};

enum class Rasterpart { page, end, cut };

// Reads the document's opening bytes. False when they are neither format's.
bool Openraster(Rasterreader& r, Rasterinput input, void* context);
// The next page's header into h: page, or end after the last page, or cut.
Rasterpart Readheader(Rasterreader& r, cups_page_header2_t& h);
// The next row of the page (cupsBytesPerLine bytes, valid until the next call), or null when
// the document is cut before the page ends, the header's row is over maxrowbytes or the rows
// are all read. same is set when the row is the one given last.
const uint8_t* Readrow(Rasterreader& r, bool& same);

// A Rasterinput for a file descriptor, the descriptor cast to the context.
long Readfd(void* fd, uint8_t* bytes, unsigned long n);
