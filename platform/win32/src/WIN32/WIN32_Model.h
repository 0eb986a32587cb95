#pragma once
// Access to the in-memory model for the substitute host and for tests: the
// pixels behind a device context, the screen size, counts of live objects,
// injected failures, version resources and file types.
#include <cstddef>
#include <cstdint>
#include <string>

#include "WIN32/WIN32_Types.h"

// The pixels of a bitmap: rows of stride bytes, row 0 at the top.
struct WIN32_PixelAccess {
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bitsPerPixel = 0;
    bool topDown = true;  // false: row 0 of the image is the last row in memory
    // Address of image row y (0 at the top).
    BYTE* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }
};

// A new handle, unique among all handles of the model (windows of the
// user-interface model share the numbering).
HANDLE WIN32_NewHandle();

// The bitmap that a device context has selected (0 for the stock bitmap or an
// unknown context).
HBITMAP WIN32_GetSelectedBitmap(HDC dc);
// The pixels of a bitmap; false for an unknown handle.
bool WIN32_GetBitmapPixels(HBITMAP bitmap, WIN32_PixelAccess& access);

// Every pixel of a 32-bit bitmap becomes `pixel`, written only when the
// pixels are next read or partly written (through the model's calls or the
// bits of its section, see WIN32_ApplyDeferredFill), so that a drawing that
// covers the bitmap can take the fill and write each pixel once. False (and
// nothing done) for an unknown handle or another depth.
bool WIN32_DeferBitmapFill(HBITMAP bitmap, std::uint32_t pixel);
// Writes a bitmap's deferred fill now; holders of a section's bits call it
// before they use them.
void WIN32_ApplyDeferredFill(HBITMAP bitmap);
// Takes a bitmap's deferred fill without writing it: true, with its pixel,
// when there was one; the caller then writes every pixel of the bitmap.
bool WIN32_TakeDeferredFill(HBITMAP bitmap, std::uint32_t& pixel);

void WIN32_SetScreenSize(int width, int height);

// Live bitmaps and device contexts (stock objects not counted).
std::size_t WIN32_GetLiveObjectCount();

// Calls whose failure can be injected.
enum class WIN32_Call {
    CreateDIBSection,
    CreateBitmap,
    CreateCompatibleDC,
    SelectObject,
    BitBlt,
    OpenClipboard,
    EmptyClipboard,
    SetClipboardData,
    SHGetSpecialFolderLocation,
    SHGetPathFromIDList,
    CreateDirectory,
    GetTextExtentPoint32,
    GetTextMetrics,
};
// The call fails (with error as last error) after skip more successful calls;
// once only.
void WIN32_InjectFailure(WIN32_Call call, unsigned skip = 0, DWORD error = ERROR_NOT_ENOUGH_MEMORY);
void WIN32_ClearInjectedFailures();

// Largest bitmap the model allocates, in bytes (default 1 GiB); larger ones
// fail with ERROR_NOT_ENOUGH_MEMORY.
void WIN32_SetAllocationLimit(std::size_t bytes);

// Deletes every bitmap and context, empties and closes the clipboard, clears
// injected failures and restores the defaults.
void WIN32_ResetModel();

void WIN32_SetFileVersion(const std::wstring& path, DWORD versionMS, DWORD versionLS);
void WIN32_SetFileVersionString(const std::wstring& path, const std::string& key, const std::wstring& value);
void WIN32_RegisterFileType(const std::wstring& extension, const std::wstring& typeName);

// Text metrics of the model's fonts (both stock fonts measure alike): every
// character is 6 pixels wide unless set otherwise here, a line 13 pixels
// high, with no external leading and no overhang.
void WIN32_SetCharWidth(unsigned char c, int width);
void WIN32_ResetCharWidths();

// The tick count (GetTickCount): milliseconds of real time by default; once
// set, a virtual clock that moves only when advanced.
void WIN32_SetTickCount(DWORD ticks);
void WIN32_AdvanceTickCount(DWORD milliseconds);
void WIN32_UseRealTickCount();
