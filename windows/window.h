#pragma once
// Text windows: a bitmap of their own with a view, a pen, a font, a style and a caret, drawn
// either into their own bitmap (off-screen) or onto screen at their origin (displayed).
//
// Displayed windows share the EGA planes: plane 0 holds the picture, plane 2 the caret. The
// resting state is write planes 1 and read plane 0; every operation that selects other planes
// returns to it.
#include <cstdint>

#include "display/modes.h"
#include "fonts/font.h"
#include "graphics/graphics.h"

// The window begins with its Bitmap and is handed as that Bitmap to the bitmap operations.
struct Window : Bitmap {
  Rect view;
  Point origin;
  Point pen;
  Font* font;
  uint8_t style;
  uint16_t flags;
  uint8_t caret;
  Font* caretfont;
  Point caretpos;
};

// Bits of Window::flags.
constexpr uint16_t onscreen = 0x0001;
constexpr uint16_t careton = 0x0002;
constexpr uint16_t scrolled = 0x0004;
constexpr uint16_t wrapped = 0x0008;

// Scratch rectangle in screen coordinates.
extern Rect screenclip;

// Newwindow's answer when memory runs out: every bit of the pointer set.
inline Window* const nowindow = reinterpret_cast<Window*>(~static_cast<uintptr_t>(0));

// size->x wide (rounded up to a multiple of 8), size->y high, with one spare row; view
// {1, 1, width - 2, height - 2}. Returns nowindow when memory runs out.
Window* Newwindow(const Point* size);
void Clearwindow(Window& window, uint16_t pattern);
void Freewindow(Window* window);
void Wputglyph(Window& window, uint16_t code);
// The glyphs one after the other, each as Wputglyph draws it with its font in the window's
// (which stays as it is), through Drawglyphs and its cells (which may be null).
void Wputglyphs(Window& window, const Fontglyph* glyphs, int n, Glyphcells* cells);
void Wshowcaret(Window& window);
void Whidecaret(Window& window);

void Wputc(Window& window, uint8_t ch, int16_t raw);
void Wputs(Window& window, const char* text);
void Wscroll(Window& window, int16_t margin, int16_t count);
void Wmoveto(Window& window, int16_t x, int16_t y);

void Wframe(Window& window);
void Wswap(Window& window);
int16_t Wropbits(const Bitmap* src, Point srcpt, Window& window, Rect rect, uint16_t op,
                 uint16_t pattern, uint16_t mode);
