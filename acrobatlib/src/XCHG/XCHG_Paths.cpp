/*
 * Turns document and window handles into strings, copying the host's text into std::string and
 * giving the host objects back on normal and exceptional exits. The document functions all build
 * on XCHG_GetDocDIPath.
 */
#include "XCHG/XCHG_Paths.h"

#include "PDFL/PDFL_ASCalls7.h"
#include "PDFL/PDFL_ASExtraCalls7.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"

std::string XCHG_DIPathToPlatformPath(const std::string& diPath) { return diPath; }

std::string XCHG_GetDocDIPath(AVDoc doc) {
    PDDoc pdDoc = XCHG_AVDocGetPDDoc(doc);
    ASFile file = PDFL_PDDocGetFile(pdDoc);
    ASPathName path = PDFL_ASFileAcquirePathName(file);
    ASFileSys fileSys = PDFL_ASGetDefaultFileSys();
    std::string text;
    try {
        char* diPath = PDFL_ASFileSysDIPathFromPath(fileSys, path, 0);
        // A null result leaves the text empty. The string is the caller's to free, apart from the
        // path object released below.
        if (diPath) {
            text = diPath;
            PDFL_ASfree(diPath);
        }
    } catch (...) {
        PDFL_ASFileSysReleasePath(fileSys, path);
        throw;
    }
    PDFL_ASFileSysReleasePath(fileSys, path);
    return text;
}

std::string XCHG_GetDocPath(AVDoc doc) { return XCHG_DIPathToPlatformPath(XCHG_GetDocDIPath(doc)); }

std::string XCHG_GetDocFileName(AVDoc doc) {
    std::string path = XCHG_GetDocDIPath(doc);
    size_t slash = path.rfind('/');
    // "/docs/a.pdf" gives "a.pdf"; a path without a slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string XCHG_GetWindowTitle(AVWindow window) {
    if (!window) return std::string();
    ASText text = PDFL_ASTextNew();
    std::string title;
    try {
        XCHG_AVWindowGetTitle(window, text);
        const char* encoded = PDFL_ASTextGetEncoded(text, XCHG_AVAppGetLanguageEncoding());
        // Copied before the text object is destroyed, because the encoded string belongs to it.
        if (encoded) title = encoded;
    } catch (...) {
        PDFL_ASTextDestroy(text);
        throw;
    }
    PDFL_ASTextDestroy(text);
    return title;
}
