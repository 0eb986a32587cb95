#pragma once
// One path of the file system: questions about it, and the open file for it
// with block input and output. Held through GFIL_FileSpec (reference count)
// and GFIL_File (open count plus a position).
#include <cstdint>
#include <string>
#include <vector>

#include "GFIL/GFIL_FileBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GFIL/GFIL_FileSpec.h"

class GFIL_File;

// Mode word: bits 0-7 creation flags, bits 16-23 access flags.
enum : int32_t {
    GFIL_CreateAlways = 0x1,
    GFIL_DeleteOnClose = 0x2,
    GFIL_CreationMask = 0xFF,
    GFIL_AccessRead = 0x10000,
    GFIL_AccessWrite = 0x20000,
    GFIL_AccessReadWrite = 0x30000,
    GFIL_AccessShared = 0x100000,
    GFIL_AccessMask = 0xFF0000,
};

class GFIL_FileSystem {
public:
    GFIL_FileSystem() = default;
    GFIL_FileSystem(const GFIL_FileSystem&) = delete;
    GFIL_FileSystem& operator=(const GFIL_FileSystem&) = delete;
    virtual ~GFIL_FileSystem();

    virtual const std::wstring& GetPath() const = 0;
    virtual bool HasPath() const = 0;
    virtual bool Exists() const = 0;
    virtual bool IsDirectory() const = 0;
    virtual bool IsFile() const = 0;
    virtual bool IsRoot() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual GFIL_FileSpec GetParent() const = 0;
    virtual bool HasChild(const std::wstring& name) const = 0;
    virtual GFIL_FileSpec GetChild(const std::wstring& name) const = 0;
    virtual void Create(int32_t mode) = 0;
    virtual void Open(int32_t mode) = 0;
    virtual bool Close() = 0;  // never throws
    virtual void Delete() = 0;
    virtual uint64_t GetSize() = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual void ReadBlock(GFIL_FileBuffer& out, const uint64_t& position) = 0;
    // Reads count bytes at position into data; fewer only at the end of the
    // file. On return count holds the bytes moved, also when it throws
    // part-way. This one goes through blocks; a file system that can read
    // into the caller's memory does so instead.
    virtual void ReadAt(void* data, uint32_t& count, uint64_t position);
    virtual void ReadHint(GFIL_File& file, uint32_t& count) = 0;
    virtual void ResetReadHint() = 0;
    virtual GFIL_FileBuffer NewBuffer() = 0;
    virtual void FreeBuffer(GFIL_FileBuffer& buffer) = 0;
    virtual void WriteBlock(GFIL_FileBuffer& buffer, const uint64_t& position) = 0;
    virtual bool QueryFlag() = 0;
    virtual void WriteDone() = 0;
    virtual void Flush() = 0;  // never throws
    virtual std::vector<GFIL_FileSpec> GetChildren() const = 0;

    GFIL_FileSpec GetFileSpec();

    // Drops one unit of the open count; the last one closes the file and,
    // for a delete-on-close file, deletes it. Never throws: a failed delete is
    // traced.
    void ReleaseOpen();
    void AddOpen() { ++m_openCount; }

    // Makes buffer owned by this object (one reference) over the memory.
    void InitBuffer(GFIL_FileBuffer& buffer, uint8_t* memory, uint32_t capacity);

    void AddReference() { ++m_refCount; }
    // Drops one reference; the last one deletes the object.
    void ReleaseReference();

    int32_t GetReferenceCount() const { return m_refCount; }
    int32_t GetOpenCount() const { return m_openCount; }
    bool IsOpen() const { return m_open; }
    int32_t GetMode() const { return m_mode; }

protected:
    // Empties buffer (every field zero) and hands its memory and owner to the
    // caller, who frees the memory and then drops the owner reference.
    static uint8_t* DetachBuffer(GFIL_FileBuffer& buffer, GFIL_FileSystem*& owner);

    int32_t m_refCount = 0;
    int32_t m_openCount = 0;
    bool m_open = false;
    int32_t m_mode = 0;
};

// Process-wide block size lent by NewBuffer (32,768 bytes at start).
int32_t GFIL_GetDefaultBlockSize();
// Values below 1 are ignored: a block must hold at least one byte.
void GFIL_SetDefaultBlockSize(int32_t size);
