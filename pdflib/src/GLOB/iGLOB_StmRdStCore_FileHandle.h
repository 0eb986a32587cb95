#pragma once
// The read state of a file region: its own handle and position on the file
// and the block of file data now lent to the read.
#include <cstdint>

#include "GFIL/GFIL_File.h"
#include "GFIL/GFIL_FileBuffer.h"
#include "GLOB/iGLOB_StreamReadStateCore.h"

class iGLOB_StmRdStCore_FileHandle : public iGLOB_StreamReadStateCore {
public:
    ~iGLOB_StmRdStCore_FileHandle() override;

    GFIL_File m_file;
    GFIL_FileBuffer m_block;
    bool m_hasBlock = false;
    std::int64_t m_offset = 0;
    std::int64_t m_length = 0;
    std::int64_t m_remaining = 0;
};
