/*
 * Fills unpainted pixels with the nearest painted colour around them. A ring of mask rows slides
 * down the image, slot s holding row y - half + s. For a clear mask bit, a field of window columns
 * is cut from each slot, the offset functions find the nearest set bit in it, and the smallest sum
 * of row and column distance wins. Only pixels marked in the mask are sources and only unmarked
 * ones are written, so copying in place does not spread a bled colour further.
 */
#include "SSHD/SSHD_BleedImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "GLIB/GLIB_Exception.h"

namespace {

struct ZeroTables {
    unsigned char trailing[256];
    unsigned char leading[256];
    ZeroTables() {
        for (int b = 0; b < 256; ++b) {
            int t = 0, l = 0;
            // A zero byte counts as 255, so it loses to any byte with a set bit, whose count is at
            // most 7. The loops below need a set bit to end.
            if (b == 0) {
                t = l = 255;
            } else {
                while (!(b & (1 << t))) ++t;
                while (!(b & (0x80 >> l))) ++l;
            }
            trailing[b] = static_cast<unsigned char>(t);
            leading[b] = static_cast<unsigned char>(l);
        }
    }
};

const ZeroTables& ZeroTablesOf() {
    static const ZeroTables tables;
    return tables;
}

// One ring slot: a mask row with window/16 zero bytes on either side.
struct RingBuffer {
    explicit RingBuffer(std::size_t size) : bytes(new (__LINE__, "SSHD_BleedImage") unsigned char[size]) {
        std::memset(bytes.get(), 0, size);
    }
    std::unique_ptr<unsigned char[]> bytes;
};

}  // namespace

int SSHD_NearestPaintedOffset16(unsigned char b0, unsigned char b1) {
    if (b0 == 0 && b1 == 0) return 9;
    int a = ZeroTablesOf().trailing[b0];
    int c = ZeroTablesOf().leading[b1];
    // The lowest bit of b0 is column x - 1, hence the + 1. With b0 = 0x04 and b1 = 0x10 the
    // candidates are x - 3 and x + 3; the strict comparison picks +3.
    if (a + 1 < c) return -(a + 1);
    return c;
}

int SSHD_NearestPaintedOffset32(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3) {
    // The inner bytes reach at most 8 columns away and the outer ones start at x - 9 and x + 8, so
    // an outer pixel is never nearer than an inner one.
    if (b1 != 0 || b2 != 0) return SSHD_NearestPaintedOffset16(b1, b2);
    if (b0 == 0 && b3 == 0) return 17;
    int e = ZeroTablesOf().trailing[b0];
    int f = ZeroTablesOf().leading[b3];
    if (e + 1 < f) return -8 - (e + 1);
    return 8 + f;
}

int SSHD_NearestPaintedDistance16(unsigned char b0, unsigned char b1) {
    return std::abs(SSHD_NearestPaintedOffset16(b0, b1));
}

int SSHD_NearestPaintedDistance32(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3) {
    return std::abs(SSHD_NearestPaintedOffset32(b0, b1, b2, b3));
}

