/*
 * Declares the storage for a stream body kept as a string, where the whole text is the body, so
 * the raw offset is 0 and the raw length is the string's size.
 */
#pragma once
// A stream body held in a text of its own.
#include <string>

#include "GLOB/iGLOB_StreamData_Impl.h"

class iGLOB_StreamData_String : public iGLOB_StreamData_Impl {
public:
    explicit iGLOB_StreamData_String(const std::string& text);
    ~iGLOB_StreamData_String() override;

    bool IsSameData(const iGLOB_StreamData_Impl& other) const override;
    std::int64_t GetRawOffset() const override { return 0; }
    // Zero bytes count too: five bytes with a zero in the middle give 5.
    std::int64_t GetRawLength() const override { return static_cast<std::int64_t>(m_text.size()); }
    bool IsShareable() const override { return true; }
    bool CanSeek() const override { return true; }
    iGLOB_StreamReadStateCore* OpenRead(int mode, const GLOB_Object& filter, const GLOB_Object& decodeParms) override;
    void Rewind(iGLOB_StreamReadStateCore& state) override;
    void Read(iGLOB_StreamReadStateCore& state) override;
    void Seek(iGLOB_StreamReadStateCore& state, std::int64_t position) override;
    void CloseRead(iGLOB_StreamReadStateCore& state) override;

private:
    // No method changes it after construction, which keeps its address and length steady for open
    // reads.
    std::string m_text;
};
