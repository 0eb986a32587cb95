/*
 * Decodes Group 3 and Group 4 fax data into rows of packed pixels, over as many calls as the
 * buffers require. ProcessBytes sets the input and output pointers, runs the state machine in
 * Decode, and settles how many bytes were used. A line passes through end-of-line codes and tag
 * bit, then modes or runs that add changing elements to m_a, then rendering into m_row and copying
 * out; its list then serves as reference for the next line. Progress is kept in members, so a code
 * or row cut by a buffer end continues in the next call.
 */
#include "FILT/FILT_CCITTFaxCore.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_CCITTFaxCodes.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"

namespace {

const char* const kUnexpectedEolMode = "FILT_CCittFaxDecode error : Unexpected EOL encountered";
const char* const kUnexpectedEolRun = "Unexpected EOL encountered";
const char* const kUnexpectedEofb = "FILT_CCittFaxDecode error : Unexpected EOFB encountered";
const char* const kInvalidRun = "Invalid Horizontal G3 code encountered";
const char* const kInvalidMode = "FILT_CCittFaxDecode error : Invalid G4 code encountered";
const char* const kTooMany2D = "More than K-1 consecutive 2-D lines encountered";

// Sets pixels [start, end) of a packed row to 1 (value true) or 0.
void SetBits(unsigned char* row, int start, int end, bool value) {
    if (start >= end) return;
    int first = start >> 3;
    const int last = (end - 1) >> 3;
    // Pixel 0 is the top bit of a byte. For start 3 and end 13, first is 0, last is 1, headMask is
    // 0x1F and tailMask is 0xF8.
    const unsigned char headMask = static_cast<unsigned char>(0xFF >> (start & 7));
    const unsigned char tailMask = static_cast<unsigned char>(0xFF << (7 - ((end - 1) & 7)));
    if (first == last) {
        const unsigned char m = headMask & tailMask;
        row[first] = value ? (row[first] | m) : (row[first] & ~m);
        return;
    }
    row[first] = value ? (row[first] | headMask) : (row[first] & ~headMask);
    ++first;
    if (last > first) std::memset(row + first, value ? 0xFF : 0x00, static_cast<std::size_t>(last - first));
    row[last] = value ? (row[last] | tailMask) : (row[last] & ~tailMask);
}

}  // namespace

FILT_CCITTFaxCore::FILT_CCITTFaxCore() {
    SetParameters(-1, false, false, true, false, 0, 1728, true, false, 0, 0, true);
}

bool FILT_CCITTFaxCore::SetParameters(int k, bool endOfLine, bool encodedByteAlign, bool endOfBlock,
                                      bool blackIs1, int rows, int columns, bool /*packedOutput*/,
                                      bool /*saveReferenceLines*/, int /*stripIndex*/,
                                      int /*stripCount*/, bool /*firstStrip*/) {
    m_k = k;
    m_endOfLine = endOfLine;
    m_encodedByteAlign = endOfLine ? false : encodedByteAlign;
    m_endOfBlock = endOfBlock;
    m_blackIs1 = blackIs1;
    m_rows = rows;
    m_parametersOk = false;
    m_errorText.clear();
    // Without an end marker it is the row count that stops decoding ahead of the end of input, so
    // it has to be positive.
    if (!endOfBlock && rows <= 0) {
        m_errorText = "FILT_CCittFaxDecode error : Must specify positive Rows or EndOfBlock";
        return false;
    }
    if (columns < 1 || columns > MAX_COLUMNS) {
        m_errorText = "FILT_CCittFaxDecode error : Columns out of range";
        return false;
    }
    m_numColumns = columns;
    m_rowBytes = (columns + 7) / 8;
    m_paddedColumns = 8 * m_rowBytes;
    // A line has at most "columns" changes, since they increase strictly from 0 to columns - 1;
    // LineDone puts EXTRA_RUNS more entries behind them.
    const std::size_t listSize = static_cast<std::size_t>(columns) + EXTRA_RUNS + 1;
    try {
        if (m_lineA.size() < listSize) {
            m_lineA.assign(listSize, 0);
            m_lineB.assign(listSize, 0);
        }
        if (m_row.size() < static_cast<std::size_t>(m_rowBytes)) m_row.assign(static_cast<std::size_t>(m_rowBytes), 0);
    } catch (const std::bad_alloc&) {
        m_errorText = "FILT_CCittFaxDecode error : Out of memory";
        return false;
    }
    m_parametersOk = true;
    ResetImage();
    return true;
}

