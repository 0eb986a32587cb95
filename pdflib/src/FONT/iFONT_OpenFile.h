#pragma once
// Opens a file for shared sequential reading for the lifetime of the object.
#include "GFIL/GFIL_File.h"

class iFONT_OpenFile {
public:
    explicit iFONT_OpenFile(const GFIL_FileSpec& spec) : m_file(spec) {
        if (m_file.GetFileSystem()) m_file.GetFileSystem()->Open(GFIL_AccessRead | GFIL_AccessShared);
    }
    ~iFONT_OpenFile() {
        if (m_file.GetFileSystem()) m_file.GetFileSystem()->Close();
    }
    iFONT_OpenFile(const iFONT_OpenFile&) = delete;
    iFONT_OpenFile& operator=(const iFONT_OpenFile&) = delete;

    GFIL_File& File() { return m_file; }

private:
    GFIL_File m_file;
};
