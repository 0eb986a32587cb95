#pragma once
// An open-file handle: a position of its own and one unit of the open count
// of the file-system object, which stays open while any handle exists.
#include <cstdint>

#include "GFIL/GFIL_FileSystem.h"

class GFIL_File {
public:
    GFIL_File() = default;
    explicit GFIL_File(const GFIL_FileSpec& spec);
    GFIL_File(const GFIL_File& other);  // shares the object; position 0
    GFIL_File& operator=(const GFIL_File& other);  // keeps the position
    ~GFIL_File();

    GFIL_FileSpec GetFileSpec() const;
    void SetFileSpec(const GFIL_FileSpec& spec);
    GFIL_FileSystem* GetFileSystem() const { return m_file; }

    uint64_t GetPosition() const { return m_position; }
    void SetPosition(uint64_t position) { m_position = position; }

    // On return count holds the bytes moved, also when a block operation
    // throws part-way.
    void Read(void* data, uint32_t& count);
    void Write(const void* data, uint32_t& count);

    GFIL_FileBuffer ReadBuffer();
    GFIL_FileBuffer NewBuffer();
    void WriteBuffer(GFIL_FileBuffer& buffer);

private:
    void Attach(GFIL_FileSystem* fs);
    void Detach();

    uint64_t m_position = 0;
    GFIL_FileSystem* m_file = nullptr;
};
