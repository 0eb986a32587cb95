#pragma once
#include <cstddef>

#include "FILT/FILT_Filter.h"
#include "FILT/FILT_FilterBuffer.h"

// Applies the TIFF (2) or PNG (10-15) predictor row by row; PNG rows get
// their filter-type byte first, and predictor 15 picks per row the candidate
// of smallest signed magnitude.
class FILT_PredictEncode : public FILT_Filter {
public:
    FILT_PredictEncode();
    ~FILT_PredictEncode() override;
    const char* GetName() const override { return "FILT_PredictEncode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

    int state = 0;  // 0 setup pending, 1 row start, 2 tag pending, 3 delivering, 4 finished
    int predictor = 1;
    int rowTag = -1;
    int columns = 1;
    int colors = 1;
    int bitsPerComponent = 8;

private:
    void Setup();
    const unsigned char* EncodeRow(unsigned received);

    unsigned m_pixelBytes = 0;
    std::size_t m_rowBytes = 0;
    unsigned char* m_rows = nullptr;
    std::size_t m_rowsSize = 0;
    unsigned char* m_raw = nullptr;
    unsigned char* m_previous = nullptr;  // PNG 12-15
    unsigned char* m_candidates[4] = {};  // TIFF in [0]; PNG Sub, Up, Average, Paeth
    FILT_FilterBuffer m_rawWindow;
    FILT_FilterBuffer m_deliverWindow;
};
