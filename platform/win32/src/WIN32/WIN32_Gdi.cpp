/*
 * Simulates bitmaps, memory device contexts, blits and text measuring in ordinary memory, with one
 * process-wide state behind a recursive mutex. Handles are keys into that state's tables: a
 * context records the bitmap selected into it, and the bitmap records the context, and both sides
 * must change together. Bitmap creation goes through MakeBitmap for its size checks and zeroed
 * store. A 32-bit bitmap may carry a deferred fill, so code that reads or partly writes pixels
 * first calls iWIN32_ApplyPendingFill. Calls that support injected failures ask iWIN32_ShouldFail
 * before they change a bitmap or context.
 */
#include "WIN32/WIN32_Gdi.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include "WIN32/WIN32_System.h"
#include "WIN32/iWIN32_State.h"

// The state is built on first use, so callers in other source files do not depend on the order of
// static initialisation.
iWIN32_State& iWIN32_GetState() {
    static iWIN32_State state;
    return state;
}

// Takes no lock itself; the caller must hold the state's mutex, as WIN32_NewHandle does.
HANDLE iWIN32_NewHandle() {
    iWIN32_State& s = iWIN32_GetState();
    HANDLE h = s.next++;
    // Zero means failure or no object to callers, so the counter skips it when it wraps.
    if (s.next == 0) s.next = 0x100;  // 32-bit handles wrap only in very long runs
    return h;
}

HANDLE WIN32_NewHandle() {
    std::lock_guard<std::recursive_mutex> lock(iWIN32_GetState().mutex);
    return iWIN32_NewHandle();
}

// Counts down and fires once. With skip 2, the first two calls lower it to 1 and 0 and succeed;
// the third finds 0, removes the entry, sets the error and reports the failure. The caller must
// hold the mutex.
bool iWIN32_ShouldFail(WIN32_Call call) {
    iWIN32_State& s = iWIN32_GetState();
    auto it = s.failures.find(call);
    if (it == s.failures.end()) return false;
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    // The error is copied out because erasing the entry invalidates the iterator.
    DWORD error = it->second.error;
    s.failures.erase(it);
    SetLastError(error);
    return true;
}

void iWIN32_FreePixels::operator()(BYTE* p) const {
    if (!p) return;
    // A non-zero value is the length of a mapping; zero marks a store from new[]. The two must not
    // be mixed up, since each needs its own way of release.
    if (mapped)
        munmap(p, mapped);
    else
        delete[] p;
}

