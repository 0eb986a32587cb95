/*
 * Drives the WIN32 model through its Win32-style calls and checks the results: bitmaps and device
 * contexts first, then the clipboard, injected failures, system information and thread ids. The
 * model's state is shared by the whole process, so the fixture resets it around every test. Bitmap
 * tests write through the pointer a section hands out and read back by another route, such as
 * pixel access, to show that both reach the same memory. Several tests expect no live objects at
 * the end, so they must release what they made before that count.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "WIN32/WIN32_Clipboard.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"
#include "WIN32/WIN32_System.h"

namespace {

// A failed ASSERT leaves a test body at once and skips its deletes; the reset in TearDown still
// runs then, so the next test does not inherit the objects.
class Win32Model : public ::testing::Test {
protected:
    void SetUp() override { WIN32_ResetModel(); }
    void TearDown() override { WIN32_ResetModel(); }

    // Passes width, height and depth on unchecked, so tests can also ask for bitmaps that must be
    // refused. A negative h asks for rows stored top down, a positive one for bottom up. bits may
    // be null when no pointer is needed.
    static HBITMAP Section(int w, int h, void** bits, int bpp = 32) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
        info.bmiHeader.biCompression = BI_RGB;
        return CreateDIBSection(0, &info, DIB_PAL_COLORS, bits, 0, 0);
    }
};

TEST_F(Win32Model, SectionDescribesItselfAndRowsRunTopDown) {
    void* bits = nullptr;
    HBITMAP bm = Section(3, -2, &bits);
    ASSERT_NE(bm, 0u);
    ASSERT_NE(bits, nullptr);
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectA(bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 3);
    EXPECT_EQ(ds.dsBm.bmHeight, 2);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
    BITMAP b{};
    EXPECT_EQ(GetObjectA(bm, sizeof b, &b), static_cast<int>(sizeof b));
    EXPECT_EQ(b.bmBitsPixel, 32);

    // A 24-bit row of 3 pixels is padded to 12 bytes; odd widths pad too.
    HBITMAP bm24 = Section(5, 1, nullptr, 24);
    ASSERT_EQ(GetObjectA(bm24, sizeof b, &b), static_cast<int>(sizeof b));
    // 5 pixels x 3 bytes are 15 bytes, rounded up to the next multiple of 4.
    EXPECT_EQ(b.bmWidthBytes, 16);

    static_cast<std::uint32_t*>(bits)[3] = 0x11223344;  // row 1, column 0
    WIN32_PixelAccess px;
    ASSERT_TRUE(WIN32_GetBitmapPixels(bm, px));
    EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(px.Row(1)), 0x11223344u);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_TRUE(DeleteObject(bm24));
    EXPECT_FALSE(DeleteObject(bm));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A positive height stores the bottom row first, while Row() counts from the top in either layout.
// With two rows, the word at offset 0 is therefore in Row(1).
TEST_F(Win32Model, BottomUpSectionKeepsLastRowFirst) {
    void* bits = nullptr;
    HBITMAP bm = Section(1, 2, &bits);
    static_cast<std::uint32_t*>(bits)[0] = 7;  // first in memory = bottom row
    WIN32_PixelAccess px;
    ASSERT_TRUE(WIN32_GetBitmapPixels(bm, px));
    EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(px.Row(1)), 7u);
}

// Pixel stores of every size start zeroed and hold their last byte; stores
// of page-size bitmaps (mapped memory) and small ones (heap) blit into each
// other and are given back when deleted, over several rounds.
TEST_F(Win32Model, StoresOfEverySizeStartZeroedAndHoldEveryByte) {
    // The order matters: the blit below picks entries 2 and 3 by index. 1023 x 1023 x 4 is
    // 4,186,116 bytes, just under 4 MiB, and 1024 x 1024 x 4 is exactly 4 MiB, so these two sit on
    // either side of that size.
    struct Case {
        int w, h;
    } cases[] = {{1, 1}, {1023, -1023}, {1024, -1024}, {2480, -3508}, {1275, 1650}};
    // Stores are full of 0x5A when deleted, so from the second round on, memory reused without
    // clearing would show up in the zero check.
    for (int round = 0; round < 3; ++round) {
        std::vector<HBITMAP> made;
        for (const Case& c : cases) {
            void* bits = nullptr;
            HBITMAP bm = Section(c.w, c.h, &bits);
            ASSERT_NE(bm, 0u) << c.w << "x" << c.h;
            const std::size_t size = static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h < 0 ? -c.h : c.h) * 4;
            const unsigned char* p = static_cast<const unsigned char*>(bits);
            std::size_t nonZero = 0;
            // Samples every 509th byte to keep the check short. 509 leaves remainder 1 when
            // divided by 4, so successive samples move through the four bytes of a pixel. The last
            // byte is added separately because the stride may miss it.
            for (std::size_t i = 0; i < size; i += 509) nonZero += p[i] != 0;
            EXPECT_EQ(nonZero + p[size - 1], 0u) << c.w << "x" << c.h;
            std::memset(bits, 0x5A, size);
            made.push_back(bm);
        }
        // The largest into the smallest and back: rows of both stores are sound.
        HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
        HGDIOBJ oldA = SelectObject(a, made[3]), oldB = SelectObject(b, made[2]);
        // The source rectangle ends exactly at the far corner of the 2480 x 3508 bitmap: 1456 +
        // 1024 = 2480 and 2484 + 1024 = 3508.
        EXPECT_TRUE(BitBlt(b, 0, 0, 1024, 1024, a, 1456, 2484, SRCCOPY));
        WIN32_PixelAccess px;
        ASSERT_TRUE(WIN32_GetBitmapPixels(made[2], px));
        EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(px.Row(1023))[1023], 0x5A5A5A5Au);
        SelectObject(a, oldA);
        SelectObject(b, oldB);
        DeleteDC(a);
        DeleteDC(b);
        for (HBITMAP bm : made) EXPECT_TRUE(DeleteObject(bm));
        EXPECT_EQ(WIN32_GetLiveObjectCount(), 0u);
    }
}

TEST_F(Win32Model, InvalidAndOversizedBitmapsFail) {
    // A negative width is an error, though a negative height is not. The last case asks for 100000
    // x 100000 x 4 = 40,000,000,000 bytes, more than 32 bits can hold; it must be reported as lack
    // of memory, not wrap to a smaller size.
    struct Case {
        int w, h, bpp;
        DWORD error;
    } cases[] = {{0, 1, 32, ERROR_INVALID_PARAMETER},
                 {1, 0, 32, ERROR_INVALID_PARAMETER},
                 {-4, 1, 32, ERROR_INVALID_PARAMETER},
                 {2, 2, 12, ERROR_INVALID_PARAMETER},
                 {100000, 100000, 32, ERROR_NOT_ENOUGH_MEMORY}};
    for (const Case& c : cases) {
        // Starts as a non-null value so that the check for nullptr proves that the failing call
        // cleared it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(Section(c.w, c.h, &bits, c.bpp), 0u) << c.w << "x" << c.h;
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(CreateBitmap(4, 4, 2, 32, nullptr), 0u);
    EXPECT_EQ(WIN32_GetLiveObjectCount(), 0u);
}

TEST_F(Win32Model, SelectBlitAndRestore) {
    void* sbits = nullptr;
    HBITMAP src = Section(4, -3, &sbits);
    auto* sp = static_cast<std::uint32_t*>(sbits);
    for (int i = 0; i < 12; ++i) sp[i] = 0xFF000000u + static_cast<std::uint32_t>(i);
    HBITMAP dst = CreateBitmap(4, 3, 1, 32, nullptr);
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HGDIOBJ oldA = SelectObject(a, src);
    HGDIOBJ oldB = SelectObject(b, dst);
    ASSERT_NE(oldA, 0u);
    ASSERT_NE(oldB, 0u);
    // A bitmap is in one context at a time; a selected bitmap is not deleted.
    EXPECT_EQ(SelectObject(b, src), 0u);
    EXPECT_FALSE(DeleteObject(src));

    ASSERT_TRUE(BitBlt(b, 1, 1, 10, 10, a, 0, 0, SRCCOPY));  // clipped to 3 x 2
    std::vector<std::uint32_t> out(12);
    ASSERT_EQ(GetBitmapBits(dst, 48, out.data()), 48);
    // Source pixels 0 to 2 land in row 1 from column 1 (entries 5 to 7), pixels 4 to 6 in row 2
    // (entries 9 to 11). The first row and column keep the zeros of a bitmap made without initial
    // bits.
    std::vector<std::uint32_t> want = {0, 0, 0, 0, 0, 0xFF000000, 0xFF000001, 0xFF000002,
                                       0, 0xFF000004, 0xFF000005, 0xFF000006};
    EXPECT_EQ(out, want);
    EXPECT_FALSE(BitBlt(b, 0, 0, 1, 1, a, 0, 0, 0x00EE0086));  // other raster operations are not modelled
    EXPECT_EQ(WIN32_GetSelectedBitmap(a), src);

    EXPECT_EQ(SelectObject(a, oldA), src);
    EXPECT_EQ(SelectObject(b, oldB), dst);
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_TRUE(DeleteObject(src));
    EXPECT_TRUE(DeleteObject(dst));
    EXPECT_EQ(WIN32_GetLiveObjectCount(), 0u);
}

// A deferred fill is written before the pixels are read or partly written,
// or taken whole by a caller that writes every pixel itself.
TEST_F(Win32Model, DeferredFillIsWrittenWhenFirstNeededOrTaken) {
    void* bits = nullptr;
    HBITMAP bm = Section(3, -2, &bits);
    // p reaches the pixels directly, past the model, so looking through it does not trigger a
    // pending fill.
    auto* p = static_cast<std::uint32_t*>(bits);
    const std::vector<std::uint32_t> filled(6, 0xFFFFFFFFu);
    std::vector<std::uint32_t> out(6);
    // Each case is one way of reaching the pixels that must write the fill first. An ASSERT inside
    // a lambda ends only that lambda, so the loop still runs the checks after it.
    struct Case {
        const char* how;
        std::function<void()> read;
    } cases[] = {
        {"pixel access", [&] {
             WIN32_PixelAccess px;
             ASSERT_TRUE(WIN32_GetBitmapPixels(bm, px));
         }},
        {"bitmap bits", [&] { ASSERT_EQ(GetBitmapBits(bm, 24, out.data()), 24); }},
        {"section description", [&] {
             DIBSECTION ds{};
             ASSERT_NE(GetObjectA(bm, sizeof ds, &ds), 0);
         }},
        {"holder of the bits", [&] { WIN32_ApplyDeferredFill(bm); }},
    };
    for (const Case& c : cases) {
        std::fill(p, p + 6, 0u);
        ASSERT_TRUE(WIN32_DeferBitmapFill(bm, 0xFFFFFFFFu));
        EXPECT_EQ(p[0], 0u) << c.how;  // nothing written yet
        c.read();
        EXPECT_EQ(std::vector<std::uint32_t>(p, p + 6), filled) << c.how;
        std::uint32_t pixel = 0;
        EXPECT_FALSE(WIN32_TakeDeferredFill(bm, pixel)) << c.how;
    }
    // A blit into part of the bitmap fills the rest first.
    void* sbits = nullptr;
    HBITMAP src = Section(1, -1, &sbits);
    *static_cast<std::uint32_t*>(sbits) = 0xFF123456u;
    ASSERT_TRUE(WIN32_DeferBitmapFill(bm, 0xFFFFFFFFu));
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HGDIOBJ oldA = SelectObject(a, src), oldB = SelectObject(b, bm);
    // Column 1 of row 1 in a bitmap 3 pixels wide is word 1 x 3 + 1 = 4. Pixel 0 lies outside the
    // blit and must show the fill.
    ASSERT_TRUE(BitBlt(b, 1, 1, 1, 1, a, 0, 0, SRCCOPY));
    EXPECT_EQ(p[4], 0xFF123456u);
    EXPECT_EQ(p[0], 0xFFFFFFFFu);
    SelectObject(a, oldA);
    SelectObject(b, oldB);
    DeleteDC(a);
    DeleteDC(b);
    // Taken, the fill is the taker's to write: nothing is written for it.
    std::fill(p, p + 6, 7u);
    ASSERT_TRUE(WIN32_DeferBitmapFill(bm, 0xFF00FF00u));
    std::uint32_t pixel = 0;
    // Taking hands over the colour and cancels the fill. The pixel access below would write a
    // pending one, so the surviving 7s show that none is left.
    EXPECT_TRUE(WIN32_TakeDeferredFill(bm, pixel));
    EXPECT_EQ(pixel, 0xFF00FF00u);
    WIN32_PixelAccess px;
    ASSERT_TRUE(WIN32_GetBitmapPixels(bm, px));
    EXPECT_EQ(p[0], 7u);
    // Only 32-bit bitmaps defer their fill.
    void* bits24 = nullptr;
    HBITMAP rgb = Section(2, -2, &bits24, 24);
    EXPECT_FALSE(WIN32_DeferBitmapFill(rgb, 0xFFFFFFFFu));
    EXPECT_FALSE(WIN32_DeferBitmapFill(0x7777, 0xFFFFFFFFu));
    EXPECT_TRUE(DeleteObject(rgb));
    EXPECT_TRUE(DeleteObject(src));
    EXPECT_TRUE(DeleteObject(bm));
}

TEST_F(Win32Model, ClipboardOwnsItsBitmapAndKeepsTheLast) {
    HBITMAP first = CreateBitmap(2, 2, 1, 32, nullptr);
    HBITMAP second = CreateBitmap(1, 1, 1, 32, nullptr);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, first), 0u);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_FALSE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_BITMAP, first), first);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, second), second);  // replaces and deletes the first
    EXPECT_EQ(GetObjectA(first, 0, nullptr), 0);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), second);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), second);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_BITMAP), 0u);
    EXPECT_TRUE(CloseClipboard());
    // The test deletes neither bitmap itself: the clipboard took both over, deleted the first on
    // replacement and the second on emptying.
    EXPECT_EQ(WIN32_GetLiveObjectCount(), 0u);
}

TEST_F(Win32Model, InjectedFailuresFireOnceAfterSkips) {
    // A skip count of 1 lets the first call through, makes the second fail with the given error
    // and is then used up, so the third succeeds.
    WIN32_InjectFailure(WIN32_Call::CreateCompatibleDC, 1, ERROR_ACCESS_DENIED);
    HDC a = CreateCompatibleDC(0);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(CreateCompatibleDC(0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HDC c = CreateCompatibleDC(0);
    EXPECT_NE(c, 0u);
    DeleteDC(a);
    DeleteDC(c);
}

TEST_F(Win32Model, MetricsErrorsVersionsAndTypes) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    WIN32_SetScreenSize(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);

    SetLastError(42);
    EXPECT_EQ(GetLastError(), 42u);
    wchar_t buf[128];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             ERROR_INVALID_HANDLE, 0, buf, 128, nullptr);
    // The returned length leaves out the terminator. The text has 24 characters, so the call below
    // with room for 5 returns 0 rather than a cut message.
    EXPECT_EQ(std::wstring(buf, n), L"The handle is invalid.\r\n");
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 999999, 0, buf, 128, nullptr), 0u);
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_INVALID_HANDLE, 0, buf, 5, nullptr), 0u);

    std::vector<std::wstring> self = CommandLineToArgvW(L"");
    ASSERT_EQ(self.size(), 1u);
    EXPECT_FALSE(self[0].empty());
    EXPECT_EQ(CommandLineToArgvW(L"a \"b c\"  d"), (std::vector<std::wstring>{L"a", L"b c", L"d"}));

    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeW(L"/x/app", &handle), 0u);
    // Each word packs two 16-bit parts, so these stand for version 6.0.1.2. Before this call the
    // path has no version data.
    WIN32_SetFileVersion(L"/x/app", 0x00060000, 0x00010002);
    DWORD size = GetFileVersionInfoSizeW(L"/x/app", &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(L"/x/app", handle, size, data.data()));
    void* value = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &len));
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(value)->dwFileVersionLS, 0x00010002u);

    SHFILEINFOW info;
    ASSERT_NE(SHGetFileInfoW(L"/a/b.PDF", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                             SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES), 0u);
    EXPECT_NE(info.szTypeName[0], 0);
    // Only a dot in the last path component starts an extension, so the folder a.b gives no type
    // name. SHGFI_USEFILEATTRIBUTES asks by name alone; the files need not exist.
    SHGetFileInfoW(L"/a.b/noext", FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    EXPECT_EQ(info.szTypeName[0], 0);
    WIN32_RegisterFileType(L".vrn", L"Vorn File");
    SHGetFileInfoW(L"x.vrn", FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    EXPECT_EQ(std::wstring(info.szTypeName), L"Vorn File");
}

TEST_F(Win32Model, ThreadIdsTellThreadsApart) {
    // The main thread's id is the process id; another thread has its own.
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(::getpid()));
    DWORD other = 0;
    // join() returns only after the thread has stored its id, so other can be read without a lock.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, GetCurrentThreadId());
}

}  // namespace
