#pragma once
// Drawing utilities for Windows text, rectangles and colours.
#include <string>

#include "UI/UI_Types.h"
#include "UI/UI_WinUser.h"

struct XCHG_TextSize {
    double width = 0.0;
    double height = 0.0;
};

// The size of the text in Windows' default GUI font: width = extent +
// overhang, height = font height + external leading. A failure to measure
// is an ERROR trace and measures (0, 0).
XCHG_TextSize XCHG_GetTextSize(const std::string& text, HDC dc);

// Pads the text with the pad character until it is about as wide as the
// target (pixels, in the window's default GUI font): n = the pad characters
// that fit in half of the missing width; mode 0 appends 2n, mode 1 puts 2n
// in front, mode 2 puts n on each side. Other modes are a fatal trace.
std::string XCHG_PadText(const std::string& text, ASUns16 targetWidth, HWND window, char pad, int mode);

// "(left, top)-(right, bottom)" in a process-wide buffer, also copied into
// buffer (cut to fit, always terminated) when one with a positive size is given.
const char* XCHG_RectToText(const AVDevRect& rect, char* buffer, int size);

// Edge flags of a point near a rectangle: 1 top, 2 left, 4 bottom, 8 right,
// 15 inside; tolerance 3.
unsigned char XCHG_HitTestRectEdges(int x, int y, const AVDevRect& rect);
// The same with tolerance 1; a point more than 1 outside on either axis gives 0.
unsigned char XCHG_HitTestRectEdgesStrict(int x, int y, const AVDevRect& rect);
// True when both coordinates differ by at most 3.
bool XCHG_PointsNear(int x1, int y1, int x2, int y2);

// Windows' colour dialog, fully open, from the colour whose 8-bit components
// are the high bytes of the inputs; 16 custom colours are kept between
// calls. When confirmed, each output is the chosen component shifted left by
// 8, otherwise the outputs keep the inputs. True when confirmed.
bool XCHG_ChooseColor(ASUns16 red, ASUns16 green, ASUns16 blue, HWND owner, ASUns16& outRed, ASUns16& outGreen,
                      ASUns16& outBlue);
