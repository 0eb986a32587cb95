/*
 * Sizes predictor rows, prepares their storage and moves them through windows in steps that can be
 * resumed. Collecting and delivering both return false when they must be called again with more
 * input or more room.
 */
#include "FILT/iFILT_PredictRows.h"

#include <cstdint>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_PredictorMath.h"
#include "GLIB/GLIB_Exception.h"

iFILT_PredictRowSize iFILT_PredictRowBytes(int columns, int colors, int bitsPerComponent) {
    // In 64 bits and limited step by step, so no product can overflow.
    const std::int64_t bitsPerPixel = std::int64_t(colors) * bitsPerComponent;
    std::int64_t rowBytes = 0;
    // Bits are rounded up to bytes: 10 columns of one 1-bit color give (10 + 7) / 8 = 2 bytes. The
    // pixel limit is tested before multiplying by columns.
    if (bitsPerPixel > 0 && bitsPerPixel <= FILT_kMaxPredictorRowBytes * 8)
        rowBytes = (bitsPerPixel * columns + 7) / 8;
    if (columns <= 0 || colors <= 0 || bitsPerComponent <= 0 || rowBytes <= 0 ||
        rowBytes > FILT_kMaxPredictorRowBytes)
        return {0, 0};
    return {static_cast<std::size_t>(rowBytes), static_cast<unsigned>((bitsPerPixel + 7) / 8)};
}

void iFILT_ReserveZeroedRows(unsigned char*& rows, std::size_t& size, std::size_t need) {
    if (need > size) {
        delete[] rows;
        rows = nullptr;
        rows = GLIB_NEW unsigned char[need];
        size = need;
    }
    std::memset(rows, 0, size);
}

bool iFILT_CollectRow(FILT_FilterBuffer& in, FILT_FilterBuffer& rawWindow) {
    in.CopyTo(rawWindow);
    // This is also true when the input ends exactly after a row, with the window empty, so the
    // caller must check for data.
    return rawWindow.SpaceRemaining() == 0 || (in.IsEndOfData() && in.DataAvailable() == 0);
}

bool iFILT_DeliverRow(FILT_FilterBuffer& rowWindow, FILT_FilterBuffer& out) {
    // An empty row counts as delivered even if the output is full.
    if (rowWindow.DataAvailable() > 0) {
        if (out.SpaceRemaining() == 0) return false;
        rowWindow.CopyTo(out);
        if (rowWindow.DataAvailable() > 0) return false;
    }
    return true;
}
