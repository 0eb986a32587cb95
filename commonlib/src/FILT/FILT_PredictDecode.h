#pragma once
#include <cstddef>

#include "FILT/FILT_Filter.h"
#include "FILT/FILT_FilterBuffer.h"

// Undoes the TIFF (2) and PNG (10-15) predictors row by row. The parameters
// are set by the creator before the first ProcessBytes; they are checked
// there (Columns, Colors and BitsPerComponent must be positive and give a row
// of a sane size).
class FILT_PredictDecode : public FILT_Filter {
public:
    FILT_PredictDecode();
    ~FILT_PredictDecode() override;
    const char* GetName() const override { return "FILT_PredictDecode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

    int state = 0;   // 0 setup pending, 1 row start, 2 collecting, 3 delivering, 4 finished
    int predictor = 1;
    int rowTag = -1;
    int columns = 1;
    int colors = 1;
    int bitsPerComponent = 8;

private:
    void Setup();
    void DecodeRow(unsigned received);

    unsigned m_pixelBytes = 0;
    std::size_t m_rowBytes = 0;
    unsigned char* m_rows = nullptr;
    std::size_t m_rowsSize = 0;
    unsigned char* m_raw = nullptr;
    unsigned char* m_decoded = nullptr;
    unsigned char* m_previous = nullptr;
    FILT_FilterBuffer m_rawWindow;
    FILT_FilterBuffer m_deliverWindow;
};
