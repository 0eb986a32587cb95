/*
 * Hands each call to the fax core it owns, which does the decoding and keeps the error text. The
 * constructor already sets parameters, with K of -1, Rows of 0 and 1728 columns, so the core has
 * settings before the first SetParameters call.
 */
#include "FILT/FILT_CCITTFaxDecode.h"

FILT_CCITTFaxDecode::FILT_CCITTFaxDecode() {
    SetParameters(-1, false, false, true, false, 0, 1728);
}

FILT_CCITTFaxDecode::~FILT_CCITTFaxDecode() = default;

bool FILT_CCITTFaxDecode::SetParameters(int k, bool endOfLine, bool encodedByteAlign, bool endOfBlock,
                                        bool blackIs1, int rows, int columns, bool packedOutput,
                                        bool saveReferenceLines, int stripIndex, int stripCount,
                                        bool firstStrip) {
    return m_core.SetParameters(k, endOfLine, encodedByteAlign, endOfBlock, blackIs1, rows, columns,
                                packedOutput, saveReferenceLines, stripIndex, stripCount, firstStrip);
}

void FILT_CCITTFaxDecode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    m_core.ProcessBytes(in, out);
}
