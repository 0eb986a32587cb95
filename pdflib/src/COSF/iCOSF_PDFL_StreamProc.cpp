/*
 * Turns a stream body into a host stream fed by a callback. Open() starts the host stream and the
 * body's read, and the host then pulls data through ProcStreamRead() into Fill(). The object
 * itself is the client data, so it must stay in place until the host stream is closed.
 */
#include "COSF/iCOSF_PDFL_StreamProc.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "PDFL/PDFL_ASCalls7.h"
#include "PDFL/PDFL_ExceptionHandler.h"

iCOSF_PDFL_StreamProc::~iCOSF_PDFL_StreamProc() {
    try {
        // The host stream is closed first because its procedure reads through m_state.
        if (m_stream) {
            ASStm stream = m_stream;
            m_stream = 0;
            PDFL_ASStmClose(stream);
        }
        if (m_state) m_data.CloseRead(m_state);
    } catch (...) {
    }
}

ASStm iCOSF_PDFL_StreamProc::Open() {
    if (m_stream) return m_stream;
    m_stream = PDFL_ASProcStmRdOpen(&iCOSF_PDFL_StreamProc::ProcStreamRead, this);
    m_state = m_data.OpenRead(1);
    return m_stream;
}

ASInt32 iCOSF_PDFL_StreamProc::ProcStreamRead(char* buffer, ASInt32 size, void* clientData) {
    return PDFL_ExceptionHandler::Guard("iCOSF_PDFL_StreamProc", "ProcStreamRead", [&]() -> ASInt32 {
        return static_cast<iCOSF_PDFL_StreamProc*>(clientData)->Fill(buffer, size);
    });
}

ASInt32 iCOSF_PDFL_StreamProc::Fill(char* buffer, ASInt32 size) {
    if (!m_state || size <= 0) return 0;
    ASInt32 written = 0;
    // A request may span blocks: with 60-byte blocks and a size of 100, the second block gives 40
    // bytes and keeps 20 for the next call.
    while (written < size) {
        FILT_FilterBuffer& block = m_data.Read(m_state);
        unsigned n = std::min<unsigned>(block.DataAvailable(), static_cast<unsigned>(size - written));
        if (n > 0) {
            std::memcpy(buffer + written, block.GetReadPosition(), n);
            block.Consume(n);
            written += static_cast<ASInt32>(n);
        }
        if (block.DataAvailable() == 0 && block.IsEndOfData()) break;
    }
    return written;
}
