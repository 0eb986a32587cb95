/*
 * Feeds a raw filter window from a host stream: SetStream takes over the stream, each Fill
 * replaces the window's content with the next block, and Reset closes the stream and starts over.
 */
#include "COSF/iCOSF_PDFL_StmRdStCore.h"

#include "PDFL/PDFL_ASCalls7.h"

iCOSF_PDFL_StmRdStCore::~iCOSF_PDFL_StmRdStCore() {
    try {
        CloseStream();
    } catch (...) {
    }
}

void iCOSF_PDFL_StmRdStCore::CloseStream() {
    if (!m_stream) return;
    ASStm stream = m_stream;
    // Cleared before the close, so that a close that throws is not tried again by the destructor.
    m_stream = 0;
    PDFL_ASStmClose(stream);
}

void iCOSF_PDFL_StmRdStCore::Reset() {
    CloseStream();
    ResetState();
    m_window.reset();
}

void iCOSF_PDFL_StmRdStCore::SetStream(ASStm stream, ASInt32 mode) {
    CloseStream();
    m_stream = stream;
    m_mode = mode;
}

FILT_FilterBuffer& iCOSF_PDFL_StmRdStCore::Fill() {
    if (!m_window) m_window.reset(new unsigned char[kWindowSize]);
    // Bytes delivered before this fill, such as 65536 after one full block.
    std::int64_t offset = m_rawTotal;
    m_raw.SetMemory(m_window.get(), kWindowSize, false);
    m_raw.SetStreamOffset(offset);
    m_raw.SetEndOfData(false);
    ASInt32 n = m_stream ? PDFL_ASStmRead(reinterpret_cast<char*>(m_window.get()), 1, kWindowSize, m_stream) : 0;
    if (n <= 0) {
        m_raw.SetEndOfData(true);
    } else {
        m_raw.Produce(static_cast<unsigned>(n));
        m_rawTotal += n;
    }
    return m_raw;
}
