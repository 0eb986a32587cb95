#pragma once
#include "FILT/FILT_Filter.h"
#include "FILT/FILT_TupleBufferR.h"
#include "FILT/iFILT_TextOut.h"

// Encodes groups of four bytes as five base-85 digits ("z" for four zero
// bytes), a line terminator once a line reaches the line length, and the end
// marker "~>" after the data.
class FILT_ASCII85Encode : public FILT_Filter {
public:
    FILT_ASCII85Encode();
    ~FILT_ASCII85Encode() override;
    const char* GetName() const override { return "FILT_ASCII85Encode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

    // Characters per line; 0 means no line breaks.
    void SetLineLength(unsigned n) { m_lineLength = n; }
    void SetLineTerminator(const char* text) { iFILT_CopyText(m_terminator, text); }
    void SetEndMarker(const char* text) { iFILT_CopyText(m_endMarker, text); }
    void SetStartColumn(unsigned column) { m_startColumn = column; }

private:
    bool WriteEndMarker(FILT_FilterBuffer& out);

    FILT_TupleBufferR m_reader;
    unsigned m_column = 0;
    char m_endMarker[11] = {'~', '>'};
    unsigned m_startColumn = 0;
    unsigned m_lineLength = 80;
    char m_terminator[11] = {'\r', '\n'};
    int m_state = 0;
};
