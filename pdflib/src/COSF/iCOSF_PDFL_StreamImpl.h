#pragma once
// The storage of a Cos stream's body: the bytes stay in the host and are read
// through host streams. A decoding read lets the object layer decode what the
// host delivers still encoded, unless a filter is one that the object layer
// does not know: then the host decodes.
#include "GLOB/iGLOB_StreamData_Impl.h"
#include "HOST/HOST_Types.h"

class iCOSF_PDFL_StreamImpl : public iGLOB_StreamData_Impl {
public:
    explicit iCOSF_PDFL_StreamImpl(CosObj stream) : m_stream(stream) {}
    ~iCOSF_PDFL_StreamImpl() override;

    bool IsSameData(const iGLOB_StreamData_Impl& other) const override;
    std::int64_t GetRawOffset() const override;
    std::int64_t GetRawLength() const override;
    bool IsShareable() const override { return false; }
    bool CanSeek() const override { return false; }
    // Read modes: 0 decoded, 1 the bytes as the stream holds them, 2 as they
    // stand in the file.
    iGLOB_StreamReadStateCore* OpenRead(int mode, const GLOB_Object& filter, const GLOB_Object& decodeParms) override;
    void Rewind(iGLOB_StreamReadStateCore& state) override;
    void Read(iGLOB_StreamReadStateCore& state) override;
    void Seek(iGLOB_StreamReadStateCore& state, std::int64_t position) override;
    void CloseRead(iGLOB_StreamReadStateCore& state) override;

    CosObj GetStream() const { return m_stream; }

private:
    CosObj m_stream;
};
