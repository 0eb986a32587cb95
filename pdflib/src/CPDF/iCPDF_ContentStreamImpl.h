#pragma once
// The stream body behind iCPDF_ContentStreamData: it reads the streams of a
// /Contents object one after the other.
#include <string>
#include <vector>

#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/iGLOB_StreamData_Impl.h"
#include "GLOB/iGLOB_StreamReadStateCore.h"

// One read of the joined streams: the streams still to be read, the top one
// being read, with their open reads.
class iCPDF_Contents_StmRdStCore : public iGLOB_StreamReadStateCore {
public:
    explicit iCPDF_Contents_StmRdStCore(const GLOB_Object& contents) : m_contents(contents) {}
    ~iCPDF_Contents_StmRdStCore() override;

    void Open();
    void CloseAll();
    // The next piece into the raw window.
    void NextPiece();

private:
    void Deliver(const unsigned char* bytes, unsigned count, bool endOfData);

    GLOB_Object m_contents;
    std::vector<GLOB_StreamData> m_streams;
    std::vector<GLOB_StreamReadState> m_reads;
    std::string m_piece;
};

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
