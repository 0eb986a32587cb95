/*
 * Declares a stream body storage described by a file, an offset and a length. Each reader works
 * through a state of its own from OpenRead until CloseRead, while the count of open reads and the
 * opened-here flag are shared by all readers of the object.
 */
#pragma once
// A stream body held in a region of a file, read block by block.
#include <cstdint>

#include "GFIL/GFIL_File.h"
#include "GLOB/iGLOB_StreamData_Impl.h"

class iGLOB_StreamData_FileHandle : public iGLOB_StreamData_Impl {
public:
    iGLOB_StreamData_FileHandle(const GFIL_File& file, std::int64_t offset, std::int64_t length);
    ~iGLOB_StreamData_FileHandle() override;

    bool IsSameData(const iGLOB_StreamData_Impl& other) const override;
    std::int64_t GetRawOffset() const override { return m_offset; }
    std::int64_t GetRawLength() const override { return m_length; }
    bool IsShareable() const override { return true; }
    bool CanSeek() const override { return true; }
    iGLOB_StreamReadStateCore* OpenRead(int mode, const GLOB_Object& filter, const GLOB_Object& decodeParms) override;
    void Rewind(iGLOB_StreamReadStateCore& state) override;
    void Read(iGLOB_StreamReadStateCore& state) override;
    void Seek(iGLOB_StreamReadStateCore& state, std::int64_t position) override;
    void CloseRead(iGLOB_StreamReadStateCore& state) override;

    int GetOpenReads() const { return m_openReads; }
    const GFIL_File& GetFile() const { return m_file; }

private:
    // A member by value; GetFile lends a reference to it that is good only while this object
    // lives.
    GFIL_File m_file;
    int m_openReads = 0;
    bool m_openedHere = false;  // the file was closed when the first read opened it
    // Offset and length are answered from these fields, without asking the file.
    std::int64_t m_offset;
    std::int64_t m_length;
};
