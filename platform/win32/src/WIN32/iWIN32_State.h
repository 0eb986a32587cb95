#pragma once
// Shared state of the in-memory model.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "WIN32/WIN32_Model.h"

// Frees a pixel store: large stores are mapped memory, small ones come
// from the heap.
struct iWIN32_FreePixels {
    std::size_t mapped = 0;  // bytes mapped; 0 for a store from the heap
    void operator()(BYTE* p) const;
};
using iWIN32_Pixels = std::unique_ptr<BYTE[], iWIN32_FreePixels>;

// A zeroed pixel store of size bytes; null when there is no memory for it.
iWIN32_Pixels iWIN32_AllocatePixels(std::size_t size);

struct iWIN32_Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;
    bool topDown = true;
    bool section = false;
    BITMAPINFOHEADER header{};
    iWIN32_Pixels pixels;
    std::size_t size = 0;
    HDC selectedInto = 0;
    // A fill of every pixel of a 32-bit bitmap with fillPixel, not written
    // yet: it is written before the pixels are first read or partly
    // written, unless the one who takes it writes every pixel itself.
    bool fillPending = false;
    std::uint32_t fillPixel = 0;
};

// Writes the pending fill of a bitmap, if any (callers hold the mutex).
void iWIN32_ApplyPendingFill(iWIN32_Bitmap& bitmap);

// Stock objects: the 1 x 1 bitmap new contexts start with, and two fonts.
constexpr HBITMAP iWIN32_StockBitmap = 1;
constexpr HFONT iWIN32_StockGuiFont = 2;
constexpr HFONT iWIN32_StockSystemFont = 3;

struct iWIN32_DC {
    HBITMAP selected = 0;  // 0: the stock bitmap
    HFONT font = iWIN32_StockSystemFont;
};

struct iWIN32_State {
    std::recursive_mutex mutex;
    std::map<HANDLE, iWIN32_Bitmap> bitmaps;
    std::map<HANDLE, iWIN32_DC> dcs;
    HANDLE next = 0x100;
    std::size_t allocationLimit = std::size_t(1) << 30;
    int screenWidth = 1920;
    int screenHeight = 1080;
    struct Failure {
        unsigned skip;
        DWORD error;
    };
    std::multimap<WIN32_Call, Failure> failures;
    // clipboard
    bool clipboardOpen = false;
    std::map<UINT, HANDLE> clipboardData;
    // text metrics of the model's fonts
    std::map<unsigned char, int> charWidths;  // widths other than the default
    // the tick count: real time since start, or a virtual clock once set
    bool virtualTicks = false;
    DWORD ticks = 0;
};

iWIN32_State& iWIN32_GetState();
// True (and last error set) when an injected failure of call is due.
bool iWIN32_ShouldFail(WIN32_Call call);
// A new handle, unique among all objects of the model (callers hold the mutex).
HANDLE iWIN32_NewHandle();
// The string file information of a file (from a module's VERSION resources).
void iWIN32_SetVersionStrings(const std::wstring& path, const std::map<std::string, std::wstring>& strings);
