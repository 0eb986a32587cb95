/*
 * Codes packed pixel rows as fax data, one row at a time. ProcessBytes collects a full row in
 * m_row, ScanRow turns it into a list of colour-change columns, and Encode1D or Encode2D turns
 * that list into codes, which PutBits appends to m_stage. The stage is drained before the next row
 * is coded, while bits short of a byte carry over in m_bitAcc. The previous row's list stays as
 * the reference for two-dimensional coding.
 */
#include "FILT/FILT_CCITTFaxEncode.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_CCITTFaxCodes.h"
#include "FILT/FILT_CCITTFaxCore.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

namespace {

const char* const kNeedRows = "Must specify positive Rows";
const char* const kAfterEnd = "FILT_CCittFaxEncode error : Trying to generate more data after EndOfData set.";

// First pixel at or after x whose colour differs from colour (1 = black) in a
// row where black pixels are 1 bits; cols when there is none.
int FindChange(const unsigned char* row, int x, int colour, int cols) {
    // Inverting the byte for black makes the wanted pixel the first 1 bit from x on. In a row
    // starting 0x3C, white from x 0 gives 26 - 24 = 2, and black from x 2 then leaves 0x03 and
    // gives 6. The minimum with cols shuts out changes in the padding bits.
    while (x < cols) {
        unsigned bits = row[x >> 3];
        if (colour) bits = ~bits & 0xFFu;
        bits &= 0xFFu >> (x & 7);
        if (bits) return std::min((x & ~7) + (__builtin_clz(bits) - 24), cols);
        x = (x & ~7) + 8;
    }
    return cols;
}

}  // namespace

FILT_CCITTFaxEncode::FILT_CCITTFaxEncode() = default;
FILT_CCITTFaxEncode::~FILT_CCITTFaxEncode() = default;

bool FILT_CCITTFaxEncode::SetParameters(int k, bool endOfLine, bool encodedByteAlign, bool endOfBlock,
                                        bool blackIs1, int rows, int columns) {
    m_k = k;
    m_endOfLine = endOfLine;
    m_encodedByteAlign = encodedByteAlign;
    m_endOfBlock = endOfBlock;
    m_blackIs1 = blackIs1;
    m_rows = rows;
    m_numColumns = columns;
    return Prepare();
}

// Checks the settings and resets all coding state, so an encoder can be set up again. After a
// failure m_prepared stays false, which makes ProcessBytes retry and throw the text.
bool FILT_CCITTFaxEncode::Prepare() {
    m_prepared = false;
    m_errorText.clear();
    if (m_rows < 1) {
        m_errorText = kNeedRows;
        return false;
    }
    if (m_numColumns < 1 || m_numColumns > FILT_CCITTFaxCore::MAX_COLUMNS) {
        m_errorText = "FILT_CCittFaxEncode error : Columns out of range";
        return false;
    }
    m_rowBytes = (m_numColumns + 7) / 8;
    // A row can change colour at every pixel, so a list needs Columns entries plus the end
    // padding.
    const std::size_t listSize = static_cast<std::size_t>(m_numColumns) + FILT_CCITTFaxCore::EXTRA_RUNS + 1;
    if (m_lineA.size() < listSize) {
        m_lineA.assign(listSize, 0);
        m_lineB.assign(listSize, 0);
    }
    m_row.assign(static_cast<std::size_t>(m_rowBytes), 0);
    // A row never codes to more than 32 bits per pixel, line end included.
    m_stage.assign(4 * static_cast<std::size_t>(m_numColumns) + 256, 0);
    m_cur = m_lineA.data();
    m_prev = m_lineB.data();
    // The row before the first is all white.
    for (int i = 0; i < FILT_CCITTFaxCore::EXTRA_RUNS - 1; ++i) m_prev[i] = m_numColumns;
    m_prev[FILT_CCITTFaxCore::EXTRA_RUNS - 1] = FILT_CCITTFaxCore::RUN_LINE_SENTINEL;
    m_rowFill = 0;
    m_rowsLeft = m_rows;
    m_rowIndex = 0;
    m_trailerWritten = false;
    m_finished = false;
    m_stageLen = m_stagePos = 0;
    m_bitAcc = 0;
    m_bitCount = 0;
    m_prepared = true;
    return true;
}

