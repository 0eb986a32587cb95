/*
 * Turns each byte into two hexadecimal characters by table lookup, in runs limited by the input,
 * the output room and the rest of the line. m_column counts input bytes, so the default length of
 * 40 gives lines of 80 characters. m_state moves from 0 (start) through 1 (encoding) and 2 (end
 * marker due) to 3 (done).
 */
#include "FILT/FILT_ASCIIHexEncode.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "FILT/iFILT_TextOut.h"

namespace {
// Two-character lower-case digits of every byte value.
struct HexTable {
    char pairs[256][2];
    HexTable() {
        const char* d = "0123456789abcdef";
        for (int i = 0; i < 256; ++i) {
            pairs[i][0] = d[i >> 4];
            pairs[i][1] = d[i & 15];
        }
    }
};
const HexTable& Table() {
    static const HexTable t;
    return t;
}
}  // namespace

FILT_ASCIIHexEncode::FILT_ASCIIHexEncode() = default;
FILT_ASCIIHexEncode::~FILT_ASCIIHexEncode() = default;

void FILT_ASCIIHexEncode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    const HexTable& table = Table();
    // The start column is read at the first call, so setting it later has no effect.
    if (m_state == 0) {
        m_column = m_startColumn;
        m_state = 1;
    }
    while (m_state == 1) {
        if (m_lineLength != 0 && m_column >= m_lineLength) {
            if (!iFILT_WriteText(out, m_terminator)) return;
            m_column = 0;
        }
        unsigned n = std::min(out.SpaceRemaining() / 2, in.DataAvailable());
        // Cannot wrap below zero, since a full line was reset above. With room for 100 characters,
        // 30 bytes waiting and column 25 of 40, n is 15.
        if (m_lineLength != 0) n = std::min(n, m_lineLength - m_column);
        if (n == 0) {
            // n is 0 for lack of either room or input; only input that is used up and ended leads
            // on to the marker.
            if (!(in.IsEndOfData() && in.DataAvailable() == 0)) return;
            m_state = 2;
            break;
        }
        const unsigned char* src = in.GetReadPosition();
        unsigned char* dst = out.GetWritePosition();
        for (unsigned i = 0; i < n; ++i) {
            dst[2 * i] = static_cast<unsigned char>(table.pairs[src[i]][0]);
            dst[2 * i + 1] = static_cast<unsigned char>(table.pairs[src[i]][1]);
        }
        in.Consume(n);
        out.Produce(2 * n);
        m_column += n;
    }
    if (m_state == 2) {
        // On failure the state stays 2, so the next call skips the loop and tries the marker
        // again.
        if (!iFILT_WriteText(out, m_endMarker)) return;
        out.SetEndOfData();
        m_state = 3;
        return;
    }
    if (m_state == 3) out.SetEndOfData();
}
