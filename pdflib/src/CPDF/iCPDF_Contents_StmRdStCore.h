#pragma once
#include <string>
#include <vector>

#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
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
