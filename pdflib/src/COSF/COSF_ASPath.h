#pragma once
// A host path name made from a file specification, with the file system it
// belongs to; released when the holder goes or is set again.
#include "GFIL/GFIL_FileSpec.h"
#include "HOST/HOST_Types.h"

class COSF_ASPath {
public:
    COSF_ASPath() = default;
    COSF_ASPath(const COSF_ASPath&) = delete;
    COSF_ASPath& operator=(const COSF_ASPath&) = delete;
    ~COSF_ASPath();

    // Releases a path held, then makes the path of the given file in the
    // given file system (0: the host's default one).
    void Set(const GFIL_FileSpec& spec, ASFileSys fileSys = 0);
    // Takes over a path that the caller acquired.
    void Adopt(ASPathName path, ASFileSys fileSys);
    void Release();

    ASPathName GetPath() const { return m_path; }
    ASFileSys GetFileSys() const { return m_fileSys; }

private:
    ASPathName m_path = 0;
    ASFileSys m_fileSys = 0;
};
