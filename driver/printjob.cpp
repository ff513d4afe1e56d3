#include <cstdio>

#include "driver/codetext.h"
#include "driver/driver.h"
#include "printers/printer.h"
#include "windows/window.h"

bool printfailed = false;

namespace {

constexpr int16_t tabstops[] = {81, 161, 241, 321, 401, 481, 561};
constexpr Rect area{0, 0, 650, 25};

void Send(const char* bytes, size_t n) { std::fwrite(bytes, 1, n, prnstream); }

// The font behind a code: pinyin for bit 15, else the slot of bits 8 to 13 (bit 14 ignored).
// Null for slots 22 to 63 and for a slot left empty by loading.
Font* Fontof(GlyphCode code) {
  if (code & 0x8000) return fontset.pinyin;
  const int slot = code >> 8 & 0x3F;
  return slot < 22 ? fontset.table[slot] : nullptr;
}

// Moves the pen to the first stop right of it; past the last stop the pen stays.
void Tab(Window& w) {
  for (int16_t stop : tabstops) {
    if (stop > w.pen.x) {
      w.pen.x = stop;
      return;
    }
  }
}

// Draws the codes up to the first 0. A code with no font behind it draws nothing and leaves
// the pen where it is.
void Drawcodes(Window& w, const GlyphCode* codes) {
  for (; *codes != 0; ++codes) {
    if (*codes == tabcode) {
      Tab(w);
      continue;
    }
    Font* font = Fontof(*codes);
    if (!font) continue;
    w.font = font;
    Wputglyph(w, *codes & 0xFF);
  }
}

void Printlines(Window& w) {
  int16_t count = 0;
  int16_t status;
  while ((status = Readline(linebuf, codelinesize)) == statusok) {
    ++count;
    if (printerkind == 0 ? count > 29 : count > 22) {
      Send("\f", 1);
      count = 0;
    }
    // Clearwindow clears only the view; ink that a tall glyph left on the outer rows or
    // columns would print again under every later line, so the whole bitmap is cleared.
    Fillrect(w, Rect{0, 0, w.width, w.height}, 0);
    Clearwindow(w, 0);
    w.pen = Point{5, 17};
    Drawcodes(w, linebuf);
    if (printerkind == 0)
      Printlaser(w, area);
    else if (printerkind == 1)
      Printdots(w, area);
    else
      std::printf("Printer not supported\n");
  }
  if (status != statuseof) printfailed = true;
}

}  // namespace

int16_t Printfile(const char* name) {
  if (Openread(name) != statusok) {
    std::printf("File %s not found\n", name);
    printfailed = true;
    return 0;
  }
  std::printf("Now printing %s...\n", name);
  prnstream = Printerstream();
  if (printerkind == 0) Send("\x1B" "E", 2);
  Send("\r\n", 2);
  const Point size{650, 25};
  Window* w = Newwindow(&size);
  if (w == nowindow) {
    // No window to render into: the job ends here, framed as usual.
    std::fputs("Cannot allocate line window\n", stderr);
    printfailed = true;
  } else {
    Printlines(*w);
    Freewindow(w);
  }
  if (printerkind == 0) Send("\x1B" "E", 2);
  std::fflush(prnstream);
  Closefile();
  return 0;
}
