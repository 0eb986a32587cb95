#pragma once
// A stream body held in one memory block, owned or borrowed.
#include <cstdint>

#include "GLOB/iGLOB_StreamData_Impl.h"

class iGLOB_StreamData_Buffer : public iGLOB_StreamData_Impl {
public:
    // An owned block must come from GLIB_NEW unsigned char[].
    iGLOB_StreamData_Buffer(const unsigned char* data, std::int64_t length, bool borrowed);
    ~iGLOB_StreamData_Buffer() override;

    bool IsSameData(const iGLOB_StreamData_Impl& other) const override;
    std::int64_t GetRawOffset() const override { return 0; }
    std::int64_t GetRawLength() const override { return m_length; }
    bool IsShareable() const override { return !m_borrowed; }
    bool CanSeek() const override { return true; }
    iGLOB_StreamReadStateCore* OpenRead(int mode, const GLOB_Object& filter, const GLOB_Object& decodeParms) override;
    void Rewind(iGLOB_StreamReadStateCore& state) override;
    void Read(iGLOB_StreamReadStateCore& state) override;
    void Seek(iGLOB_StreamReadStateCore& state, std::int64_t position) override;
    void CloseRead(iGLOB_StreamReadStateCore& state) override;

    // Hands a whole body to a state's raw buffer without copying.
    static void LendBody(iGLOB_StreamReadStateCore& state, const unsigned char* data, std::int64_t length,
                         const char* logicErrorText);
    static void SeekBody(iGLOB_StreamData_Impl& storage, iGLOB_StreamReadStateCore& state, std::int64_t position);

private:
    const unsigned char* m_data;
    std::int64_t m_length;
    bool m_borrowed;
};
