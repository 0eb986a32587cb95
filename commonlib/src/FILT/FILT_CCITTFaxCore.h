#pragma once
#include <cstdint>
#include <string>
#include <vector>

class FILT_FilterBuffer;

// The decoding engine of the facsimile codings (Group 3 one- and
// two-dimensional, Group 4). Input bits are gathered into a 64-bit word and
// decoded through lookup tables; each line is held as its list of changing
// elements (positions where the colour changes, starting with white at 0),
// then written out as a row of packed pixels.
class FILT_CCITTFaxCore {
public:
    static constexpr int RUN_LINE_SENTINEL = -2;
    static constexpr int EXTRA_RUNS = 6;
    // Widest line accepted: bounds the memory taken for the line lists.
    static constexpr int MAX_COLUMNS = 1 << 20;

    FILT_CCITTFaxCore();

    bool SetParameters(int k, bool endOfLine, bool encodedByteAlign, bool endOfBlock, bool blackIs1,
                       int rows, int columns, bool packedOutput, bool saveReferenceLines,
                       int stripIndex, int stripCount, bool firstStrip);
    const std::string& GetErrorText() const { return m_errorText; }

    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out);

    bool IsFinished() const { return m_step == STEP_DONE; }
    int GetLinesDecoded() const { return m_lines; }

private:
    enum Step { STEP_LINE_START, STEP_TAG, STEP_MODE, STEP_RUN, STEP_WRITE, STEP_HELD, STEP_DONE };
    enum Status { STATUS_CONTINUE, STATUS_NEED_INPUT, STATUS_OUTPUT_FULL, STATUS_FINISHED, STATUS_HELD };
    enum EolScan { EOL_NEED, EOL_FOUND, EOL_NONE };

    void ResetImage();
    void Refill();
    void DropBits(int n) {
        m_acc = n >= 64 ? 0 : m_acc << n;
        m_accBits -= n;
    }
    Status Decode();
    EolScan ScanEOL();
    Status LineStartEOL();
    Status ReadTag();
    Status DecodeMode();
    Status DecodeRun();
    void AddElement(int x);
    void LineDone();
    Status WriteLine();
    Status Finish();
    Status Fail(const char* text);
    void RenderLine();
    [[noreturn]] void Throw(const std::string& text);

    // parameters
    int m_k = -1;
    bool m_endOfLine = false;
    bool m_encodedByteAlign = false;
    bool m_endOfBlock = true;
    bool m_blackIs1 = false;
    int m_rows = 0;
    int m_numColumns = 0;
    int m_paddedColumns = 0;
    int m_rowBytes = 0;
    bool m_parametersOk = false;

    // line lists: the coding line m_a and the reference line m_ref
    std::vector<int> m_lineA;
    std::vector<int> m_lineB;
    int* m_a = nullptr;
    int* m_ref = nullptr;
    int m_count = 0;   // elements of the coding line
    int m_refIdx = 0;  // where the search for b1 resumes
    std::vector<unsigned char> m_row;

    // decoding state
    Step m_step = STEP_LINE_START;
    int m_a0 = -1;
    int m_colour = 0;   // 0 white, 1 black
    int m_hRun = 0;     // 0: not in horizontal mode; 1, 2: first or second run
    bool m_line2D = false;
    bool m_tag1D = true;
    bool m_tagRead = false;  // K > 0: the tag bit of the current line has been read
    bool m_inEOL = false;
    int m_eolCount = 0;
    int m_lines = 0;
    int m_twoDLeft = 0;
    bool m_byteAlign = false;
    int m_outCol = 0;
    std::string m_errorText;
    std::string m_heldError;
    bool m_failed = false;

    // bit input
    std::uint64_t m_acc = 0;  // unread bits, most significant first; bits past m_accBits are 0
    int m_accBits = 0;
    unsigned char m_lastByte = 0;
    const unsigned char* m_inPtr = nullptr;
    const unsigned char* m_inEnd = nullptr;
    bool m_inEndOfData = false;
    unsigned char* m_outPtr = nullptr;
    unsigned char* m_outEnd = nullptr;
};