void SSHD_BleedImage(unsigned char* samples, const unsigned char* mask, int n, int width, int height, int window) {
    if ((window != 16 && window != 32) || !samples || !mask || n <= 0 || width <= 0 || height <= 0) return;
    const int half = window / 2;
    const std::size_t margin = static_cast<std::size_t>(window / 16);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) >> 3;
    const std::size_t slotBytes = static_cast<std::size_t>(window / 8) + rowBytes;
    // Clears the padding bits of a row's last byte: for width 13 the shift is 3 and the mask 0xF8.
    // A set bit there would pass for a painted pixel beyond the row's end.
    const unsigned char lastMask =
        static_cast<unsigned char>(0xFFu << (8 * rowBytes - static_cast<std::size_t>(width)));
    const std::size_t pixelBytes = static_cast<std::size_t>(n);
    const std::size_t sampleRow = static_cast<std::size_t>(width) * pixelBytes;

    std::vector<RingBuffer> storage;
    storage.reserve(static_cast<std::size_t>(window));
    for (int k = 0; k < window; ++k) storage.emplace_back(slotBytes);
    // The ring gives the order of the slots while storage owns them, so rotating moves pointers,
    // not rows.
    std::vector<unsigned char*> ring(static_cast<std::size_t>(window));
    for (int k = 0; k < window; ++k) ring[static_cast<std::size_t>(k)] = storage[static_cast<std::size_t>(k)].bytes.get();

    auto load = [&](unsigned char* slot, int row) {
        // Rows outside the image read as unpainted, so no source row is ever taken from there.
        if (row < 0 || row >= height) {
            std::memset(slot, 0, slotBytes);
            return;
        }
        std::memcpy(slot + margin, mask + static_cast<std::size_t>(row) * rowBytes, rowBytes);
        slot[margin + rowBytes - 1] = static_cast<unsigned char>(slot[margin + rowBytes - 1] & lastMask);
    };
    // Rows 0..half - 2 go one slot past their place because the loop rotates before it searches:
    // row 0 then stands at slot half. The slots before it stay zero for the rows above the image.
    for (int r = 0; r < std::min(half - 1, height); ++r) load(ring[static_cast<std::size_t>(half + 1 + r)], r);

    // One byte more than the window, so that the field can begin at any bit of a byte. The zero
    // margins keep these reads inside the slot at both ends of a row.
    const std::size_t fieldBytes = static_cast<std::size_t>(window / 8) + 1;
    for (int y = 0; y < height; ++y) {
        std::rotate(ring.begin(), ring.begin() + 1, ring.end());
        load(ring.back(), y + half - 1);
        const unsigned char* maskRow = mask + static_cast<std::size_t>(y) * rowBytes;
        for (std::size_t k = 0; k < rowBytes; ++k) {
            unsigned char m = maskRow[k];
            if (m == 0xFF) continue;
            // A quick test for the whole byte: if no slot has a set bit in the bytes around it,
            // none of its 8 pixels can find a source.
            bool near = false;
            for (int s = 0; s < window && !near; ++s) {
                const unsigned char* slot = ring[static_cast<std::size_t>(s)] + k;
                for (std::size_t j = 0; j < fieldBytes; ++j)
                    if (slot[j]) {
                        near = true;
                        break;
                    }
            }
            if (!near) continue;
            // The last byte may be partly used: width 13 leaves 5 pixels in it.
            int bits = k + 1 == rowBytes ? width - 8 * static_cast<int>(rowBytes - 1) : 8;
            for (int bit = 0; bit < bits; ++bit) {
                if (m & (0x80u >> bit)) continue;
                int x = static_cast<int>(8 * k) + bit;
                // Starting at half + 1 admits distances up to half and turns away empty rows,
                // whose offset of 9 or 17 is never below it.
                int best = half + 1;
                int bestSlot = -1, bestOffset = 0;
                for (int s = 0; s < window; ++s) {
                    const unsigned char* slot = ring[static_cast<std::size_t>(s)] + k;
                    // The larger window reads 40 bits and shifts them by up to 7, more than 32
                    // bits can hold.
                    std::uint64_t v = 0;
                    for (std::size_t j = 0; j < fieldBytes; ++j) v = (v << 8) | slot[j];
                    // The field of columns x - half .. x + half - 1.
                    v = ((v << bit) >> 8) & ((std::uint64_t(1) << window) - 1);
                    int offset;
                    if (window == 16) {
                        offset = SSHD_NearestPaintedOffset16(static_cast<unsigned char>(v >> 8),
                                                             static_cast<unsigned char>(v));
                    } else {
                        offset = SSHD_NearestPaintedOffset32(
                            static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v));
                    }
                    int distance = std::abs(offset) + std::abs(s - half);
                    // Slots run from the top row down, so a strict comparison lets the upper row
                    // keep a tie.
                    if (distance < best) {
                        best = distance;
                        bestSlot = s;
                        bestOffset = offset;
                    }
                }
                if (bestSlot < 0) continue;
                int sx = x + bestOffset;
                int sy = y + bestSlot - half;
                std::memcpy(samples + static_cast<std::size_t>(y) * sampleRow + static_cast<std::size_t>(x) * pixelBytes,
                            samples + static_cast<std::size_t>(sy) * sampleRow +
                                static_cast<std::size_t>(sx) * pixelBytes,
                            pixelBytes);
            }
        }
    }
}
