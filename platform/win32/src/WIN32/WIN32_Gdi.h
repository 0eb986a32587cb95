#pragma once
// Device-independent bitmaps, device-dependent bitmaps, memory device
// contexts and blits, as an in-memory model. Failures return 0 or FALSE and
// set the thread's last error, as the Windows calls of the same names do.
#include "WIN32/WIN32_Types.h"

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Fills buffer with the object's description: a BITMAP, or for a section
// with size >= sizeof(DIBSECTION) a DIBSECTION. Returns the bytes written, 0
// on failure. With a null buffer returns the size of the description.
int GetObjectA(HGDIOBJ object, int size, void* buffer);
BOOL DeleteObject(HGDIOBJ object);
// Copies up to count bytes of the bitmap's rows, top row first, each row
// bmWidthBytes long. Returns the bytes copied.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a bitmap into a memory device context and returns the bitmap it
// replaces (a context starts with a 1 x 1 stock bitmap). A bitmap can be
// selected into one context at a time.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);

// Copies with scaling (nearest pixel), between bitmaps of 24 or 32 bits per
// pixel; a negative or zero size copies nothing.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
// As StretchBlt, but source pixels of the transparent colour are left out.
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent);

constexpr int DEFAULT_GUI_FONT = 17;
constexpr int SYSTEM_FONT = 13;
HGDIOBJ GetStockObject(int object);

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
};
// The extent of a text in the context's font.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
