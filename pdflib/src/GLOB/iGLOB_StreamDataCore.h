#pragma once
// The shared state behind GLOB_StreamData handles: the filter values, the
// storage once the body is finished, and while it is written the write
// buffer, the spill file and the encoder.
#include <cstdint>

#include "FILT/FILT_FilterBuffer.h"
#include "GFIL/GFIL_File.h"
#include "GLOB/GLOB_Object.h"

class FILT_Filter;
class iGLOB_StreamData_Impl;

class iGLOB_StreamDataCore {
public:
    iGLOB_StreamDataCore() = default;
    iGLOB_StreamDataCore(const iGLOB_StreamDataCore&) = delete;
    iGLOB_StreamDataCore& operator=(const iGLOB_StreamDataCore&) = delete;
    ~iGLOB_StreamDataCore();

    static constexpr int kMinBufferSize = 4096;
    // Bytes for a temporary file are written in blocks of this size.
    static constexpr int kSpillBlockSize = 65536;

    // Counts the bytes, encodes them when there is an encoder, stores them.
    void WriteToStream(FILT_FilterBuffer& in);
    // Stores the unread bytes of a buffer: in the write buffer while they
    // fit, else in a temporary file (through the write buffer, a block at a
    // time); consumes them.
    void Store(FILT_FilterBuffer& buffer);
    // Writes what the write buffer holds for the temporary file.
    void FlushSpill();
    void SetBufferSize(int size) { m_bufferSize = size < kMinBufferSize ? kMinBufferSize : size; }

    int m_bufferSize = kMinBufferSize;
    GLOB_Object m_filter;
    GLOB_Object m_decodeParms;
    iGLOB_StreamData_Impl* m_storage = nullptr;
    std::int64_t m_bytesWritten = 0;
    FILT_FilterBuffer m_writeBuffer;
    GFIL_File m_spill;
    bool m_spillOpen = false;
    FILT_Filter* m_encoder = nullptr;
    FILT_FilterBuffer m_encoderOut;
};
