#pragma once
// The few file-specification services the document layer needs: whether a
// specification names a path, its path text, a specification for a path, a
// new temporary file and deleting a file. Kept in one place so the document
// layer does not depend on the details of the file-system classes.
#include <string>

#if __has_include("GFIL/GFIL_FileSpec.h")
#include "GFIL/GFIL_FileSpec.h"
#define GLOB_HAVE_GFIL_FILESPEC 1
using GLOB_FileSpec = GFIL_FileSpec;
#else
// Until the file-system layer is present: a specification is a path text.
class GLOB_FileSpec {
public:
    GLOB_FileSpec() = default;
    explicit GLOB_FileSpec(std::wstring path) : m_path(std::move(path)) {}
    const std::wstring& GetPath() const { return m_path; }
    bool HasPath() const { return !m_path.empty(); }

private:
    std::wstring m_path;
};
#endif

bool iGLOB_SpecHasPath(const GLOB_FileSpec& spec);
std::wstring iGLOB_SpecPath(const GLOB_FileSpec& spec);
GLOB_FileSpec iGLOB_SpecFromPath(const std::wstring& path);
bool iGLOB_SpecExists(const GLOB_FileSpec& spec);
// Deletes the file; failures are raised as GLIB_Exception.
void iGLOB_DeleteFile(const GLOB_FileSpec& spec);
// A new, empty temporary file.
GLOB_FileSpec iGLOB_CreateTempFileSpec();
