/*
 * Turns image rows into predicted rows with a state machine that can stop whenever input or output
 * runs out. A row is collected in m_raw, EncodeRow picks or computes the row to send, the tag byte
 * goes out first for PNG, and then the row itself. Setup fixes which candidate rows exist, and
 * EncodeRow relies on that layout. The raw row, not the encoded one, becomes the previous row,
 * because the decoder predicts from restored data.
 */
#include "FILT/FILT_PredictEncode.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "FILT/FILT_PredictorMath.h"
#include "FILT/iFILT_PredictRows.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

FILT_PredictEncode::FILT_PredictEncode() = default;
FILT_PredictEncode::~FILT_PredictEncode() { delete[] m_rows; }

void FILT_PredictEncode::Setup() {
    switch (predictor) {
        case 1:
        // A negative tag means that no tag byte is sent. For 15 the 0 is a placeholder that
        // EncodeRow replaces for each row.
        case 2: rowTag = -1; break;
        case 10:
        case 15: rowTag = 0; break;
        case 11: rowTag = 1; break;
        case 12: rowTag = 2; break;
        case 13: rowTag = 3; break;
        case 14: rowTag = 4; break;
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "Unrecognized Prediction: %d", predictor);
            GLIB_Trace(GLIB_TRACE_ERROR, text, __FILE__, __LINE__);
            throw GLIB_Exception(1130017, text, __FILE__, __LINE__);
        }
    }
    const iFILT_PredictRowSize size = iFILT_PredictRowBytes(columns, colors, bitsPerComponent);
    if (size.rowBytes == 0)
        GLIB_THROW(GLIB_Exception, 1130017,
                   "FILT_PredictEncode: Invalid parameters: Columns = " << columns << ", Colors = " << colors
                                                                        << ", BitsPerComponent = " << bitsPerComponent);
    m_pixelBytes = size.pixelBytes;
    m_rowBytes = size.rowBytes;

    // Rows needed besides the raw one: predictor 15 takes a previous row and four candidates, six
    // rows in all; 11 takes two in all; 1 and 10 send the raw row itself and need no other.
    const bool hasPrevious = predictor >= 12;
    const int candidates = predictor == 15 ? 4 : (predictor == 1 || predictor == 10) ? 0 : 1;
    iFILT_ReserveZeroedRows(m_rows, m_rowsSize,
                            m_rowBytes * static_cast<std::size_t>(1 + (hasPrevious ? 1 : 0) + candidates));
    unsigned char* p = m_rows;
    m_raw = p;
    p += m_rowBytes;
    m_previous = nullptr;
    if (hasPrevious) {
        m_previous = p;
        p += m_rowBytes;
    }
    // EncodeRow tests these pointers to decide what to compute, so unused slots must be null.
    for (unsigned char*& c : m_candidates) c = nullptr;
    if (predictor == 15) {
        for (unsigned char*& c : m_candidates) {
            c = p;
            p += m_rowBytes;
        }
    } else if (candidates == 1) {
        // TIFF uses slot 0; PNG 11-14 their own slot.
        int slot = predictor == 2 ? 0 : predictor - 11;
        m_candidates[slot] = p;
    }
    m_rawWindow.SetMemory(m_raw, static_cast<int>(m_rowBytes), false);
}

