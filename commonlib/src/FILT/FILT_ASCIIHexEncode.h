#pragma once
#include "FILT/FILT_Filter.h"
#include "FILT/iFILT_TextOut.h"

// Encodes bytes as lower-case hexadecimal digit pairs, a line terminator after
// every line-length input bytes, and an optional end marker after the data.
class FILT_ASCIIHexEncode : public FILT_Filter {
public:
    FILT_ASCIIHexEncode();
    ~FILT_ASCIIHexEncode() override;
    const char* GetName() const override { return "FILT_ASCIIHexEncode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

    // Input bytes per line; 0 means no line breaks.
    void SetLineLength(unsigned n) { m_lineLength = n; }
    void SetLineTerminator(const char* text) { iFILT_CopyText(m_terminator, text); }
    void SetEndMarker(const char* text) { iFILT_CopyText(m_endMarker, text); }
    void SetStartColumn(unsigned column) { m_startColumn = column; }

private:

    unsigned m_column = 0;
    char m_endMarker[11] = {};
    unsigned m_startColumn = 0;
    unsigned m_lineLength = 40;
    char m_terminator[11] = {'\r', '\n'};
    int m_state = 0;
};