void FILT_CCITTFaxEncode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    if (m_finished) {
        out.SetEndOfData();
        return;
    }
    if (!m_prepared && !Prepare())
        throw GLIB_Exception(1130007, m_errorText.c_str(), "FILT_CCITTFaxEncode", __LINE__);
    for (;;) {
        if (m_stagePos < m_stageLen) {
            if (out.IsEndOfData())
                throw GLIB_Exception(1130007, kAfterEnd, "FILT_CCITTFaxEncode", __LINE__);
            const std::size_t n = std::min<std::size_t>(m_stageLen - m_stagePos, out.SpaceRemaining());
            std::memcpy(out.GetWritePosition(), m_stage.data() + m_stagePos, n);
            out.Produce(static_cast<unsigned>(n));
            m_stagePos += n;
            if (m_stagePos < m_stageLen) return;
        }
        // m_stage is sized for one row, so it must be empty before more is coded.
        m_stagePos = m_stageLen = 0;
        if (m_trailerWritten) {
            m_finished = true;
            out.SetEndOfData();
            return;
        }
        if (m_rowsLeft == 0) {
            WriteTrailer();
            continue;
        }
        const unsigned n = std::min<unsigned>(static_cast<unsigned>(m_rowBytes - m_rowFill), in.DataAvailable());
        if (n > 0) {
            std::memcpy(m_row.data() + m_rowFill, in.GetReadPosition(), n);
            in.Consume(n);
            m_rowFill += static_cast<int>(n);
        }
        if (m_rowFill < m_rowBytes) {
            if (!in.IsEndOfData()) return;
            // The rows ended before Rows: end the image with the rows coded.
            GLIB_TRACE(GLIB_TRACE_WARNING, "FILT_CCITTFaxEncode: input ended after " << m_rowIndex
                                                                                     << " of " << m_rows << " rows");
            // The bytes of an incomplete row are dropped; the trailer follows on the next pass.
            m_rowFill = 0;
            m_rowsLeft = 0;
            continue;
        }
        EncodeRow();
        m_rowFill = 0;
        --m_rowsLeft;
    }
}

void FILT_CCITTFaxEncode::PutBits(unsigned bits, int length) {
    // At most 7 bits are held on entry, so lengths up to 25 fit the accumulator; bits must have no
    // 1 above length. Holding 101 and adding 0110011 emits 10101100 and keeps 11.
    m_bitAcc = (m_bitAcc << length) | bits;
    m_bitCount += length;
    while (m_bitCount >= 8) {
        m_bitCount -= 8;
        m_stage[m_stageLen++] = static_cast<unsigned char>(m_bitAcc >> m_bitCount);
    }
    m_bitAcc &= (1u << m_bitCount) - 1;
}

void FILT_CCITTFaxEncode::PadToByte() {
    if (m_bitCount > 0) PutBits(0, 8 - m_bitCount);
}

void FILT_CCITTFaxEncode::PutEOL(bool align, int tagBits) {
    // With 3 bits held and a 12-bit EOL, one fill bit is needed; with a tag bit to come the sum is
    // 16 and none is. The caller writes the tag bit.
    if (align) {
        // Fill zeros so that the EOL and its tag bit end on a byte boundary.
        const int fill = (8 - (m_bitCount + FILT_CCITTFaxCodes::EOL.length + tagBits) % 8) % 8;
        if (fill) PutBits(0, fill);
    }
    PutBits(FILT_CCITTFaxCodes::EOL.bits, FILT_CCITTFaxCodes::EOL.length);
}

void FILT_CCITTFaxEncode::PutRun(int run, int black) {
    // The terminating code is written even for a remainder of 0, because it ends the run. A run of
    // 5200 gives 2560 twice, a make-up code for the 64 in the remaining 80, and a terminating code
    // for 16.
    const FILT_CCITTFaxCodes& codes = FILT_CCITTFaxCodes::Get();
    while (run >= 2560) {
        const FILT_CCITTFaxCodes::Code& c = codes.MakeUp(black, 2560);
        PutBits(c.bits, c.length);
        run -= 2560;
    }
    if (run >= 64) {
        const FILT_CCITTFaxCodes::Code& c = codes.MakeUp(black, run);
        PutBits(c.bits, c.length);
        run %= 64;
    }
    const FILT_CCITTFaxCodes::Code& c = codes.Terminating(black, run);
    PutBits(c.bits, c.length);
}