iWIN32_Pixels iWIN32_AllocatePixels(std::size_t size) {
    // Stores of page-size bitmaps are mapped fresh, on 2 MB boundaries and
    // marked for large pages where the system offers them: the system gives
    // them zeroed (no pass to clear them), and touching them costs a page
    // fault per 2 MB rather than per 4 KB, which for a page drawn at print
    // resolutions was several times the cost of filling the pixels.
    constexpr std::size_t kLarge = std::size_t(4) << 20, kHuge = std::size_t(2) << 20;
    // With 4096-byte pages, a size of 5,000,000 is rounded up to 1221 pages, or 5,001,216 bytes.
    // Smaller stores than the threshold come from the heap below.
    if (size >= kLarge) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t length = (size + page - 1) / page * page;
        // The extra 2 MB guarantees that a 2 MB boundary with length bytes after it lies somewhere
        // in the mapping.
        void* p = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return iWIN32_Pixels();
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
        // Keep [aligned, aligned + length); give back the slack on both sides.
        if (aligned > start) munmap(p, aligned - start);
        // Head and tail slack add up to 2 MB: a mapping that starts 1 MB past a boundary gives
        // back 1 MB on each side, and one that starts on a boundary gives back 2 MB at the end.
        const std::size_t tail = kHuge - (aligned - start);
        if (tail) munmap(reinterpret_cast<void*>(aligned + length), tail);
        BYTE* store = reinterpret_cast<BYTE*>(aligned);
#ifdef MADV_HUGEPAGE
        // This is only a hint, so its result is ignored; the store works with small pages too.
        madvise(store, length, MADV_HUGEPAGE);
#endif
        // The deleter keeps the rounded length, not the requested size, because that is what
        // remains mapped.
        return iWIN32_Pixels(store, iWIN32_FreePixels{length});
    }
    BYTE* store = new (std::nothrow) BYTE[size];
    // Heap memory is cleared by hand so that new bitmaps start all zero on both paths.
    if (store) std::memset(store, 0, size);
    return iWIN32_Pixels(store, iWIN32_FreePixels{0});
}

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Makes the pixel store of a new bitmap; false (last error set) when it is
// invalid or too large.
bool MakeBitmap(iWIN32_Bitmap& bm, int width, int height, int bpp, bool topDown, int rowAlign) {
    iWIN32_State& s = iWIN32_GetState();
    if (width <= 0 || height <= 0 || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::size_t bitsPerRow = static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp);
    const std::size_t align = static_cast<std::size_t>(rowAlign);
    // Rounds the row up to a multiple of rowAlign bytes. Three pixels at 24 bits are 72 bits: with
    // alignment 4 this gives 103 / 32 * 4 = 12 bytes, with alignment 2 it gives 87 / 16 * 2 = 10.
    std::size_t stride = (bitsPerRow + align * 8 - 1) / (align * 8) * align;
    // Dividing the limit by the height, instead of multiplying stride by height, keeps the test
    // itself from overflowing. The first bound lets the stride fit in an int.
    if (stride > 0x7FFFFFFF || stride > s.allocationLimit / static_cast<std::size_t>(height)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    std::size_t size = stride * static_cast<std::size_t>(height);
    bm.pixels = iWIN32_AllocatePixels(size);
    if (!bm.pixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    bm.width = width;
    bm.height = height;
    bm.bitsPerPixel = bpp;
    bm.stride = static_cast<int>(stride);
    bm.topDown = topDown;
    bm.size = size;
    return true;
}

HANDLE NewHandle() { return iWIN32_NewHandle(); }

// The pointer refers into the state's table, so use it only while holding the mutex and before the
// bitmap is erased. Null means an unknown handle; the stock bitmap is handled apart by the callers
// that accept it.
iWIN32_Bitmap* FindBitmap(HGDIOBJ h) {
    auto& m = iWIN32_GetState().bitmaps;
    auto it = m.find(h);
    return it == m.end() ? nullptr : &it->second;
}

iWIN32_DC* FindDC(HDC h) {
    auto& m = iWIN32_GetState().dcs;
    auto it = m.find(h);
    return it == m.end() ? nullptr : &it->second;
}

}  // namespace

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
    Lock lock(iWIN32_GetState().mutex);
    // Cleared before anything can fail, so that a caller never sees a stale pointer after an
    // error.
    if (bits) *bits = nullptr;
    if (iWIN32_ShouldFail(WIN32_Call::CreateDIBSection)) return 0;
    // INT32_MIN is refused because its negation below would overflow an int.
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biPlanes != 1 ||
        info->bmiHeader.biCompression != BI_RGB || section != 0 || (dc != 0 && !FindDC(dc)) ||
        (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) || info->bmiHeader.biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    iWIN32_Bitmap bm;
    // A negative height means that the rows are stored top down; only its magnitude is the size.
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (!MakeBitmap(bm, h.biWidth, height, h.biBitCount, h.biHeight < 0, 4)) return 0;
    bm.section = true;
    bm.header = h;
    bm.header.biSizeImage = static_cast<DWORD>(bm.size);
    HBITMAP handle = NewHandle();
    // The address is read before bm is moved from; the store itself stays where it is when its
    // ownership passes to the table.
    void* p = bm.pixels.get();
    iWIN32_GetState().bitmaps.emplace(handle, std::move(bm));
    if (bits) *bits = p;
    return handle;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    Lock lock(iWIN32_GetState().mutex);
    if (iWIN32_ShouldFail(WIN32_Call::CreateBitmap)) return 0;
    if (planes != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    iWIN32_Bitmap bm;
    // Rows of device-dependent bitmaps are aligned to 16 bits.
    if (!MakeBitmap(bm, width, height, static_cast<int>(bitsPerPixel), true, 2)) return 0;
    // The caller's buffer must hold the full padded size, top row first: a 3 x 2 bitmap at 24 bits
    // reads 2 rows of 10 bytes.
    if (bits) std::memcpy(bm.pixels.get(), bits, bm.size);
    HBITMAP handle = NewHandle();
    iWIN32_GetState().bitmaps.emplace(handle, std::move(bm));
    return handle;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
    Lock lock(iWIN32_GetState().mutex);
    BITMAP desc{};
    DIBSECTION ds{};
    iWIN32_Bitmap* bm = FindBitmap(object);
    if (bm && bm->section) iWIN32_ApplyPendingFill(*bm);  // its bits are handed out
    // The stock bitmap has no table entry, so its description is made up here: 1 x 1, one bit per
    // pixel, rows of 2 bytes.
    if (object == iWIN32_StockBitmap) {
        desc = BITMAP{0, 1, 1, 2, 1, 1, nullptr};
    } else if (bm) {
        desc.bmType = 0;
        desc.bmWidth = bm->width;
        desc.bmHeight = bm->height;
        desc.bmWidthBytes = bm->stride;
        desc.bmPlanes = 1;
        desc.bmBitsPixel = static_cast<WORD>(bm->bitsPerPixel);
        // Only sections expose their pixels; other bitmaps report null and are read through
        // GetBitmapBits.
        desc.bmBits = bm->section ? bm->pixels.get() : nullptr;
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    bool isSection = bm && bm->section;
    if (!buffer) return isSection ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
    // A section asked for with a buffer too small for a DIBSECTION falls through and yields a
    // plain BITMAP if that fits.
    if (isSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
        ds.dsBm = desc;
        ds.dsBmih = bm->header;
        std::memcpy(buffer, &ds, sizeof ds);
        return sizeof ds;
    }
    if (size < static_cast<int>(sizeof(BITMAP))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::memcpy(buffer, &desc, sizeof desc);
    return sizeof desc;
}

BOOL DeleteObject(HGDIOBJ object) {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    // Deleting a stock object does nothing and counts as success, so callers need not tell stock
    // objects from their own.
    if (object == iWIN32_StockBitmap || object == iWIN32_StockGuiFont || object == iWIN32_StockSystemFont) return TRUE;
    iWIN32_Bitmap* bm = FindBitmap(object);
    if (!bm) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A bitmap selected into a context is not deleted.
    if (bm->selectedInto) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Clipboard entries for this bitmap are zeroed so that GetClipboardData cannot hand out a dead
    // handle and EmptyClipboard does not delete it a second time.
    for (auto& entry : s.clipboardData)
        if (entry.second == object) entry.second = 0;
    s.bitmaps.erase(object);
    return TRUE;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_Bitmap* bm = FindBitmap(bitmap);
    if (bm) iWIN32_ApplyPendingFill(*bm);
    if (!bm || count < 0 || !bits) {
        SetLastError(bm ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    // The count is cut to the bitmap's size, and the last row may be partial: with 2 rows of 12
    // bytes, a count of 15 copies 12 bytes and then 3.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), bm->size);
    BYTE* out = static_cast<BYTE*>(bits);
    std::size_t done = 0;
    for (int y = 0; y < bm->height && done < n; ++y) {
        // For a bottom-up bitmap, image row 0 is the last row in memory, so the row index is
        // mirrored to deliver the top row first.
        const BYTE* row = bm->pixels.get() + static_cast<std::size_t>(bm->topDown ? y : bm->height - 1 - y) * static_cast<std::size_t>(bm->stride);
        std::size_t part = std::min<std::size_t>(static_cast<std::size_t>(bm->stride), n - done);
        std::memcpy(out + done, row, part);
        done += part;
    }
    return static_cast<LONG>(done);
}

HDC CreateCompatibleDC(HDC dc) {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    if (iWIN32_ShouldFail(WIN32_Call::CreateCompatibleDC)) return 0;
    if (dc != 0 && !FindDC(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    HDC h = NewHandle();
    // The new context has nothing selected, which SelectObject reports as the stock bitmap. The dc
    // argument is only checked; nothing is taken over from it.
    s.dcs.emplace(h, iWIN32_DC{});
    return h;
}

BOOL DeleteDC(HDC dc) {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    iWIN32_DC* d = FindDC(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Frees the bitmap from the context so that it can be deleted or selected elsewhere; the
    // bitmap itself lives on.
    if (iWIN32_Bitmap* bm = FindBitmap(d->selected)) bm->selectedInto = 0;
    s.dcs.erase(dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Lock lock(iWIN32_GetState().mutex);
    if (iWIN32_ShouldFail(WIN32_Call::SelectObject)) return 0;
    iWIN32_DC* d = FindDC(dc);
    // Fonts are tracked apart from bitmaps, so selecting one leaves the selected bitmap alone and
    // returns the previous font.
    if (d && (object == iWIN32_StockGuiFont || object == iWIN32_StockSystemFont)) {
        HFONT previous = d->font;
        d->font = object;
        return previous;
    }
    iWIN32_Bitmap* bm = FindBitmap(object);
    if (!d || (!bm && object != iWIN32_StockBitmap)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Selecting a bitmap again into the context that already holds it is allowed.
    if (bm && bm->selectedInto && bm->selectedInto != dc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The context stores 0 for the stock bitmap. Callers get the stock handle instead, since 0
    // would mean failure, and can pass it back later to release their own bitmap.
    HGDIOBJ previous = d->selected ? d->selected : iWIN32_StockBitmap;
    // The old link must be cut before the new one is set: when the same bitmap is selected again,
    // both are one object and the last assignment has to win.
    if (iWIN32_Bitmap* old = FindBitmap(d->selected)) old->selectedInto = 0;
    d->selected = bm ? object : 0;
    if (bm) bm->selectedInto = dc;
    return previous;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    Lock lock(iWIN32_GetState().mutex);
    if (iWIN32_ShouldFail(WIN32_Call::BitBlt)) return FALSE;
    iWIN32_DC* dd = FindDC(dest);
    iWIN32_DC* sd = FindDC(src);
    if (!dd || !sd) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    iWIN32_Bitmap* db = FindBitmap(dd->selected);
    iWIN32_Bitmap* sb = FindBitmap(sd->selected);
    // A fill left pending on the destination would later overwrite the copied pixels, and one on
    // the source would leave old pixels to be copied.
    if (db) iWIN32_ApplyPendingFill(*db);
    if (sb) iWIN32_ApplyPendingFill(*sb);
    // The model copies between bitmaps of equal depth of whole bytes per pixel,
    // and converts between 24 and 32 bits per pixel.
    bool convert = db && sb && db->bitsPerPixel != sb->bitsPerPixel;
    bool convertible = convert && (db->bitsPerPixel == 24 || db->bitsPerPixel == 32) &&
                       (sb->bitsPerPixel == 24 || sb->bitsPerPixel == 32);
    if (rop != SRCCOPY || !db || !sb || (convert && !convertible) || db->bitsPerPixel < 8 ||
        sb->bitsPerPixel < 8 || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Clip the rectangle to both bitmaps.
    long long x0 = x, y0 = y, sx0 = srcX, sy0 = srcY, w = width, h = height;
    // Each cut moves the other rectangle by the same amount. With x = -3, srcX = 0 and width 10,
    // the source starts at 3 and 7 columns remain at x = 0. The source cuts that follow can only
    // raise x0 and y0, so these stay non-negative. The 64-bit values keep the sums from
    // overflowing.
    if (x0 < 0) { sx0 -= x0; w += x0; x0 = 0; }
    if (y0 < 0) { sy0 -= y0; h += y0; y0 = 0; }
    if (sx0 < 0) { x0 -= sx0; w += sx0; sx0 = 0; }
    if (sy0 < 0) { y0 -= sy0; h += sy0; sy0 = 0; }
    w = std::min({w, static_cast<long long>(db->width) - x0, static_cast<long long>(sb->width) - sx0});
    h = std::min({h, static_cast<long long>(db->height) - y0, static_cast<long long>(sb->height) - sy0});
    // A rectangle clipped away entirely is a success that copies nothing.
    if (w <= 0 || h <= 0) return TRUE;
    int dbpp = db->bitsPerPixel / 8, sbpp = sb->bitsPerPixel / 8;
    for (long long r = 0; r < h; ++r) {
        long long dy = y0 + r, sy = sy0 + r;
        BYTE* drow = db->pixels.get() + (db->topDown ? dy : db->height - 1 - dy) * db->stride;
        const BYTE* srow = sb->pixels.get() + (sb->topDown ? sy : sb->height - 1 - sy) * sb->stride;
        if (!convert) {
            // Source and destination may be the same bitmap, so the two spans of a row may
            // overlap, which memcpy does not allow.
            std::memmove(drow + x0 * dbpp, srow + sx0 * sbpp, static_cast<std::size_t>(w * dbpp));
            continue;
        }
        for (long long i = 0; i < w; ++i) {
            BYTE* d = drow + (x0 + i) * dbpp;
            const BYTE* s = srow + (sx0 + i) * sbpp;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // Here a 32-bit destination has a 24-bit source, which has no fourth byte to copy.
            if (dbpp == 4) d[3] = 0;
        }
    }
    return TRUE;
}

namespace {

// Nearest-pixel copy of a source rectangle onto a destination rectangle of
// 24- or 32-bit bitmaps; with keyOut set, source pixels of that colour are skipped.
BOOL Stretch(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
             int srcHeight, bool keyOut, COLORREF key, WIN32_Call call) {
    Lock lock(iWIN32_GetState().mutex);
    // The caller names the call to test; StretchBlt and TransparentBlt both pass BitBlt, so a
    // failure injected for BitBlt strikes whichever of the three comes next.
    if (iWIN32_ShouldFail(call)) return FALSE;
    iWIN32_DC* dd = FindDC(dest);
    iWIN32_DC* sd = FindDC(src);
    if (!dd || !sd) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    iWIN32_Bitmap* db = FindBitmap(dd->selected);
    iWIN32_Bitmap* sb = FindBitmap(sd->selected);
    if (db) iWIN32_ApplyPendingFill(*db);
    if (sb) iWIN32_ApplyPendingFill(*sb);
    auto depthOk = [](const iWIN32_Bitmap* b) { return b && (b->bitsPerPixel == 24 || b->bitsPerPixel == 32); };
    if (!depthOk(db) || !depthOk(sb)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return TRUE;
    const int dbpp = db->bitsPerPixel / 8, sbpp = sb->bitsPerPixel / 8;
    for (int r = 0; r < height; ++r) {
        long long dy = static_cast<long long>(y) + r;
        // Pixels outside either bitmap are skipped one by one instead of clipping the rectangle
        // first, which leaves the scale and the mapping of the remaining pixels unchanged.
        if (dy < 0 || dy >= db->height) continue;
        // Truncating division picks the source row. Stretching 2 rows to 4 reads rows 0, 0, 1, 1;
        // shrinking 4 to 2 reads rows 0 and 2. The product is 64-bit so that large sizes do not
        // overflow. Columns work alike.
        long long sy = srcY + static_cast<long long>(r) * srcHeight / height;
        if (sy < 0 || sy >= sb->height) continue;
        BYTE* drow = db->pixels.get() + (db->topDown ? dy : db->height - 1 - dy) * db->stride;
        const BYTE* srow = sb->pixels.get() + (sb->topDown ? sy : sb->height - 1 - sy) * sb->stride;
        for (int c = 0; c < width; ++c) {
            long long dx = static_cast<long long>(x) + c;
            if (dx < 0 || dx >= db->width) continue;
            long long sx = srcX + static_cast<long long>(c) * srcWidth / width;
            if (sx < 0 || sx >= sb->width) continue;
            const BYTE* s = srow + sx * sbpp;
            // Pixels lie in memory as blue, green, red, hence the reversed indices. A fourth byte
            // in the source takes no part in the comparison.
            if (keyOut && RGB(s[2], s[1], s[0]) == key) continue;
            BYTE* d = drow + dx * dbpp;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // The fourth byte is kept between 32-bit bitmaps and becomes 0 when the source has
            // none.
            if (dbpp == 4) d[3] = sbpp == 4 ? s[3] : 0;
        }
    }
    return TRUE;
}

int CharWidth(unsigned char c) {
    const auto& widths = iWIN32_GetState().charWidths;
    auto it = widths.find(c);
    return it == widths.end() ? 6 : it->second;
}

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
    // Checked before Stretch, so a call refused here does not use up an injected failure.
    if (rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Stretch(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, false, 0, WIN32_Call::BitBlt);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent) {
    return Stretch(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, true, transparent,
                   WIN32_Call::BitBlt);
}

HGDIOBJ GetStockObject(int object) {
    switch (object) {
        case DEFAULT_GUI_FONT: return iWIN32_StockGuiFont;
        case SYSTEM_FONT: return iWIN32_StockSystemFont;
        default: return 0;
    }
}

// Adds up the characters' widths; the selected font plays no part. Three characters of default
// width measure 18 x 13, and an empty text measures 0 x 13. The text need not be null-terminated,
// as only count bytes are read.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size) {
    Lock lock(iWIN32_GetState().mutex);
    if (iWIN32_ShouldFail(WIN32_Call::GetTextExtentPoint32)) return FALSE;
    if (!FindDC(dc) || !size || count < 0 || (count > 0 && !text)) {
        // An unknown context is reported in preference to a bad argument.
        SetLastError(FindDC(dc) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LONG width = 0;
    for (int i = 0; i < count; ++i) width += CharWidth(static_cast<unsigned char>(text[i]));
    size->cx = width;
    size->cy = 13;
    return TRUE;
}

// Returns fixed values, whose height of 13 matches GetTextExtentPoint32A and is the sum of ascent
// 10 and descent 3. Widths set by WIN32_SetCharWidth do not change them.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    Lock lock(iWIN32_GetState().mutex);
    if (iWIN32_ShouldFail(WIN32_Call::GetTextMetrics)) return FALSE;
    if (!FindDC(dc) || !metrics) {
        SetLastError(FindDC(dc) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *metrics = TEXTMETRICA{13, 10, 3, 0, 0, 6, 12, 400, 0};
    return TRUE;
}

void WIN32_SetCharWidth(unsigned char c, int width) {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_GetState().charWidths[c] = width;
}

void WIN32_ResetCharWidths() {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_GetState().charWidths.clear();
}

// Writes the remembered pixel over the whole bitmap, if a fill is waiting, and does so once. Rows
// are taken in memory order, since orientation makes no difference when every pixel gets the same
// value. The cast to 32-bit pixels relies on WIN32_DeferBitmapFill accepting no other depth. The
// caller must hold the mutex.
void iWIN32_ApplyPendingFill(iWIN32_Bitmap& bm) {
    if (!bm.fillPending) return;
    bm.fillPending = false;
    const std::size_t n = static_cast<std::size_t>(bm.width);
    for (int y = 0; y < bm.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bm.pixels.get() + static_cast<std::size_t>(y) *
                                                                       static_cast<std::size_t>(bm.stride));
        std::fill(row, row + n, bm.fillPixel);
    }
}

bool WIN32_DeferBitmapFill(HBITMAP bitmap, std::uint32_t pixel) {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_Bitmap* bm = FindBitmap(bitmap);
    if (!bm || bm->bitsPerPixel != 32 || !bm->pixels) return false;
    // A second deferral simply replaces the pixel of the first, which is then never written.
    bm->fillPending = true;
    bm->fillPixel = pixel;
    return true;
}

void WIN32_ApplyDeferredFill(HBITMAP bitmap) {
    Lock lock(iWIN32_GetState().mutex);
    if (iWIN32_Bitmap* bm = FindBitmap(bitmap)) iWIN32_ApplyPendingFill(*bm);
}

bool WIN32_TakeDeferredFill(HBITMAP bitmap, std::uint32_t& pixel) {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_Bitmap* bm = FindBitmap(bitmap);
    if (!bm || !bm->fillPending) return false;
    // Dropping the flag without writing leaves the old pixels in the store, which is why the
    // caller must cover the whole bitmap.
    bm->fillPending = false;
    pixel = bm->fillPixel;
    return true;
}

HBITMAP WIN32_GetSelectedBitmap(HDC dc) {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_DC* d = FindDC(dc);
    return d ? d->selected : 0;
}

bool WIN32_GetBitmapPixels(HBITMAP bitmap, WIN32_PixelAccess& access) {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_Bitmap* bm = FindBitmap(bitmap);
    if (!bm) return false;
    // The caller gets a raw pointer, and the model cannot see its later use, so the fill has to be
    // written now. The pointer is good only until the bitmap is deleted.
    iWIN32_ApplyPendingFill(*bm);
    access.bits = bm->pixels.get();
    access.width = bm->width;
    access.height = bm->height;
    access.stride = bm->stride;
    access.bitsPerPixel = bm->bitsPerPixel;
    access.topDown = bm->topDown;
    return true;
}

void WIN32_SetScreenSize(int width, int height) {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_GetState().screenWidth = width;
    iWIN32_GetState().screenHeight = height;
}

std::size_t WIN32_GetLiveObjectCount() {
    Lock lock(iWIN32_GetState().mutex);
    return iWIN32_GetState().bitmaps.size() + iWIN32_GetState().dcs.size();
}

void WIN32_InjectFailure(WIN32_Call call, unsigned skip, DWORD error) {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_GetState().failures.emplace(call, iWIN32_State::Failure{skip, error});
}

void WIN32_ClearInjectedFailures() {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_GetState().failures.clear();
}

// MakeBitmap tests the limit at creation, so bitmaps that already exist are unaffected.
void WIN32_SetAllocationLimit(std::size_t bytes) {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_GetState().allocationLimit = bytes;
}

// Clears the tables directly, without DeleteObject and its refusal of selected bitmaps; the
// clipboard's handles need no release, as their bitmaps are gone by then. Section pointers still
// held by callers become invalid. The handle counter is not reset, so new objects do not at once
// reuse the numbers of old ones.
void WIN32_ResetModel() {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    s.bitmaps.clear();
    s.dcs.clear();
    s.failures.clear();
    s.clipboardOpen = false;
    s.clipboardData.clear();
    s.allocationLimit = std::size_t(1) << 30;
    s.screenWidth = 1920;
    s.screenHeight = 1080;
    s.charWidths.clear();
    s.virtualTicks = false;
}
