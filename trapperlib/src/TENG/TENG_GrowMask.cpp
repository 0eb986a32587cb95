/*
 * Grows or shrinks the ink of a one-bit mask by repeated one-pixel steps on packed rows.
 * grow_mask_bitmap copies the mask into a larger buffer filled with background, lets grow_mask
 * step back and forth between that buffer and a second of equal size, then returns the grown
 * bitmap whole or cuts the shrunk one back to the mask's size. The steps know only set and clear
 * bits, so ink made of clear bits is grown by eroding the set ones.
 */
#include "TENG/TENG_GrowMask.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "REND/REND_OneBitBitmap.h"

namespace {
using Byte = unsigned char;

Byte LowByte(unsigned v) { return static_cast<Byte>(v & 0xFFu); }

void StepRows(const Byte* src, Byte* dst, std::size_t n, std::size_t rows, bool erode) {
    for (std::size_t r = 0; r < rows; ++r) {
        if (erode)
            erode_row(src + r * n, dst + r * n, n);
        else
            dilate_row(src + r * n, dst + r * n, n);
    }
}

// dst rows := dst rows combined with the source rows directly above and below.
void CombineNeighbourRows(const Byte* src, Byte* dst, std::size_t n, std::size_t rows, bool erode) {
    // src must hold the rows as they were before the row step; rows already stepped would bring in
    // the diagonal neighbours and turn the plus into a square.
    for (std::size_t r = 0; r < rows; ++r) {
        Byte* d = dst + r * n;
        if (r > 0) {
            const Byte* up = src + (r - 1) * n;
            for (std::size_t i = 0; i < n; ++i) d[i] = LowByte(erode ? (d[i] & up[i]) : (d[i] | up[i]));
        }
        if (r + 1 < rows) {
            const Byte* down = src + (r + 1) * n;
            for (std::size_t i = 0; i < n; ++i) d[i] = LowByte(erode ? (d[i] & down[i]) : (d[i] | down[i]));
        }
    }
}

void VerticalStep(Byte* buf, std::size_t n, std::size_t rows, bool erode) {
    if (rows < 2) return;
    // Downward: each row with the (unchanged) row below; upward: each row with
    // the row above as the first pass left it, which already holds that row.
    for (std::size_t r = 0; r + 1 < rows; ++r) {
        Byte* d = buf + r * n;
        const Byte* s = d + n;
        for (std::size_t i = 0; i < n; ++i) d[i] = LowByte(erode ? (d[i] & s[i]) : (d[i] | s[i]));
    }
    // Runs from the bottom up so that the row above has not yet had its own upward step; top down,
    // one set bit would spread through every row below. A column 1,0,0 is unchanged by the first
    // pass and becomes 1,1,0 here.
    for (std::size_t r = rows - 1; r >= 1; --r) {
        Byte* d = buf + r * n;
        const Byte* s = d - n;
        for (std::size_t i = 0; i < n; ++i) d[i] = LowByte(erode ? (d[i] & s[i]) : (d[i] | s[i]));
    }
}

// Copies the mask's rows into a working buffer at (row, byte), forcing the
// pad bits of each row to background.
void PlaceMask(const REND_OneBitBitmap& mask, Byte* work, std::size_t n, std::size_t row, std::size_t byte,
               bool inkSet) {
    const std::size_t mb = mask.RowBytes();
    const std::size_t w = static_cast<std::size_t>(mask.Width());
    const Byte* src = mask.Buffer();
    // A mask 13 pixels wide in 2-byte rows has pad 3 and keep 0xF8. Stray ink in the pad bits
    // would otherwise grow back into the picture.
    const unsigned pad = static_cast<unsigned>(mb * 8 - w);
    const Byte keep = LowByte(0xFFu << pad);
    for (std::size_t r = 0; r < static_cast<std::size_t>(mask.Height()); ++r) {
        Byte* d = work + (row + r) * n + byte;
        std::memcpy(d, src + r * mb, mb);
        if (pad && mb) d[mb - 1] = inkSet ? LowByte(d[mb - 1] & keep) : LowByte(d[mb - 1] | ~keep);
    }
}
}  // namespace

void dilate_row(const unsigned char* in, unsigned char* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = in[i];
        // The shifts reach neighbours inside the byte, the next two lines those across byte
        // borders: bytes 00 80 become 01 C0. out must not overlap in, because in[i - 1] is read
        // after out[i - 1] is written.
        unsigned o = b | (b << 1) | (b >> 1);
        if (i + 1 < n) o |= static_cast<unsigned>(in[i + 1]) >> 7;
        if (i > 0) o |= (static_cast<unsigned>(in[i - 1]) & 1u) << 7;
        out[i] = LowByte(o);
    }
}

void erode_row(const unsigned char* in, unsigned char* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = in[i];
        // A neighbour beyond the row's ends counts as set.
        const unsigned right = (b << 1) | (i + 1 < n ? static_cast<unsigned>(in[i + 1]) >> 7 : 1u);
        const unsigned left = (b >> 1) | (i > 0 ? (static_cast<unsigned>(in[i - 1]) & 1u) << 7 : 0x80u);
        out[i] = LowByte(b & right & left);
    }
}

