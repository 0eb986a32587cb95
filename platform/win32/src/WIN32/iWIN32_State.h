#pragma once
// Shared state of the in-memory model.
#include <map>
#include <memory>
#include <mutex>

#include "WIN32/WIN32_Model.h"

struct iWIN32_Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;
    bool topDown = true;
    bool section = false;
    BITMAPINFOHEADER header{};
    std::unique_ptr<BYTE[]> pixels;
    std::size_t size = 0;
    HDC selectedInto = 0;
};

struct iWIN32_DC {
    HBITMAP selected = 0;  // 0: the stock bitmap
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
};

iWIN32_State& iWIN32_GetState();
// True (and last error set) when an injected failure of call is due.
bool iWIN32_ShouldFail(WIN32_Call call);
// The handle of the stock 1 x 1 bitmap that new contexts start with.
constexpr HBITMAP iWIN32_StockBitmap = 1;
