#pragma once
// The file-system object over POSIX files, and the factories that make file
// specifications from path texts. The constructor is the path policy of the
// whole system: paths are made absolute, "\" is read as a separator like "/",
// "." and ".." are resolved by text, and names that the system's files must
// not carry are refused (the same rules on every platform, so that a path
// valid here is valid everywhere the system runs).
//
// Sharing: an open without GFIL_AccessShared takes an exclusive lock on the
// file, a shared open a shared one; an open that meets a conflicting lock of
// another opener fails as busy (1158003).
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "GFIL/GFIL_FileSystem.h"

class GFIL_FileSystemPosix : public GFIL_FileSystem {
public:
    explicit GFIL_FileSystemPosix(const wchar_t* path);
    ~GFIL_FileSystemPosix() override;

    const std::wstring& GetPath() const override { return m_path; }
    bool HasPath() const override { return !m_path.empty(); }
    bool Exists() const override;
    bool IsDirectory() const override;
    bool IsFile() const override;
    bool IsRoot() const override;
    std::wstring GetName() const override;
    GFIL_FileSpec GetParent() const override;
    bool HasChild(const std::wstring& name) const override;
    GFIL_FileSpec GetChild(const std::wstring& name) const override;
    void Create(int32_t mode) override;
    void Open(int32_t mode) override;
    bool Close() override;
    void Delete() override;
    uint64_t GetSize() override;
    void SetSize(uint64_t size) override;
    void ReadBlock(GFIL_FileBuffer& out, const uint64_t& position) override;
    // Straight into the caller's memory, without a block between.
    void ReadAt(void* data, uint32_t& count, uint64_t position) override;
    void ReadHint(GFIL_File& file, uint32_t& count) override {}
    void ResetReadHint() override {}
    GFIL_FileBuffer NewBuffer() override;
    void FreeBuffer(GFIL_FileBuffer& buffer) override;
    void WriteBlock(GFIL_FileBuffer& buffer, const uint64_t& position) override;
    bool QueryFlag() override { return false; }
    void WriteDone() override {}
    void Flush() override;
    std::vector<GFIL_FileSpec> GetChildren() const override;

    // The native descriptor (-1 while the file is not open).
    virtual int* GetHandle() { return &m_handle; }

    // 0: NewBuffer lends the process default block size.
    void SetBlockSize(int32_t size) { m_blockSize = size > 0 ? size : 0; }
    int32_t GetBlockSize() const { return m_blockSize; }

    // Takes over a descriptor that the caller opened on this path (as a
    // temporary file is, with an exclusive create) and marks the object open
    // with mode. Used by the temporary-file functions.
    void AdoptHandle(int fd, int32_t mode);

    // The name test of the path policy.
    static bool IsValidName(const std::wstring& name);

private:
    std::string OsPath() const;
    std::wstring ChildPath(const std::wstring& name) const;
    int AttributeQuery() const;  // -1: does not exist; 1: folder; 0: other
    void CheckOffset(uint64_t offset) const;
    // The offset as a descriptor position; an error past the largest one.
    off_t At(uint64_t offset) const;

    int32_t m_blockSize = 0;
    std::wstring m_path;
    int m_handle = -1;
};

// The name the file-system class of this system is known by elsewhere.
using GFIL_FileSystemWin32 = GFIL_FileSystemPosix;

// Factories: a spec holding a new file-system object for the path, or the
// constructor's exception. Narrow paths are in the ANSI code page.
GFIL_FileSpec GFIL_CreateFileSpec(const char* path);
GFIL_FileSpec GFIL_CreateFileSpec(const std::string& path);
GFIL_FileSpec GFIL_CreateFileSpec(const wchar_t* path);
GFIL_FileSpec GFIL_CreateFileSpec(const std::wstring& path);
GFIL_FileSpec GFIL_CopyFileSpec(const std::wstring& path);
