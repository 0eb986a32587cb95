#pragma once
// The object writer over a stream body that is being written.
#include "GLOB/GLOB_ObjectWriterBase.h"
#include "GLOB/GLOB_StreamData.h"

class GLOB_ObjectWriter : public GLOB_ObjectWriterBase {
public:
    explicit GLOB_ObjectWriter(const GLOB_StreamData& stream);
    // Writes what is still buffered into the stream (without finishing it).
    ~GLOB_ObjectWriter() override;
    bool CanWrite() const override;
    void Finish() override;
    void WriteBuffer(FILT_FilterBuffer& buffer) override;
    GLOB_StreamData GetStream() const { return m_stream; }

private:
    GLOB_StreamData m_stream;
};
