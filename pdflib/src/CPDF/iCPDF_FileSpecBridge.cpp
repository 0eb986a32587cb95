// The object layer's file-specification services over the file-system
// classes. The object layer declares these services and defines them itself
// only when the file-system layer is absent; while its own definitions over
// the file-system classes are not there, these weak ones fill the gap and give
// way to them as soon as they exist.
#include "GLOB/iGLOB_FileSpec.h"

#ifdef GLOB_HAVE_GFIL_FILESPEC
#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GFIL/GFIL_FileUtils.h"

__attribute__((weak)) bool iGLOB_SpecHasPath(const GLOB_FileSpec& spec) { return GFIL_HasPath(spec); }

__attribute__((weak)) std::wstring iGLOB_SpecPath(const GLOB_FileSpec& spec) { return GFIL_GetPath(spec); }

__attribute__((weak)) GLOB_FileSpec iGLOB_SpecFromPath(const std::wstring& path) {
    return GFIL_CreateFileSpec(path);
}

__attribute__((weak)) bool iGLOB_SpecExists(const GLOB_FileSpec& spec) { return !spec.IsNull() && spec->Exists(); }

__attribute__((weak)) void iGLOB_DeleteFile(const GLOB_FileSpec& spec) {
    if (!spec.IsNull()) spec->Delete();
}

__attribute__((weak)) GLOB_FileSpec iGLOB_CreateTempFileSpec() { return GFIL_CreateTempFileSpec(); }
#endif
