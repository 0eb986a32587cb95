// Path texts (file specifications taken from documents): the path policy
// either makes a spec whose path passes it again unchanged, or refuses with
// 1158001; the narrow form of a path never overruns its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_WideToAnsiPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring path = GLIB_OsTextToWide(std::string(reinterpret_cast<const char*>(data), size));
    path = path.substr(0, path.find(L'\0'));
    try {
        GFIL_FileSpec spec = GFIL_CopyFileSpec(path);
        const std::wstring& p = GFIL_GetPath(spec);
        if (GFIL_GetPath(GFIL_CopyFileSpec(p)) != p) std::abort();
        if (!spec->IsRoot()) GFIL_GetParent(spec);
    } catch (const GFIL_Exception& e) {
        if (e.GetCode() != 1158001) std::abort();
    }
    char out[64];
    std::memset(out, 'Z', sizeof out);
    try {
        GLIB_WideToAnsiPath(out, path.c_str(), 60);
        if (std::strlen(out) >= 60) std::abort();
    } catch (const GLIB_Exception& e) {
        if (e.GetCode() != 1125006 || out[0] != '\0') std::abort();
    }
    if (out[60] != 'Z') std::abort();
    return 0;
}
