/*
 * Forwards the document layer's file requests to the GFIL file layer. Asking for the path or for
 * existence accepts a null handle and answers with an empty path or false.
 */
#include "GLOB/iGLOB_FileSpec.h"

#include "GFIL/GFIL_File.h"
#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GFIL/GFIL_FileUtils.h"

bool iGLOB_SpecHasPath(const GFIL_FileSpec& spec) { return GFIL_HasPath(spec); }

std::wstring iGLOB_SpecPath(const GFIL_FileSpec& spec) { return spec.IsNull() ? std::wstring() : GFIL_GetPath(spec); }

GFIL_FileSpec iGLOB_SpecFromPath(const std::wstring& path) { return GFIL_CreateFileSpec(path); }

// The null test must stay first, since the handle is dereferenced right after it.
bool iGLOB_SpecExists(const GFIL_FileSpec& spec) { return !spec.IsNull() && spec->Exists(); }

void iGLOB_DeleteFile(const GFIL_FileSpec& spec) {
    GFIL_File file(spec);
    file.GetFileSpec()->Delete();
}

GFIL_FileSpec iGLOB_CreateTempFileSpec() { return GFIL_CreateTempFileSpec(); }
