#pragma once
// The few file-specification services the document layer needs, in one place.
#include <string>

#include "GFIL/GFIL_FileSpec.h"

bool iGLOB_SpecHasPath(const GFIL_FileSpec& spec);
// The path text; empty for a null file handle.
std::wstring iGLOB_SpecPath(const GFIL_FileSpec& spec);
GFIL_FileSpec iGLOB_SpecFromPath(const std::wstring& path);
bool iGLOB_SpecExists(const GFIL_FileSpec& spec);
// Deletes the file (a GFIL_File on it, then its file-system delete); failures
// are raised as GLIB_Exception.
void iGLOB_DeleteFile(const GFIL_FileSpec& spec);
// A new, empty temporary file.
GFIL_FileSpec iGLOB_CreateTempFileSpec();
