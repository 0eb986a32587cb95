#pragma once
// Row bookkeeping shared by the predictor encoder and decoder: the size of a
// row, the zeroed row store, and moving one row in from the input and out to
// the output.
#include <cstddef>

class FILT_FilterBuffer;

struct iFILT_PredictRowSize {
    std::size_t rowBytes;   // 0 when the parameters give no sane row
    unsigned pixelBytes;    // whole bytes one pixel spans, at least 1
};

// Columns, Colors and BitsPerComponent must be positive and give a row of at
// most FILT_kMaxPredictorRowBytes; otherwise rowBytes is 0.
iFILT_PredictRowSize iFILT_PredictRowBytes(int columns, int colors, int bitsPerComponent);

// TIFF predictor 2 works on 1, 2, 4 and 8 bits per component only.
inline bool iFILT_TiffBitsSupported(int bitsPerComponent) {
    return bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4 || bitsPerComponent == 8;
}

// Makes the store (from GLIB_NEW unsigned char[]) hold at least `need` bytes
// and sets every byte of it to zero, so no row ever shows memory that was not
// written.
void iFILT_ReserveZeroedRows(unsigned char*& rows, std::size_t& size, std::size_t need);

// Copies input into the raw row window; true once the row is full or the
// input has ended (a short last row), false when more input is needed.
bool iFILT_CollectRow(FILT_FilterBuffer& in, FILT_FilterBuffer& rawWindow);

// Copies what is left of a finished row to the output; true once all of it
// is out, false when the output has no more room.
bool iFILT_DeliverRow(FILT_FilterBuffer& rowWindow, FILT_FilterBuffer& out);
