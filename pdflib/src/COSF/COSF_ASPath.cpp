#include "COSF/COSF_ASPath.h"

#include <limits.h>

#include <string>

#include "GLIB/GLIB_WideToAnsiPath.h"
#include "PDFL/PDFL_ASCalls7.h"
#include "PDFL/PDFL_CorCalls7.h"

COSF_ASPath::~COSF_ASPath() {
    try {
        Release();
    } catch (...) {
    }
}

void COSF_ASPath::Set(const GFIL_FileSpec& spec, ASFileSys fileSys) {
    Release();
    ASFileSys fs = fileSys ? fileSys : PDFL_ASGetDefaultFileSys();
    std::wstring wide = GFIL_GetPath(spec);
    // The narrow form of a path is its file-system form; POSIX paths may be
    // longer than the 260 characters of the original platform.
    std::string narrow(PATH_MAX, '\0');
    GLIB_WideToAnsiPath(narrow.data(), wide.c_str(), narrow.size());
    ASPathName path = PDFL_ASFileSysCreatePathName(fs, PDFL_ASAtomFromString("Cstring"), narrow.c_str(), nullptr);
    m_fileSys = fs;
    m_path = path;
}

void COSF_ASPath::Adopt(ASPathName path, ASFileSys fileSys) {
    Release();
    m_path = path;
    m_fileSys = fileSys;
}

void COSF_ASPath::Release() {
    if (!m_path) return;
    ASPathName path = m_path;
    ASFileSys fs = m_fileSys;
    m_path = 0;
    m_fileSys = 0;
    PDFL_ASFileSysReleasePath(fs, path);
}
