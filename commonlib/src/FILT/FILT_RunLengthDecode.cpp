/*
 * Expands length-prefixed runs into plain bytes with a state machine that can pause at any byte.
 * Each state does its part and loops on, or returns when input or output room runs out; m_state,
 * m_count and m_byte carry an unfinished run to the next call. A length byte of 128, or input that
 * ends where a length byte is due, finishes normally, while input ending inside a run throws.
 */
#include "FILT/FILT_RunLengthDecode.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"

FILT_RunLengthDecode::FILT_RunLengthDecode() = default;
FILT_RunLengthDecode::~FILT_RunLengthDecode() = default;

// The state becomes Error before the throw, so a caller that catches it and calls again gets
// another exception instead of a resumed run.
void FILT_RunLengthDecode::ThrowTruncated(FILT_FilterBuffer& in) {
    m_state = Error;
    GLIB_THROW(GLIB_Exception, 1130005,
               "RunLengthDecode: data ends inside a run, offset = " << in.GetReadOffset());
}

void FILT_RunLengthDecode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    for (;;) {
        switch (m_state) {
            case NotStarted:
                m_count = 0;
                m_state = ExpectLength;
                break;
            case ExpectLength: {
                if (in.DataAvailable() == 0) {
                    if (!in.IsEndOfData()) return;
                    m_state = Finished;
                    break;
                }
                unsigned char l = *in.GetReadPosition();
                in.Consume(1);
                if (l == 128) {
                    m_state = Finished;
                } else if (l > 128) {
                    // Lengths 129 to 255 give 128 down to 2 copies; 254, for instance, gives 257 -
                    // 254 = 3.
                    m_count = static_cast<unsigned char>(257 - l);
                    m_state = ExpectRunByte;
                } else {
                    m_count = static_cast<unsigned char>(l + 1);
                    m_state = CopyingLiteral;
                }
                break;
            }
            case ExpectRunByte:
                if (in.DataAvailable() == 0) {
                    if (in.IsEndOfData()) ThrowTruncated(in);
                    return;
                }
                m_byte = *in.GetReadPosition();
                in.Consume(1);
                m_state = WritingRun;
                break;
            case WritingRun: {
                // m_count keeps what did not fit: a run of 100 with room for 60 returns with 40
                // still to write.
                unsigned n = std::min<unsigned>(m_count, out.SpaceRemaining());
                std::memset(out.GetWritePosition(), m_byte, n);
                out.Produce(n);
                m_count = static_cast<unsigned char>(m_count - n);
                if (m_count != 0) return;
                m_state = ExpectLength;
                break;
            }
            case CopyingLiteral: {
                // At least one literal byte is still owed in this state, so empty input at its end
                // means truncation.
                if (in.DataAvailable() == 0 && in.IsEndOfData()) ThrowTruncated(in);
                unsigned n = std::min({unsigned(m_count), in.DataAvailable(), out.SpaceRemaining()});
                std::memcpy(out.GetWritePosition(), in.GetReadPosition(), n);
                in.Consume(n);
                out.Produce(n);
                m_count = static_cast<unsigned char>(m_count - n);
                if (m_count != 0) return;
                m_state = ExpectLength;
                break;
            }
            case Finished:
                out.SetEndOfData();
                return;
            case Error:
                GLIB_THROW(GLIB_Exception, 1130005, "RunLengthDecode: ProcessBytes called while in the Error state");
        }
    }
}
