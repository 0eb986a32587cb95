#pragma once
// Feeds the lexer the decoded bytes of a stream body, one read buffer at a
// time; the read is closed when the source goes.
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_StreamLexer.h"

class iGLOB_StreamDataLexerSource : public iGLOB_LexerSource {
public:
    explicit iGLOB_StreamDataLexerSource(const GLOB_StreamData& stream);
    ~iGLOB_StreamDataLexerSource() override;
    bool Fill(const unsigned char*& begin, const unsigned char*& end) override;
    int WindowOffset() const override { return static_cast<int>(m_windowOffset); }

private:
    GLOB_StreamData m_stream;
    GLOB_StreamReadState m_state;
    FILT_FilterBuffer* m_window = nullptr;
    std::int64_t m_windowOffset = 0;
    std::int64_t m_next = 0;
    bool m_open = false;
};
