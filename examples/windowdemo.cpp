// windowdemo: the window library at work on the emulated display. Opens three windows,
// frames them, writes text in every style, scrolls one past its bottom, shows and hides a
// caret, swaps a window off and on, and writes the screen as a PNG file.
//
// Usage: windowdemo [-c] file.png   (-c: a colour display, mode 0x10; else monochrome, 0x0F)
#include <cstdio>
#include <string>
#include <vector>

#include "base/options.h"
#include "display/bios.h"
#include "display/modes.h"
#include "display/screenshot.h"
#include "examples/demofont.h"
#include "version.h"
#include "windows/window.h"

namespace {

constexpr const char* usage = "usage: windowdemo [-c] file.png\n";

struct Demo {
  bool colour = false;
  std::string path;
};

// Fills demo from the command line; returns -1 to go on, else the exit status.
int Parse(int argc, char** argv, Demo& demo) {
  const Option table[] = {
      {"-c", nullptr, "a colour display (mode 0x10); else monochrome (mode 0x0F)",
       [&](const char*) {
         demo.colour = true;
         return std::string();
       }},
  };
  std::vector<std::string> operands;
  std::string error;
  switch (Parseoptions(table, argc, argv, 1, operands, error)) {
    case Parsed::help:
      std::printf("%sWrites a screenshot of windows on the emulated display.\n%s", usage,
                  Optionhelp(table).c_str());
      return 0;
    case Parsed::version:
      std::printf("windowdemo %s\n", glyphprint_version);
      return 0;
    case Parsed::error:
      std::fprintf(stderr, "windowdemo: %s\n%s", error.c_str(), usage);
      return 2;
    case Parsed::run:
      break;
  }
  if (operands.size() != 1) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  demo.path = operands[0];
  return -1;
}

Window* Open(int x, int y, int w, int h, Font* font, Font* caretfont) {
  Point size{static_cast<int16_t>(w), static_cast<int16_t>(h)};
  Window* win = Newwindow(&size);
  if (win == nowindow) return nullptr;
  win->origin = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  win->font = font;
  win->caretfont = caretfont;
  win->caret = 1;
  Wframe(*win);
  Wswap(*win);
  Clearwindow(*win, 0);
  return win;
}

// The demo itself: the windows, their text, the screenshot. Returns the exit status.
int Run(const Demo& demo) {
  const char* path = demo.path.c_str();
  videocard.monochrome = !demo.colour;
  videocard.switches = 9;
  Graphicsmode();
  Fillrect(screen, {0, 0, screen.width, screen.height}, 0x0A05);  // a dotted desktop

  Font* font = Demofont();
  Font* caret = Caretfont();
  Window* styles = Open(16, 16, 336, 150, font, caret);
  Window* log = Open(376, 16, 248, 110, font, caret);
  Window* note = Open(120, 190, 400, 140, font, caret);
  if (!styles || !log || !note) {
    std::fprintf(stderr, "windowdemo: cannot allocate a window\n");
    return 1;
  }

  Wputs(*styles, "@I Styles @N\n\n");
  Wputs(*styles, "Plain text, @iinverted@n and @uunderlined@n.\n");
  Wputs(*styles, "@HHighlighted@N on planes 0 and 2.\n");
  Wputs(*styles, "@BBold@N on plane 2 alone.\n");
  Wputs(*styles, "@I@UInverted and underlined@0.\n");
  Wputs(*styles, "\nThe style codes, each after an at sign:\n");
  // An at sign cannot pass through Wputs; Wputc draws it like any other character.
  for (const char* p = "@1 @I @2 @H @4 @B @8 @U @0 @N"; *p; ++p) Wputc(*styles, static_cast<uint8_t>(*p), 0);

  Wputs(*log, "@I Scrolling @N\n");
  char line[32];
  for (int i = 1; i <= 14; ++i) {
    std::snprintf(line, sizeof line, "Line %d of 14%s", i, i < 14 ? "\n" : "");
    Wputs(*log, line);
  }
  Wshowcaret(*log);
  Wputs(*log, " >");

  Wputs(*note, "@I Swap and caret @N\n\n");
  Wshowcaret(*note);
  Wputs(*note, "The caret follows the pen while it is on.");
  Whidecaret(*note);
  Wswap(*note);  // off: the desktop under it comes back
  Wswap(*note);  // on again, with its text
  Wputs(*note, "\nThis window went off the screen and came\nback with its text intact.");

  const int status = Screenshot(path) == 0 ? 0 : 1;
  if (status != 0) std::fprintf(stderr, "windowdemo: cannot write %s\n", path);
  Textmode();
  Freewindow(styles);
  Freewindow(log);
  Freewindow(note);
  Freefont(font);
  Freefont(caret);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Demo demo;
  if (const int status = Parse(argc, argv, demo); status >= 0) return status;
  return Run(demo);
}