void FILT_CCITTFaxEncode::ScanRow() {
    // Turn the row into black-is-1 form so that one search serves both settings.
    unsigned char* row = m_row.data();
    if (!m_blackIs1)
        for (int i = 0; i < m_rowBytes; ++i) row[i] = static_cast<unsigned char>(~row[i]);
    // The row is taken to start white, so even entries are changes to black and odd ones to white;
    // a black first pixel gives an entry of 0.
    int n = 0;
    int x = 0;
    int colour = 0;
    for (;;) {
        x = FindChange(row, x, colour, m_numColumns);
        if (x >= m_numColumns) break;
        m_cur[n++] = x;
        colour ^= 1;
    }
    // The column count stands for the end of the row. Encode2D can read three entries past the
    // last change: the one that stops its search, one more to match the colour, and b2.
    for (int i = 0; i < FILT_CCITTFaxCore::EXTRA_RUNS - 1; ++i) m_cur[n + i] = m_numColumns;
    m_cur[n + FILT_CCITTFaxCore::EXTRA_RUNS - 1] = FILT_CCITTFaxCore::RUN_LINE_SENTINEL;
}

void FILT_CCITTFaxEncode::Encode1D() {
    int a0 = 0;
    int colour = 0;
    for (int i = 0; a0 < m_numColumns; ++i) {
        const int a1 = m_cur[i];
        PutRun(a1 - a0, colour);
        a0 = a1;
        colour ^= 1;
    }
}

void FILT_CCITTFaxEncode::Encode2D() {
    const FILT_CCITTFaxCodes& codes = FILT_CCITTFaxCodes::Get();
    int a0 = -1;
    int colour = 0;
    int ia = 0;
    int ib = 0;
    while (a0 < m_numColumns) {
        while (m_cur[ia] <= a0) ++ia;
        const int a1 = m_cur[ia];
        // b1 is the first change right of a0 in the previous row that goes to the opposite colour,
        // hence the parity test on its index.
        int i = ib;
        while (m_prev[i] <= a0) ++i;
        if ((i & 1) != colour) ++i;
        const int b1 = m_prev[i];
        const int b2 = m_prev[i + 1];
        // A vertical code can leave a0 up to 3 columns left of b1, so the next search starts one
        // entry back.
        ib = i > 0 ? i - 1 : 0;
        if (b2 < a1) {
            // Pass mode keeps the colour. With changes at 4 and 6 above, and at 10 here, in 16
            // columns, a0 becomes 6; b1 is then 16, too far from 10, so horizontal mode codes runs
            // of 4 and 6.
            PutBits(FILT_CCITTFaxCodes::PASS.bits, FILT_CCITTFaxCodes::PASS.length);
            a0 = b2;
        } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
            const FILT_CCITTFaxCodes::Code& c = codes.Vertical(a1 - b1);
            PutBits(c.bits, c.length);
            a0 = a1;
            colour ^= 1;
        } else {
            const int a2 = m_cur[ia + 1];
            PutBits(FILT_CCITTFaxCodes::HORIZONTAL.bits, FILT_CCITTFaxCodes::HORIZONTAL.length);
            // a0 starts at -1 so that a change at column 0 is found, but the first run counts from
            // column 0.
            PutRun(a1 - std::max(a0, 0), colour);
            PutRun(a2 - a1, colour ^ 1);
            a0 = a2;
        }
    }
}

void FILT_CCITTFaxEncode::EncodeRow() {
    ScanRow();
    // With K > 0 the first row and then every K-th row are coded
    // one-dimensionally; every row starts with its tag bit (1: 1-D, 0: 2-D),
    // after its EOL when EOLs are written. Without EOLs a byte-aligned row
    // starts on a byte boundary with its tag bit.
    const bool oneD = m_k == 0 || (m_k > 0 && m_rowIndex % m_k == 0);
    if (m_k > 0) {
        if (m_endOfLine) PutEOL(m_encodedByteAlign, 1);
        PutBits(oneD ? 1 : 0, 1);
    }
    if (oneD)
        Encode1D();
    else
        Encode2D();
    if (m_endOfLine && m_k <= 0)
        PutEOL(m_encodedByteAlign, 0);
    else if (!m_endOfLine && m_encodedByteAlign)
        PadToByte();
    // The row just coded becomes the reference for the next, even when it was coded
    // one-dimensionally.
    std::swap(m_cur, m_prev);
    ++m_rowIndex;
}

void FILT_CCITTFaxEncode::WriteTrailer() {
    // Group 4 data ends with two EOL codes and Group 3 data with six, each with a tag bit of 1
    // when K > 0. The closing padding pushes out the last partial byte, which would otherwise stay
    // in m_bitAcc.
    if (m_endOfBlock) {
        const int eols = m_k < 0 ? 2 : 6;
        for (int i = 0; i < eols; ++i) {
            PutEOL(false, 0);
            if (m_k > 0) PutBits(1, 1);
        }
    }
    PadToByte();
    m_trailerWritten = true;
}
