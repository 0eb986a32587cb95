#pragma once
// The stream body behind iCPDF_ContentStreamData: it reads the streams of a
// /Contents object one after the other.
#include <string>
#include <vector>

#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/iGLOB_StreamData_Impl.h"
#include "CPDF/iCPDF_Contents_StmRdStCore.h"
#include "GLOB/iGLOB_StreamReadStateCore.h"

class iCPDF_ContentStreamImpl : public iGLOB_StreamData_Impl {
public:
    explicit iCPDF_ContentStreamImpl(const GLOB_Object& contents) : m_contents(contents) {}
    ~iCPDF_ContentStreamImpl() override;

    bool IsSameData(const iGLOB_StreamData_Impl& other) const override;
    std::int64_t GetRawOffset() const override { return 0; }
    // The streams' lengths added up; the separators are not counted.
    std::int64_t GetRawLength() const override;
    bool IsShareable() const override { return false; }
    bool CanSeek() const override { return false; }
    iGLOB_StreamReadStateCore* OpenRead(int mode, const GLOB_Object& filter, const GLOB_Object& decodeParms) override;
    void Rewind(iGLOB_StreamReadStateCore& state) override;
    void Read(iGLOB_StreamReadStateCore& state) override;
    void Seek(iGLOB_StreamReadStateCore& state, std::int64_t position) override;
    void CloseRead(iGLOB_StreamReadStateCore& state) override;

private:
    GLOB_Object m_contents;
};
