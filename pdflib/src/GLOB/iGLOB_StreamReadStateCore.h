#pragma once
// The state of one open read of a stream body: the raw bytes the storage has
// delivered, and for a decoding read the decoder with its output.
#include <cstdint>

#include "FILT/FILT_FilterBuffer.h"
#include "GLOB/GLOB_Object.h"

class FILT_Filter;

class iGLOB_StreamReadStateCore {
public:
    iGLOB_StreamReadStateCore() = default;
    iGLOB_StreamReadStateCore(const iGLOB_StreamReadStateCore&) = delete;
    iGLOB_StreamReadStateCore& operator=(const iGLOB_StreamReadStateCore&) = delete;
    virtual ~iGLOB_StreamReadStateCore();

    // Back to the start: both buffers emptied, decoder dropped, totals zeroed.
    void ResetState();
    bool Decodes() const { return !m_filter.IsNullHandle(); }
    std::int64_t GetRawPosition() const { return m_rawTotal - m_raw.DataAvailable(); }
    std::int64_t GetDecodedPosition() const { return m_decodedTotal - m_decoded.DataAvailable(); }
    // The buffer a caller of GLOB_StreamData::Read consumes from.
    FILT_FilterBuffer& GetOutput() { return Decodes() ? m_decoded : m_raw; }

    FILT_FilterBuffer m_raw;
    GLOB_Object m_filter;
    GLOB_Object m_decodeParms;
    FILT_Filter* m_decoder = nullptr;
    FILT_FilterBuffer m_decoded;
    std::int64_t m_decodedTotal = 0;
    std::int64_t m_rawTotal = 0;
    // True for a read opened to decode (mode 0), also of an unfiltered stream.
    bool m_decodeMode = false;
};
