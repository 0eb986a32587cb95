#pragma once
#include <string>

#include "FILT/FILT_CCITTFaxCore.h"
#include "FILT/FILT_Filter.h"

// Decodes Group 3 (one- and two-dimensional) and Group 4 facsimile data into
// rows of ceil(Columns / 8) bytes, most significant bit first.
class FILT_CCITTFaxDecode : public FILT_Filter {
public:
    FILT_CCITTFaxDecode();
    ~FILT_CCITTFaxDecode() override;

    // Returns false, keeping a text (GetErrorText), for parameters it cannot
    // decode with; ProcessBytes then throws that text.
    bool SetParameters(int k, bool endOfLine, bool encodedByteAlign, bool endOfBlock, bool blackIs1,
                       int rows, int columns, bool packedOutput = true,
                       bool saveReferenceLines = false, int stripIndex = 0, int stripCount = 0,
                       bool firstStrip = true);
    const std::string& GetErrorText() const { return m_core.GetErrorText(); }

    const char* GetName() const override { return "FILT_CCITTFaxDecode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    FILT_CCITTFaxCore m_core;
};