void FILT_CCITTFaxCore::ResetImage() {
    m_a = m_lineA.data();
    m_ref = m_lineB.data();
    // The reference line of the first line is all white.
    for (int i = 0; i < EXTRA_RUNS - 1; ++i) m_ref[i] = m_numColumns;
    m_ref[EXTRA_RUNS - 1] = RUN_LINE_SENTINEL;
    m_count = 0;
    m_refIdx = 0;
    m_step = STEP_LINE_START;
    // -1 stands for an imaginary white pixel before the line, so that a change at column 0 still
    // lies to the right of a0.
    m_a0 = -1;
    m_colour = 0;
    m_hRun = 0;
    m_line2D = false;
    m_tag1D = true;
    m_tagRead = false;
    m_inEOL = false;
    m_eolCount = 0;
    m_lines = 0;
    m_twoDLeft = m_k > 0 ? m_k - 1 : 0;
    m_byteAlign = m_encodedByteAlign;
    m_outCol = 0;
    m_heldError.clear();
    m_failed = false;
    m_acc = 0;
    m_accBits = 0;
    m_lastByte = 0;
}

// New bytes go in right below the bits held: with 10 bits held, the next byte is shifted left by
// 46. The loop stops at 57 bits or more, where another whole byte has no room, or when the input
// ends.
void FILT_CCITTFaxCore::Refill() {
    while (m_accBits <= 56 && m_inPtr < m_inEnd) {
        m_lastByte = *m_inPtr++;
        m_acc |= static_cast<std::uint64_t>(m_lastByte) << (56 - m_accBits);
        m_accBits += 8;
    }
}

void FILT_CCITTFaxCore::Throw(const std::string& text) {
    m_failed = true;
    m_errorText = text;
    throw GLIB_Exception(1130008, text.c_str(), "FILT_CCITTFaxCore", __LINE__);
}

void FILT_CCITTFaxCore::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    if (m_step == STEP_DONE) {
        out.SetEndOfData();
        return;
    }
    if (!m_parametersOk)
        throw GLIB_Exception(1130008, m_errorText.c_str(), "FILT_CCITTFaxCore", __LINE__);
    if (m_failed) Throw(m_errorText);
    // Decoding stopped at an error in what may be a trailing carriage return. More data proves the
    // error real; end of data lets the image finish.
    if (m_step == STEP_HELD) {
        if (in.DataAvailable() > 0) Throw(m_heldError);
        if (!in.IsEndOfData()) return;
        Finish();
        out.SetEndOfData();
        return;
    }

    const unsigned char* start = in.GetReadPosition();
    m_inPtr = start;
    m_inEnd = in.GetWritePosition();
    m_inEndOfData = in.IsEndOfData();
    bool droppedCR = false;
    // A carriage return after the last code of the block is not data.
    if (m_endOfBlock && m_inEndOfData && m_inEnd > m_inPtr && m_inEnd[-1] == 13) {
        --m_inEnd;
        droppedCR = true;
    }
    unsigned char* outStart = out.GetWritePosition();
    m_outPtr = outStart;
    m_outEnd = out.GetCapacityEnd();

    Status status = Decode();
    // Input that ends without an end marker, even inside a code, finishes the image without an
    // error; a line still being decoded is not written.
    if (status == STATUS_NEED_INPUT && m_inEndOfData) status = Finish();

    unsigned consumed = static_cast<unsigned>(m_inPtr - start);
    if (status == STATUS_OUTPUT_FULL || status == STATUS_FINISHED) {
        // Whole bytes gathered in this call but not used yet go back to the
        // input: they are read again next time, and bytes after an end marker
        // stay unread.
        const unsigned unused = std::min(static_cast<unsigned>(m_accBits / 8), consumed);
        // With 27 unread bits, 3 bytes go back and 3 bits stay in m_acc. The minimum is needed
        // because held bits may stem from bytes consumed in an earlier call, which cannot be
        // returned to this buffer.
        consumed -= unused;
        m_accBits -= static_cast<int>(8 * unused);
        // Bits beyond m_accBits must be 0 again, since Refill ORs new bytes in and the table
        // lookups may read past the valid bits.
        m_acc = m_accBits > 0 ? m_acc & (~std::uint64_t(0) << (64 - m_accBits)) : 0;
    }
    if (status == STATUS_FINISHED) {
        if (droppedCR && start + consumed == m_inEnd) ++consumed;
        m_acc = 0;
        m_accBits = 0;
    }
    in.Consume(consumed);
    out.Produce(static_cast<unsigned>(m_outPtr - outStart));
    if (m_step == STEP_DONE) out.SetEndOfData();
}

