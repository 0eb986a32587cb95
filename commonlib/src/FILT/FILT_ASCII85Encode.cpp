/*
 * Turns bytes into base-85 text, taking four-byte tuples from m_reader and breaking lines by
 * m_column. ProcessBytes can stop whenever the output is short of room and picks up again from
 * m_state: 0 before the first call, 1 while encoding, 2 while the end marker is due, 3 when done.
 */
#include "FILT/FILT_ASCII85Encode.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "FILT/iFILT_TextOut.h"

namespace {
std::uint32_t BigEndian(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The five base-85 digits of v, most significant first, as characters.
void Digits(std::uint32_t v, unsigned char* dst) {
    for (int i = 4; i >= 0; --i) {
        dst[i] = static_cast<unsigned char>(v % 85 + 33);
        v /= 85;
    }
}
}  // namespace

FILT_ASCII85Encode::FILT_ASCII85Encode() : m_reader(4) { m_reader.SetAllowPartial(true); }
FILT_ASCII85Encode::~FILT_ASCII85Encode() = default;

bool FILT_ASCII85Encode::WriteEndMarker(FILT_FilterBuffer& out) {
    // Set before the write, so that if the marker cannot be written the next call retries it
    // without touching the reader.
    m_state = 2;
    if (!iFILT_WriteText(out, m_endMarker)) return false;
    out.SetEndOfData();
    m_state = 3;
    return true;
}

void FILT_ASCII85Encode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    if (m_state == 3) {
        out.SetEndOfData();
        return;
    }
    if (m_state == 2) {
        WriteEndMarker(out);
        return;
    }
    m_reader.Attach(in);
    if (m_state == 0) {
        m_column = m_startColumn;
        m_state = 1;
    }
    for (;;) {
        // Checked only between groups, which are never split: with a length of 80, a group started
        // at column 78 ends at 83 before the break. A line that is full when the data ends still
        // gets its terminator before the end marker.
        if (m_lineLength != 0 && m_column >= m_lineLength) {
            if (!iFILT_WriteText(out, m_terminator)) return;
            m_column = 0;
        }
        // Assumes the worst case of five characters per group; a "z" just leaves room over.
        unsigned n = out.SpaceRemaining() / 5;
        if (n == 0) return;
        n = std::min(n, m_reader.TuplesAvailable());
        if (n == 0) break;
        const unsigned char* tuples = m_reader.GetTuple();
        unsigned done = 0;
        while (done < n && (m_lineLength == 0 || m_column < m_lineLength)) {
            std::uint32_t v = BigEndian(tuples + 4 * done);
            unsigned char* dst = out.GetWritePosition();
            if (v == 0) {
                *dst = 'z';
                out.Produce(1);
                m_column += 1;
            } else {
                Digits(v, dst);
                out.Produce(5);
                m_column += 5;
            }
            ++done;
        }
        m_reader.Advance(done);
    }
    if (!(m_reader.IsEndOfDataSeen() && in.DataAvailable() == 0)) return;
    const unsigned k = m_reader.GetStoreCount();
    // One to three remaining bytes are padded with zeros and only k + 1 digits are kept: 0x4D
    // gives "9`". "z" is not used here, so a single zero byte becomes "!!".
    if (k > 0 && k < 4) {
        if (out.SpaceRemaining() < k + 1) return;
        unsigned char group[4] = {0, 0, 0, 0};
        std::memcpy(group, m_reader.GetTuple(), k);
        unsigned char digits[5];
        Digits(BigEndian(group), digits);
        std::memcpy(out.GetWritePosition(), digits, k + 1);
        out.Produce(k + 1);
        m_reader.Advance(1);
    }
    WriteEndMarker(out);
}