void dilate_vertical(unsigned char* buf, std::size_t n, std::size_t rows) { VerticalStep(buf, n, rows, false); }
void erode_vertical(unsigned char* buf, std::size_t n, std::size_t rows) { VerticalStep(buf, n, rows, true); }

void grow_mask(unsigned char* a, unsigned char* b, std::size_t n, std::size_t rows, int cx, int cy) {
    const bool erode = cx < 0 || cy < 0;
    if (erode) {
        cx = -cx;
        cy = -cy;
    }
    const int c = cx < cy ? cx : cy;
    const int extraX = cx - c, extraY = cy - c;
    // For c = 5 this is trunc(2.57) = 2 square steps, leaving 3 plus steps; for c = 1 it is
    // trunc(0.91) = 0, raised to 1 below.
    int d = static_cast<int>(std::trunc((std::sqrt(2.0) - 1.0) * c + 0.5));
    if (d == 0 && c > 0) d = 1;
    Byte* cur = a;
    Byte* other = b;
    // Square steps: the row step into the other buffer, then the vertical step there.
    for (int s = 0; s < d; ++s) {
        StepRows(cur, other, n, rows, erode);
        VerticalStep(other, n, rows, erode);
        std::swap(cur, other);
    }
    // Plus steps: the row step, then the source rows above and below.
    for (int s = d; s < c; ++s) {
        StepRows(cur, other, n, rows, erode);
        CombineNeighbourRows(cur, other, n, rows, erode);
        std::swap(cur, other);
    }
    for (int s = 0; s < extraX; ++s) {
        StepRows(cur, other, n, rows, erode);
        std::swap(cur, other);
    }
    for (int s = 0; s < extraY; ++s) VerticalStep(cur, n, rows, erode);
    // Every swap moves the result to the other buffer: radii 7 and 5 make 2 + 3 + 2 = 7 swaps and
    // end in b, while an even count ends in a and needs the copy.
    if (cur != b) std::memcpy(b, cur, n * rows);
}

REND_OneBitBitmap& grow_mask_bitmap(REND_OneBitBitmap& result, const REND_OneBitBitmap& mask, int rx, int ry,
                                    int& mx, int& my, int bandOnly) {
    const int k = mask.Polarity() ? 1 : 0;
    const bool inkSet = k == 1;
    const Byte background = inkSet ? 0x00 : 0xFF;
    const std::int32_t w = mask.Width(), h = mask.Height();
    const bool growing = rx >= 0 && ry >= 0;
    std::int32_t ww = 0, wh = 0;
    std::size_t placeRow = 0, placeByte = 0;
    if (growing) {
        // Rounded up to whole bytes (rx 5 gives 8, rx 9 gives 16) so that mask rows can be copied
        // without shifting bits.
        mx = (rx + 7) / 8 * 8;
        my = ry;
        ww = mx + w + rx;
        wh = h + 2 * ry;
        placeRow = static_cast<std::size_t>(my);
        placeByte = static_cast<std::size_t>(mx / 8);
    } else {
        mx = 0;
        my = 0;
        // Adds a background border: one byte left, one pixel right, one row above and below.
        // Without it, ink touching the mask's edge would not shrink from that side, since the
        // steps find no background beyond the buffer.
        ww = w + 9;
        wh = h + 2;
        placeRow = 1;
        placeByte = 1;
    }
    REND_OneBitBitmap first, second;
    first.Allocate(ww, wh, 1, k, 0);
    second.Allocate(ww, wh, 1, k, 0);
    const std::size_t n = first.RowBytes(), rows = static_cast<std::size_t>(wh);
    std::memset(first.Buffer(), background, n * rows);
    std::memset(second.Buffer(), background, n * rows);
    PlaceMask(mask, first.Buffer(), n, placeRow, placeByte, inkSet);
    if (inkSet)
        grow_mask(first.Buffer(), second.Buffer(), n, rows, rx, ry);
    else
        grow_mask(first.Buffer(), second.Buffer(), n, rows, -rx, -ry);
    if (bandOnly) {
        // grow_mask used the first buffer as scratch, so the mask has to be placed again before
        // the comparison.
        std::memset(first.Buffer(), background, n * rows);
        PlaceMask(mask, first.Buffer(), n, placeRow, placeByte, inkSet);
        Byte* s = second.Buffer();
        const Byte* f = first.Buffer();
        // Bits that differ from the mask become ink, equal ones background. With clear ink, a
        // result bit 0 over a mask bit 1 gives 0 ^ 0 = 0, which is ink.
        for (std::size_t i = 0; i < n * rows; ++i) s[i] = LowByte(inkSet ? (s[i] ^ f[i]) : (s[i] ^ LowByte(~f[i])));
    }
    if (growing) {
        result = second;
        return result;
    }
    REND_OneBitBitmap shrunk;
    shrunk.Allocate(w, h, 1, k, 0);
    const std::size_t mb = shrunk.RowBytes();
    for (std::size_t r = 0; r < static_cast<std::size_t>(h); ++r)
        std::memcpy(shrunk.Buffer() + r * mb, second.Buffer() + (r + 1) * n + 1, mb);
    result = shrunk;
    return result;
}