FILT_CCITTFaxCore::Status FILT_CCITTFaxCore::Finish() {
    m_step = STEP_DONE;
    return STATUS_FINISHED;
}

FILT_CCITTFaxCore::Status FILT_CCITTFaxCore::Fail(const char* text) {
    // An error inside a trailing carriage return is not an error of the data.
    if (m_endOfBlock && m_inPtr == m_inEnd && m_accBits <= 8 && m_lastByte == 13) {
        // The unread bits all lie in a last byte of 13. While it is not known whether the input
        // ends here, the error is held and the next ProcessBytes call decides.
        if (m_inEndOfData) return Finish();
        m_heldError = text;
        m_step = STEP_HELD;
        return STATUS_HELD;
    }
    Throw(text);
}

FILT_CCITTFaxCore::Status FILT_CCITTFaxCore::Decode() {
    for (;;) {
        // The longest code looked up has 13 bits, so with this threshold a table lookup runs short
        // only when the input is used up.
        if (m_accBits < 32) Refill();
        Status st = STATUS_CONTINUE;
        switch (m_step) {
            case STEP_LINE_START: {
                const EolScan scan = ScanEOL();
                if (scan == EOL_NEED) return STATUS_NEED_INPUT;
                if (scan == EOL_FOUND) {
                    st = LineStartEOL();
                    break;
                }
                // With K > 0 every line starts with its tag bit (after its EOL
                // when there is one), whether or not EOLs are used.
                if (m_k > 0 && !m_tagRead) {
                    // ReadTag returns to the line start, so an EOL behind the tag is still
                    // recognised; m_tagRead then prevents a second tag from being read without
                    // one.
                    m_step = STEP_TAG;
                    break;
                }
                m_line2D = m_k < 0 || (m_k > 0 && !m_tag1D);
                m_hRun = 0;
                m_step = m_line2D ? STEP_MODE : STEP_RUN;
                break;
            }
            case STEP_TAG:
                st = ReadTag();
                break;
            case STEP_MODE:
                st = DecodeMode();
                break;
            case STEP_RUN:
                st = DecodeRun();
                break;
            case STEP_WRITE:
                st = WriteLine();
                break;
            case STEP_HELD:
                return STATUS_HELD;
            case STEP_DONE:
                return STATUS_FINISHED;
        }
        if (st != STATUS_CONTINUE) return st;
    }
}

// At a line start: an EOL is any run of at least 11 zeros (fill included)
// followed by a 1.
FILT_CCITTFaxCore::EolScan FILT_CCITTFaxCore::ScanEOL() {
    for (;;) {
        if (m_inEOL) {
            if (m_acc == 0) {
                DropBits(m_accBits);
                Refill();
                if (m_acc == 0) return EOL_NEED;
                continue;
            }
            // The builtin is undefined for 0, which the branch above rules out. With 3 more zeros
            // before the 1, 4 bits are dropped, the 1 included.
            const int zeros = __builtin_clzll(m_acc);
            DropBits(zeros + 1);
            m_inEOL = false;
            return EOL_FOUND;
        }
        if ((m_acc >> (64 - FILT_CCITTFaxCodes::EOL_ZEROS)) != 0) return EOL_NONE;
        if (m_accBits < FILT_CCITTFaxCodes::EOL_ZEROS) return EOL_NEED;
        DropBits(FILT_CCITTFaxCodes::EOL_ZEROS);
        m_inEOL = true;
    }
}

