/*
 * Rebuilds image rows from predicted ones with a state machine that can stop whenever input or
 * output runs out. Each row is collected in m_raw, decoded into m_decoded and delivered from there
 * before the next one is started. For the PNG predictors a tag byte ahead of the row chooses the
 * method, and the finished row is kept as m_previous, since the next row may be predicted from it.
 */
#include "FILT/FILT_PredictDecode.h"

#include <cstring>
#include <utility>

#include "FILT/FILT_PredictorMath.h"
#include "FILT/iFILT_PredictRows.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

FILT_PredictDecode::FILT_PredictDecode() = default;
FILT_PredictDecode::~FILT_PredictDecode() { delete[] m_rows; }

void FILT_PredictDecode::Setup() {
    // One row for raw input and one for decoded output; the PNG predictors need a third for the
    // row above, whichever method the tags choose later.
    int rows = 0;
    if (predictor == 1 || predictor == 2)
        rows = 2;
    else if (predictor >= 10 && predictor <= 15)
        rows = 3;
    else
        GLIB_THROW(GLIB_Exception, 1130016, "Unrecognized Prediction: " << predictor);

    const iFILT_PredictRowSize size = iFILT_PredictRowBytes(columns, colors, bitsPerComponent);
    if (size.rowBytes == 0)
        GLIB_THROW(GLIB_Exception, 1130016,
                   "FILT_PredictDecode: Invalid parameters: Columns = " << columns << ", Colors = " << colors
                                                                        << ", BitsPerComponent = " << bitsPerComponent);
    m_pixelBytes = size.pixelBytes;
    m_rowBytes = size.rowBytes;

    // The previous row of the PNG predictors starts as zero.
    iFILT_ReserveZeroedRows(m_rows, m_rowsSize, m_rowBytes * static_cast<std::size_t>(rows));
    m_raw = m_rows;
    m_decoded = m_rows + m_rowBytes;
    m_previous = rows == 3 ? m_rows + 2 * m_rowBytes : nullptr;
    m_rawWindow.SetMemory(m_raw, static_cast<int>(m_rowBytes), false);
    m_deliverWindow.SetMemory(m_decoded, static_cast<int>(m_rowBytes), false);
}

void FILT_PredictDecode::DecodeRow(unsigned received) {
    // Bytes that did not arrive (a short last row) count as zero.
    std::memset(m_raw + received, 0, m_rowBytes - received);
    const unsigned char* raw = m_raw;
    unsigned char* out = m_decoded;
    const std::size_t n = m_rowBytes;
    const std::size_t pb = m_pixelBytes;
    // The component size is checked here, not in Setup, so a size that TIFF prediction does not
    // support throws at the first row.
    if (predictor == 2) {
        if (!iFILT_TiffBitsSupported(bitsPerComponent))
            GLIB_THROW(GLIB_Exception, 1130016,
                       "FILT_BitComponent only supports 1, 2, 4, and 8 bits per component, not " << bitsPerComponent);
        FILT_TiffRow(raw, out, n, colors, columns, bitsPerComponent, true);
        return;
    }
    const unsigned char* prev = m_previous;
    switch (predictor) {
        case 1:
        case 10:
        case 15:  // only before a row tag was accepted (a rejected first tag)
            std::memcpy(out, raw, n);
            break;
        case 11:
            // The left neighbour is read from the decoded output, so bytes must be handled in
            // rising order. The first pixel has no neighbour and adds 0.
            for (std::size_t i = 0; i < n; ++i)
                out[i] = static_cast<unsigned char>(raw[i] + (i >= pb ? out[i - pb] : 0));
            break;
        case 12:
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(raw[i] + prev[i]);
            break;
        case 13:
            for (std::size_t i = 0; i < n; ++i) {
                unsigned a = i >= pb ? out[i - pb] : 0;
                // The sum is formed in a wider type before halving: left 200 and above 101 give
                // 150, and raw 116 then decodes to 266, stored as 10.
                out[i] = static_cast<unsigned char>(raw[i] + (a + prev[i]) / 2);
            }
            break;
        case 14:
            for (std::size_t i = 0; i < n; ++i) {
                int a = i >= pb ? out[i - pb] : 0;
                int c = i >= pb ? prev[i - pb] : 0;
                // For left 50, above 60 and upper left 55 the estimate is 55, so the upper left
                // value is added.
                out[i] = static_cast<unsigned char>(raw[i] + FILT_Paeth(a, prev[i], c));
            }
            break;
        default:
            GLIB_FATAL("FILT_PredictDecode: Unknown predictor: " << predictor);
    }
}

void FILT_PredictDecode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    for (;;) {
        // A decoded row waiting for room goes out without new input.
        if (state != 3 && in.DataAvailable() == 0 && !in.IsEndOfData()) return;
        switch (state) {
            case 0:
                Setup();
                state = 1;
                break;
            case 1:
                if (in.IsEndOfData() && in.DataAvailable() == 0) {
                    state = 4;
                    break;
                }
                if (predictor >= 10 && predictor <= 15) {
                    // The checks above leave at least one byte to read here.
                    unsigned tag = *in.GetReadPosition();
                    in.Consume(1);
                    if (tag > 4) {
                        // The state moves on before the throw, so a further call treats the bytes
                        // after the rejected tag as a row and decodes them with the predictor in
                        // force.
                        state = 2;
                        GLIB_THROW(GLIB_Exception, 1130016,
                                   "Unrecognized PNG Prediction Code detected: " << tag << " Offset: "
                                                                                 << in.GetReadOffset());
                    }
                    // The tag replaces the predictor for this row: tag 2 selects 12. The value
                    // stays within 10 to 14, so the next row is still read with a tag.
                    predictor = 10 + static_cast<int>(tag);
                }
                state = 2;
                break;
            case 2: {
                if (!iFILT_CollectRow(in, m_rawWindow)) return;
                const unsigned received = m_rawWindow.DataAvailable();
                DecodeRow(received);
                m_deliverWindow.SetMemory(m_decoded, static_cast<int>(m_rowBytes), false);
                // A short last row is decoded at full length, but just the bytes that arrived are
                // delivered.
                m_deliverWindow.Produce(received);
                state = 3;
                break;
            }
            case 3:
                if (!iFILT_DeliverRow(m_deliverWindow, out)) return;
                // The swap must wait until delivery is complete, because the window still points
                // into m_decoded. The old previous row then takes the next output.
                if (m_previous) std::swap(m_decoded, m_previous);
                m_rawWindow.SetMemory(m_raw, static_cast<int>(m_rowBytes), false);
                state = 1;
                break;
            case 4:
                out.SetEndOfData();
                return;
            default:
                GLIB_FATAL("FILT_PredictDecode: Unknown state: " << state);
        }
    }
}
