/*
 * Compresses the input window into the output window with zlib, keeping the stream open between
 * calls. The first call opens it, later calls continue it, and the result of each iFILT_RunZlib
 * step picks the next state. After the end of the stream or an error, no further input is taken.
 */
#include "FILT/FILT_FlateEncode.h"

#include <cstdio>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "FILT/iFILT_Zlib.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

FILT_FlateEncode::FILT_FlateEncode() { std::memset(&m_stream, 0, sizeof m_stream); }

FILT_FlateEncode::~FILT_FlateEncode() { EndStream(); }

void FILT_FlateEncode::EndStream() {
    // The flag pairs each successful deflateInit with one deflateEnd, although the destructor and
    // several states call this.
    if (m_streamOpen) {
        deflateEnd(&m_stream);
        m_streamOpen = false;
    }
}

void FILT_FlateEncode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    switch (m_state) {
        case Finished:
            EndStream();
            out.SetEndOfData();
            return;
        case Error:
            EndStream();
            GLIB_THROW(GLIB_Exception, 1130012, "FILT_FlateEncode: ProcessBytes called while in the Error state");
        case Initial:
            // Empty input gets no shortcut here, unlike in FILT_FlateDecode, since even an empty
            // zlib stream has a header and trailer.
            EndStream();
            // Null allocator fields make zlib use its default allocation routines.
            std::memset(&m_stream, 0, sizeof m_stream);
            if (int r = deflateInit(&m_stream, m_level); r != Z_OK)
                GLIB_FATAL("FILT_FlateEncode: Error " << r << " calling delfateInit");
            m_streamOpen = true;
            break;
        case Running:
            break;
        default:
            GLIB_FATAL("Unrecognized state: " << m_state);
    }

    const iFILT_ZlibStep step = iFILT_RunZlib(m_stream, deflate, in, out);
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
    // A call with no output room, or with no new input before end of data,
    // is one where zlib can do nothing; it is not a failure of the stream.
    if (r == Z_BUF_ERROR && (step.availOut == 0 || (step.availIn == 0 && step.flush == Z_NO_FLUSH))) {
        m_state = Running;
        return;
    }
    char text[160];
    std::snprintf(text, sizeof text, "FILT_FlateEncode encountered a zlib error (%d): %s", r, zError(r));
    // Set before the throw, so that a later call reports the Error state instead of feeding the
    // failed stream.
    m_state = Error;
    throw GLIB_Exception(1130013, text, __FILE__, __LINE__);
}
