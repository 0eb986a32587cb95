#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FILT/FILT_Filter.h"

// Encodes rows of ceil(Columns / 8) bytes of packed pixels (most significant
// bit first) as Group 3 one- or two-dimensional or Group 4 facsimile data.
// Each row is coded into a staging block that is then written out as the
// output has room, so any output window size makes progress.
class FILT_CCITTFaxEncode : public FILT_Filter {
public:
    FILT_CCITTFaxEncode();
    ~FILT_CCITTFaxEncode() override;

    bool SetParameters(int k, bool endOfLine, bool encodedByteAlign, bool endOfBlock, bool blackIs1,
                       int rows, int columns);
    const std::string& GetErrorText() const { return m_errorText; }

    const char* GetName() const override { return "FILT_CCITTFaxEncode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    bool Prepare();
    void EncodeRow();
    void ScanRow();
    void Encode1D();
    void Encode2D();
    void PutRun(int run, int black);
    void PutBits(unsigned bits, int length);
    void PutEOL(bool align, int tagBits);
    void PadToByte();
    void WriteTrailer();

    int m_k = -1;
    bool m_endOfLine = false;
    bool m_encodedByteAlign = false;
    bool m_endOfBlock = true;
    bool m_blackIs1 = false;
    int m_rows = 0;
    int m_numColumns = 1728;
    int m_rowBytes = 0;
    bool m_prepared = false;
    std::string m_errorText;

    std::vector<int> m_lineA;
    std::vector<int> m_lineB;
    int* m_cur = nullptr;
    int* m_prev = nullptr;
    std::vector<unsigned char> m_row;
    int m_rowFill = 0;
    int m_rowsLeft = 0;
    int m_rowIndex = 0;
    bool m_trailerWritten = false;
    bool m_finished = false;

    // staged output: whole bytes in m_stage, the partial byte in m_bitAcc
    std::vector<unsigned char> m_stage;
    std::size_t m_stageLen = 0;
    std::size_t m_stagePos = 0;
    std::uint32_t m_bitAcc = 0;
    int m_bitCount = 0;
};