// Counts the EOLs since the last written line, as WriteLine resets m_eolCount. The first is
// accepted for any K. With EndOfBlock, a second one in a row ends a Group 4 image, while Group 3
// ends at the sixth; without EndOfBlock a second one is an error.
FILT_CCITTFaxCore::Status FILT_CCITTFaxCore::LineStartEOL() {
    ++m_eolCount;
    // Once an EOL has been seen, byte alignment stays off for the rest of the image.
    m_byteAlign = false;
    if (m_eolCount == 1) {
        if (m_k > 0) m_step = STEP_TAG;
        return STATUS_CONTINUE;
    }
    if (m_k < 0) {
        if (m_endOfBlock) return Finish();  // EOFB
        return Fail(kUnexpectedEofb);
    }
    if (!m_endOfBlock) {
        if (m_k == 0 || m_tag1D) return Fail(kUnexpectedEolRun);
        return Fail(kUnexpectedEofb);
    }
    if (m_eolCount >= 6) return Finish();  // RTC
    if (m_k > 0) m_step = STEP_TAG;
    return STATUS_CONTINUE;
}

FILT_CCITTFaxCore::Status FILT_CCITTFaxCore::ReadTag() {
    if (m_accBits < 1) return STATUS_NEED_INPUT;
    const bool oneD = (m_acc >> 63) != 0;
    DropBits(1);
    m_tagRead = true;
    if (oneD) {
        m_tag1D = true;
        // K = 4 allows 3 two-dimensional lines after a one-dimensional one; a fourth fails below.
        m_twoDLeft = m_k - 1;
    } else {
        m_tag1D = false;
        if (m_twoDLeft <= 0) return Fail(kTooMany2D);
        --m_twoDLeft;
    }
    m_step = STEP_LINE_START;
    return STATUS_CONTINUE;
}

void FILT_CCITTFaxCore::AddElement(int x) {
    // Changes at or past the line end change no pixel; two changes at the same
    // place cancel, so the list stays strictly increasing and within its room.
    if (x >= m_numColumns) return;
    if (m_count > 0 && m_a[m_count - 1] == x)
        --m_count;
    else
        m_a[m_count++] = x;
}

FILT_CCITTFaxCore::Status FILT_CCITTFaxCore::DecodeMode() {
    if ((m_acc >> (64 - FILT_CCITTFaxCodes::EOL_ZEROS)) == 0) {
        if (m_accBits >= FILT_CCITTFaxCodes::EOL_ZEROS) return Fail(kUnexpectedEolMode);
        return STATUS_NEED_INPUT;
    }
    const FILT_CCITTFaxCodes::Entry& e =
        FILT_CCITTFaxCodes::Get().ModeTable()[m_acc >> (64 - FILT_CCITTFaxCodes::MODE_TABLE_BITS)];
    if (e.length == 0) {
        if (m_accBits < FILT_CCITTFaxCodes::MODE_TABLE_BITS) return STATUS_NEED_INPUT;
        return Fail(kInvalidMode);
    }
    // The lookup may have matched zero padding: with only 01 left, index 0100000 finds the code
    // 010, which needs 3 bits.
    if (e.length > m_accBits) return STATUS_NEED_INPUT;
    DropBits(e.length);
    if (e.kind == FILT_CCITTFaxCodes::KIND_HORIZONTAL) {
        m_hRun = 1;
        m_step = STEP_RUN;
        return STATUS_CONTINUE;
    }
    // b1: the first change on the reference line right of a0 from the colour
    // of a0 (even entries change from white, odd from black); b2 the next one.
    int i = m_refIdx;
    while (m_ref[i] <= m_a0) ++i;
    if ((i & 1) != m_colour) ++i;
    const int b1 = m_ref[i];
    const int b2 = m_ref[i + 1];
    // One step back is enough for the next search. Entry i - 2 changes to the same colour as b1
    // and lies at or left of the old a0, but a vertical offset to the left can put a1 before entry
    // i - 1.
    m_refIdx = i > 0 ? i - 1 : 0;
    if (e.kind == FILT_CCITTFaxCodes::KIND_PASS) {
        m_a0 = b2;
    } else {
        // An offset of -2 with b1 = 20 gives a1 = 18. The clamp keeps a1 from falling left of a0
        // or past the line end, so the list stays ordered.
        const int a1 = std::clamp(b1 + e.value, std::max(m_a0, 0), m_numColumns);
        AddElement(a1);
        m_a0 = a1;
        m_colour ^= 1;
    }
    if (m_a0 >= m_numColumns) LineDone();
    return STATUS_CONTINUE;
}

