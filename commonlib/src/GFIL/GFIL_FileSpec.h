#pragma once
// Counted handle on a file-system object; the count lives in the object.
#include <ostream>
#include <string>

class GFIL_FileSystem;

class GFIL_FileSpec {
public:
    GFIL_FileSpec() = default;
    GFIL_FileSpec(GFIL_FileSystem* fs);  // adds a reference; null gives a null handle
    GFIL_FileSpec(const GFIL_FileSpec& other);
    GFIL_FileSpec(GFIL_FileSpec&& other) noexcept;
    GFIL_FileSpec& operator=(const GFIL_FileSpec& other);
    GFIL_FileSpec& operator=(GFIL_FileSpec&& other) noexcept;
    GFIL_FileSpec& operator=(GFIL_FileSystem* fs);
    ~GFIL_FileSpec();

    // Drops the reference (deleting the object with its last one); the handle
    // becomes null.
    void Release();

    std::wstring GetName() const;  // the handle must not be null

    GFIL_FileSystem* Get() const { return m_fs; }
    GFIL_FileSystem* operator->() const;
    GFIL_FileSystem& operator*() const;
    bool IsNull() const { return m_fs == nullptr; }
    explicit operator bool() const { return m_fs != nullptr; }

private:
    GFIL_FileSystem* m_fs = nullptr;
};

// Path of the file handle; an empty text for a null handle.
std::wstring GFIL_GetPath(const GFIL_FileSpec& spec);
void GFIL_CopyPath(const GFIL_FileSpec& spec, std::wstring& out);
bool GFIL_HasPath(const GFIL_FileSpec& spec);
GFIL_FileSpec GFIL_GetParent(const GFIL_FileSpec& spec);
// True when neither has a path, false when one has; otherwise the paths
// compared character for character.
bool GFIL_IsSameSpec(const GFIL_FileSpec& a, const GFIL_FileSpec& b);

// The path in the ANSI code page (narrow) or unchanged (wide); nothing for a
// null handle or an empty path.
std::ostream& operator<<(std::ostream& os, const GFIL_FileSpec& spec);
std::wostream& operator<<(std::wostream& os, const GFIL_FileSpec& spec);
