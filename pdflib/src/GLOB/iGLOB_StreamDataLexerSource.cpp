#include "GLOB/iGLOB_StreamDataLexerSource.h"

#include "FILT/FILT_FilterBuffer.h"

iGLOB_StreamDataLexerSource::iGLOB_StreamDataLexerSource(const GLOB_StreamData& stream) : m_stream(stream) {}

iGLOB_StreamDataLexerSource::~iGLOB_StreamDataLexerSource() {
    if (!m_open) return;
    try {
        m_stream.CloseRead(m_state);
    } catch (...) {
        // A destructor: an observer's failure on close must not escape.
    }
}

bool iGLOB_StreamDataLexerSource::Fill(const unsigned char*& begin, const unsigned char*& end) {
    if (!m_open) {
        // A stream still being written has no storage to read from: there is
        // no read and no window, and the lexer is at the end of its data.
        if (!m_stream.GetStorage()) return false;
        m_state = m_stream.OpenRead(0);
        m_open = true;
    }
    if (m_window) {
        // The lexer has taken the whole previous window.
        m_window->Consume(m_window->DataAvailable());
        m_window = nullptr;
    }
    FILT_FilterBuffer& buf = m_stream.Read(m_state);
    unsigned n = buf.DataAvailable();
    if (n == 0) return false;
    m_window = &buf;
    m_windowOffset = m_next;
    m_next += n;
    begin = buf.GetReadPosition();
    end = begin + n;
    return true;
}