FILT_CCITTFaxCore::Status FILT_CCITTFaxCore::DecodeRun() {
    if ((m_acc >> (64 - FILT_CCITTFaxCodes::EOL_ZEROS)) == 0) {
        if (m_accBits >= FILT_CCITTFaxCodes::EOL_ZEROS) return Fail(kUnexpectedEolRun);
        return STATUS_NEED_INPUT;
    }
    const FILT_CCITTFaxCodes::Entry& e =
        FILT_CCITTFaxCodes::Get().RunTable(m_colour)[m_acc >> (64 - FILT_CCITTFaxCodes::RUN_TABLE_BITS)];
    if (e.length == 0) {
        if (m_accBits < FILT_CCITTFaxCodes::RUN_TABLE_BITS) return STATUS_NEED_INPUT;
        return Fail(kInvalidRun);
    }
    if (e.length > m_accBits) return STATUS_NEED_INPUT;
    DropBits(e.length);
    const int a1 = std::min(std::max(m_a0, 0) + e.value, m_numColumns);
    // A make-up code leaves the colour and step alone, so the run goes on with the next code: a
    // run of 100 is make-up 64 plus terminating 36.
    if (e.kind == FILT_CCITTFaxCodes::KIND_MAKEUP) {
        m_a0 = a1;
        return STATUS_CONTINUE;
    }
    AddElement(a1);
    m_a0 = a1;
    m_colour ^= 1;
    // In horizontal mode the second run is read even when the first has reached the line end,
    // because the mode consists of two runs.
    if (m_hRun == 1) {
        m_hRun = 2;
        return STATUS_CONTINUE;
    }
    if (m_hRun == 2) {
        m_hRun = 0;
        m_step = STEP_MODE;
    }
    if (m_a0 >= m_numColumns) LineDone();
    return STATUS_CONTINUE;
}

void FILT_CCITTFaxCore::LineDone() {
    // Repeating the line end lets DecodeMode read b1 and b2 beyond the last real change when this
    // line is the reference.
    for (int i = 0; i < EXTRA_RUNS - 1; ++i) m_a[m_count + i] = m_numColumns;
    m_a[m_count + EXTRA_RUNS - 1] = RUN_LINE_SENTINEL;
    // Refill loads whole bytes, so m_accBits % 8 is the number of unread bits in the byte in use:
    // with 27 bits held, 3 are skipped.
    if (m_byteAlign) DropBits(m_accBits % 8);  // the rest of the current input byte
    RenderLine();
    m_outCol = 0;
    m_step = STEP_WRITE;
}

void FILT_CCITTFaxCore::RenderLine() {
    // White is the 1 bit unless BlackIs1; pad bits past Columns stay white.
    unsigned char* row = m_row.data();
    const bool black = m_blackIs1;
    std::memset(row, black ? 0x00 : 0xFF, static_cast<std::size_t>(m_rowBytes));
    // Even entries start a black run and odd ones end it. With 12 columns, {0, 5, 9} blackens
    // pixels 0 to 4 and 9 to 11.
    for (int i = 0; i < m_count; i += 2) {
        const int end = i + 1 < m_count ? m_a[i + 1] : m_numColumns;
        SetBits(row, m_a[i], end, black);
    }
}

FILT_CCITTFaxCore::Status FILT_CCITTFaxCore::WriteLine() {
    const int room = static_cast<int>(m_outEnd - m_outPtr);
    const int n = std::min(m_rowBytes - m_outCol, room);
    if (n > 0) {
        std::memcpy(m_outPtr, m_row.data() + m_outCol, static_cast<std::size_t>(n));
        m_outPtr += n;
        m_outCol += n;
    }
    // m_step stays STEP_WRITE and m_outCol keeps the position, so the next call goes on with the
    // same row.
    if (m_outCol < m_rowBytes) return STATUS_OUTPUT_FULL;
    ++m_lines;
    if (!m_endOfBlock && m_lines >= m_rows) return Finish();
    std::swap(m_a, m_ref);
    m_count = 0;
    m_refIdx = 0;
    m_a0 = -1;
    m_colour = 0;
    m_hRun = 0;
    m_eolCount = 0;
    m_tagRead = false;
    m_step = STEP_LINE_START;
    return STATUS_CONTINUE;
}
