#pragma once
// Utilities over file specifications: temporary files, folder creation, file
// URLs and marked folders.
#include <cstdint>
#include <string>

#include "GFIL/GFIL_File.h"
#include "GFIL/GFIL_FileSpec.h"

// A new, empty, uniquely named file ("GFI" + unique part + ".tmp") in the
// temporary folder ($TMPDIR, else /tmp). The name is made and the file created
// in one exclusive step. The file stays on the disk: the caller decides its fate.
GFIL_FileSpec GFIL_CreateTempFileSpec();
// The same in the given folder, which is created first when missing.
GFIL_FileSpec GFIL_CreateTempFileSpec(const GFIL_FileSpec& folder);
// Another name for GFIL_CreateTempFileSpec ().
GFIL_FileSpec GFIL_GetTempDirectory();

// A new temporary file, open with mode | GFIL_CreateAlways | GFIL_DeleteOnClose
// at position 0; it is deleted when its last GFIL_File goes.
GFIL_File GFIL_CreateTempFile(int32_t mode);
GFIL_File GFIL_CreateTempFile(const GFIL_FileSpec& folder, int32_t mode);

// Creates the folder (its parent must exist); 1158006 on failure.
void GFIL_CreateDirectory(const GFIL_FileSpec& spec);

// "file://" URL of the file. Mode 1 leaves the name bytes as they are; any
// other mode escapes every byte outside the URL-safe set as "%XX". Names are
// taken in their file-system form (UTF-8 bytes).
std::string GFIL_GetFileURL(const GFIL_FileSpec& spec, int mode);

// True when folder is a folder whose name ends in extension (from its last
// "."), and it holds a child named "." + the name before it + ".assg".
bool GFIL_IsMarkedFolder(const GFIL_FileSpec& folder, const std::wstring& extension, GFIL_FileSpec* marker);
bool GFIL_IsPFolder(const GFIL_FileSpec& folder, GFIL_FileSpec* marker);
bool GFIL_IsJobFolder(const GFIL_FileSpec& folder, GFIL_FileSpec* marker);
