/*
 * Packs bytes into literals and repeat runs, collecting bytes in m_literal until three equal ones
 * or more than 128 bytes force a decision. Collecting and counting states read, pending states
 * write, and AfterWrite picks the state that follows a write, so empty input or a full output can
 * interrupt the work without losing bytes. When the input has ended and everything is written, the
 * end marker follows.
 */
#include "FILT/FILT_RunLengthEncode.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"

FILT_RunLengthEncode::FILT_RunLengthEncode() = default;
FILT_RunLengthEncode::~FILT_RunLengthEncode() = default;

// Where to go after a literal or a run has been written.
void FILT_RunLengthEncode::AfterWrite() {
    // m_repeat reaches 3 only when a run was found behind the literal; that run is counted on once
    // the literal is out.
    if (m_repeat < 3)
        m_state = m_literalCount > 0 ? CollectingLiteral : BetweenRuns;
    else
        m_state = m_literalCount > 0 ? LiteralPending : CountingRun;
}

void FILT_RunLengthEncode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    for (;;) {
        switch (m_state) {
            case NotStarted:
                m_repeat = 0;
                m_literalCount = 0;
                m_state = BetweenRuns;
                break;
            case BetweenRuns:
                if (in.DataAvailable() > 0) {
                    m_last = *in.GetReadPosition();
                    in.Consume(1);
                    m_literal[0] = m_last;
                    m_literalCount = 1;
                    m_repeat = 1;
                    m_state = CollectingLiteral;
                } else if (!in.IsEndOfData()) {
                    return;
                } else {
                    m_state = EndPending;
                }
                break;
            case CollectingLiteral:
                while (m_state == CollectingLiteral && in.DataAvailable() > 0) {
                    unsigned char b = *in.GetReadPosition();
                    in.Consume(1);
                    // The array must hold 130 bytes: at 128 ending in b, another b gives 129
                    // without a stop, and one more byte makes 130.
                    m_literal[m_literalCount++] = b;
                    if (b == m_last) {
                        if (++m_repeat == 3) {
                            // The three equal bytes leave the literal, as m_last and m_repeat now
                            // stand for them. For 1 2 7 7 7 the literal keeps 1 2 and the run
                            // starts at 3.
                            m_literalCount -= 3;
                            m_state = m_literalCount == 0 ? CountingRun : LiteralPending;
                        }
                    } else {
                        m_last = b;
                        m_repeat = 1;
                        if (m_literalCount > 128) m_state = LiteralPending;
                    }
                }
                if (m_state == CollectingLiteral) {
                    if (!in.IsEndOfData()) return;
                    m_state = LiteralPending;
                }
                break;
            case CountingRun: {
                const unsigned char* p = in.GetReadPosition();
                unsigned avail = in.DataAvailable();
                unsigned n = 0;
                // A run stops at 128, the longest one length byte can express; 300 equal bytes
                // become runs of 128, 128 and 44.
                while (n < avail && p[n] == m_last && m_repeat < 128) {
                    ++n;
                    ++m_repeat;
                }
                in.Consume(n);
                // Bytes left over mean that a different byte follows or the run is full. Empty
                // input alone proves nothing, since the next buffer may continue the run.
                if (in.DataAvailable() > 0 || m_repeat == 128 || in.IsEndOfData())
                    m_state = RunPending;
                else
                    return;
                break;
            }
            case LiteralPending: {
                // Room for what is written now: the length byte and at most
                // 128 bytes. (The literal may hold up to 130 bytes; asking
                // for room for all of them would stall an output window of
                // exactly 130 bytes for ever.)
                unsigned m = std::min(m_literalCount, 128u);
                if (out.SpaceRemaining() < m + 1) return;
                unsigned char* dst = out.GetWritePosition();
                dst[0] = static_cast<unsigned char>(m - 1);
                std::memcpy(dst + 1, m_literal, m);
                out.Produce(m + 1);
                // At most two bytes remain here, as the literal never exceeds 130; they start the
                // next literal.
                std::memmove(m_literal, m_literal + m, m_literalCount - m);
                m_literalCount -= m;
                AfterWrite();
                break;
            }
            case RunPending: {
                if (out.SpaceRemaining() < 3) return;
                unsigned char* dst = out.GetWritePosition();
                dst[0] = static_cast<unsigned char>(257 - m_repeat);
                dst[1] = m_last;
                out.Produce(2);
                m_repeat = 0;
                AfterWrite();
                break;
            }
            case EndPending:
                if (out.SpaceRemaining() < 1) return;
                *out.GetWritePosition() = 128;
                out.Produce(1);
                out.SetEndOfData();
                m_state = Finished;
                return;
            case Finished:
                out.SetEndOfData();
                return;
        }
    }
}