// Encodes the raw row into the candidate rows and returns the row to send.
const unsigned char* FILT_PredictEncode::EncodeRow(unsigned received) {
    // The memory can still hold bytes of an earlier row, which would otherwise enter the sums that
    // choose a candidate.
    std::memset(m_raw + received, 0, m_rowBytes - received);
    const unsigned char* raw = m_raw;
    const std::size_t n = m_rowBytes;
    const std::size_t pb = m_pixelBytes;
    if (predictor == 1 || predictor == 10) return raw;
    if (predictor == 2) {
        if (!iFILT_TiffBitsSupported(bitsPerComponent))
            GLIB_THROW(GLIB_Exception, 1130017,
                       "FILT_BitComponent only supports 1, 2, 4, and 8 bits per component, not " << bitsPerComponent);
        FILT_TiffRow(raw, m_candidates[0], n, colors, columns, bitsPerComponent, false);
        return m_candidates[0];
    }
    static const unsigned char zeroByte = 0;
    const unsigned char* prev = m_previous;
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbours come from raw data here, while the decoder uses its decoded output; both hold
        // the same values. Missing neighbours count as 0.
        const int a = i >= pb ? raw[i - pb] : 0;
        const int b = prev ? prev[i] : zeroByte;
        const int c = prev && i >= pb ? prev[i - pb] : 0;
        if (m_candidates[0]) m_candidates[0][i] = static_cast<unsigned char>(raw[i] - a);
        if (m_candidates[1]) m_candidates[1][i] = static_cast<unsigned char>(raw[i] - b);
        // The stored byte wraps modulo 256: raw 10 with left 200 and above 101 gives 10 - 150 =
        // -140, stored as 116.
        if (m_candidates[2]) m_candidates[2][i] = static_cast<unsigned char>(raw[i] - (a + b) / 2);
        if (m_candidates[3]) m_candidates[3][i] = static_cast<unsigned char>(raw[i] - FILT_Paeth(a, b, c));
    }
    if (predictor != 15) return m_candidates[predictor - 11];

    // Smallest sum of signed magnitudes wins; earlier candidates win ties.
    int best = -1;
    std::uint64_t bestSum = 0;
    for (int k = 0; k < 4; ++k) {
        std::uint64_t sum = 0;
        bool over = false;
        for (std::size_t i = 0; i < n; ++i) {
            unsigned v = m_candidates[k][i];
            // Bytes count as signed values, so 250 stands for -6 and adds 6.
            sum += v < 128 ? v : 256 - v;
            // Sums can only grow, so a candidate already above the best one cannot win.
            if (best >= 0 && sum > bestSum) {
                over = true;
                break;
            }
        }
        if (!over && (best < 0 || sum < bestSum)) {
            best = k;
            bestSum = sum;
        }
    }
    // Slots 0 to 3 match tags 1 to 4, so predictor 15 does not choose tag 0, the plain row.
    rowTag = best + 1;
    return m_candidates[best];
}

void FILT_PredictEncode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    for (;;) {
        if (state != 2 && state != 3 && in.DataAvailable() == 0 && !in.IsEndOfData()) return;
        switch (state) {
            case 0:
                Setup();
                state = 1;
                break;
            case 1: {
                // A partly collected row from an earlier call must still be encoded when the input
                // ends, so the raw window has to be empty as well.
                if (in.IsEndOfData() && in.DataAvailable() == 0 && m_rawWindow.DataAvailable() == 0) {
                    state = 4;
                    break;
                }
                if (!iFILT_CollectRow(in, m_rawWindow)) return;
                const unsigned received = m_rawWindow.DataAvailable();
                const unsigned char* row = EncodeRow(received);
                m_deliverWindow.SetMemory(const_cast<unsigned char*>(row), static_cast<int>(m_rowBytes), false);
                m_deliverWindow.Produce(received);
                // EncodeRow may have changed rowTag, so this test has to follow it.
                state = rowTag >= 0 ? 2 : 3;
                break;
            }
            case 2:
                // The tag has a state of its own, so a full output buffer neither loses it nor
                // sends it twice.
                if (out.SpaceRemaining() == 0) return;
                *out.GetWritePosition() = static_cast<unsigned char>(rowTag);
                out.Produce(1);
                state = 3;
                break;
            case 3:
                // The window may point at m_raw itself, so the row must be fully delivered before
                // its memory is used for new input.
                if (!iFILT_DeliverRow(m_deliverWindow, out)) return;
                if (m_previous) {
                    // The raw row becomes the previous row; the old previous
                    // row's memory takes the next raw row.
                    std::swap(m_raw, m_previous);
                }
                // Must follow the swap, which changes where m_raw points.
                m_rawWindow.SetMemory(m_raw, static_cast<int>(m_rowBytes), false);
                state = 1;
                break;
            case 4:
                out.SetEndOfData();
                return;
            default:
                GLIB_FATAL("FILT_PredictEncode: Unknown state: " << state);
        }
    }
}
