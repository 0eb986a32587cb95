/*
 * Declares the padding filter, with its sizes and the position it keeps between calls. Margins and
 * widths count pixels and rows, and both output sizes are 0 for an image without pixels.
 */
#pragma once
#include "FILT/FILT_Filter.h"
#include "FILT/FILT_FilterBuffer.h"

// Pads an image of pixel-interleaved rows on all four sides by repeating its
// edge pixels and rows.
class FILT_MarginAdjuster : public FILT_Filter {
public:
    FILT_MarginAdjuster();
    FILT_MarginAdjuster(int width, int height, int pixelBytes, int left, int right, int top, int bottom);
    ~FILT_MarginAdjuster() override;

    int GetOutputWidth() const { return m_outWidth; }
    int GetOutputHeight() const { return m_outRows; }

    const char* GetName() const override { return "FILT_MarginAdjuster"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    bool Fill(FILT_FilterBuffer& in);
    bool Emit(FILT_FilterBuffer& out, int target);
    void AppendCopies(const unsigned char* pixel, int count);
    unsigned Held() const { return m_row.DataAvailable(); }

    int m_width = 0;
    int m_height = 0;
    int m_pixelBytes = 0;
    int m_left = 0;
    int m_right = 0;
    int m_top = 0;
    int m_bottom = 0;
    int m_outWidth = 0;
    int m_outRows = 0;
    int m_rowsWritten = 0;
    int m_pixelsWritten = 0;
    // Byte offset inside the current pixel, below m_pixelBytes. Fill uses it for input and Emit
    // for output, and it is 0 again when either completes a row.
    int m_phase = 0;
    FILT_FilterBuffer m_row;
};
