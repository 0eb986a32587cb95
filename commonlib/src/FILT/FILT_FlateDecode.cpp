#include "FILT/FILT_FlateDecode.h"

#include <cstdio>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "FILT/iFILT_Zlib.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

FILT_FlateDecode::FILT_FlateDecode() { std::memset(&m_stream, 0, sizeof m_stream); }

FILT_FlateDecode::~FILT_FlateDecode() { EndStream(); }

void FILT_FlateDecode::EndStream() {
    if (m_streamOpen) {
        inflateEnd(&m_stream);
        m_streamOpen = false;
    }
}

void FILT_FlateDecode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    switch (m_state) {
        case Finished:
            EndStream();
            out.SetEndOfData();
            return;
        case Error:
            EndStream();
            GLIB_THROW(GLIB_Exception, 1130012, "FILT_FlateDecode: ProcessBytes called while in the Error state");
        case Initial:
            if (in.IsEndOfData() && in.DataAvailable() == 0) {
                // An empty stream decodes to nothing; zlib is not involved.
                m_state = Finished;
                out.SetEndOfData();
                return;
            }
            EndStream();
            std::memset(&m_stream, 0, sizeof m_stream);
            if (int r = inflateInit(&m_stream); r != Z_OK)
                GLIB_FATAL("FILT_FlateDecode: Error " << r << " calling inflateInit");
            m_streamOpen = true;
            break;
        case Running:
            break;
        default:
            GLIB_FATAL("Unrecognized state: " << m_state);
    }

    const iFILT_ZlibStep step = iFILT_RunZlib(m_stream, inflate, in, out);
    const int r = step.result;

    if (r == Z_OK) {
        m_state = Running;
        return;
    }
    if (r == Z_STREAM_END) {
        EndStream();
        out.SetEndOfData();
        m_state = Finished;
        return;
    }
    if (r == Z_BUF_ERROR) {
        // zlib says "no progress possible" or, under Z_FINISH, "not finished
        // yet". Only an exhausted input at end of data with room in the
        // output and nothing written means the data was cut short; the other
        // cases just need more input or more output room.
        const bool truncated = step.flush == Z_FINISH && step.availOut > 0 && step.written == 0;
        if (!truncated) {
            m_state = Running;
            return;
        }
    }
    char text[160];
    // Said to the user as it is: what is wrong, then zlib's own words.
    std::snprintf(text, sizeof text, "compressed (FlateDecode) data is damaged: zlib error %d (%s)", r, zError(r));
    m_state = Error;
    throw GLIB_Exception(1130012, text, __FILE__, __LINE__);
}
