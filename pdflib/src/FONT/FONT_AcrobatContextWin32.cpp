/*
 * Finds installation folders through the registry and derives resource folders from them. The
 * version subkeys are listed first, sorted newest first, and then opened one by one to read their
 * installation paths; that order carries through to the resource folders. An entry that is
 * missing, unreadable or names no existing folder is skipped, so the worst outcome is an empty
 * list. Nothing is cached: asking for the font folders and then the CMap folders reads the
 * registry twice.
 */
#include "FONT/FONT_AcrobatContextWin32.h"

#include <algorithm>
#include <cctype>

#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "WIN32/WIN32_Registry.h"

namespace {

const char* const kAcrobatKey = "Software\\Vorn\\pdfhost";

// Splits a version name into numbers and the text between them.
std::vector<std::string> VersionParts(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < s.size()) {
        // The character at i always matches its own class, so a part is never empty and
        // VersionLess may look at its first character.
        std::size_t j = i;
        bool digits = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
        while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) != 0) == digits) ++j;
        parts.push_back(s.substr(i, j - i));
        i = j;
    }
    return parts;
}

// Compares part by part, and the first difference decides. "9.0" and "10.0" split into 9 . 0 and
// 10 . 0; the first parts are both numbers, and 9 has fewer digits than 10, so "9.0" is less.
bool VersionLess(const std::string& a, const std::string& b) {
    std::vector<std::string> pa = VersionParts(a), pb = VersionParts(b);
    for (std::size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        const std::string &x = pa[i], &y = pb[i];
        bool nx = std::isdigit(static_cast<unsigned char>(x[0])) != 0, ny = std::isdigit(static_cast<unsigned char>(y[0])) != 0;
        if (nx && ny) {
            // Leading zeros are dropped but the last digit is kept, so "000" becomes "0".
            // Comparing length first and text second gives numeric order without converting, so
            // long digit runs can't overflow.
            std::string tx = x.substr(std::min(x.find_first_not_of('0'), x.size() - 1));
            std::string ty = y.substr(std::min(y.find_first_not_of('0'), y.size() - 1));
            if (tx.size() != ty.size()) return tx.size() < ty.size();
            if (tx != ty) return tx < ty;
        } else if (x != y) {
            return x < y;
        }
    }
    // When one name is the beginning of the other, the shorter is less: "9" sorts below "9.0".
    if (pa.size() != pb.size()) return pa.size() < pb.size();
    // Names that differ just in leading zeros, such as "9.0" and "9.00", get here; comparing the
    // text keeps the order definite.
    return a < b;
}


}  // namespace

void FONT_SortVersionsNewestFirst(std::vector<std::string>& versions) {
    std::stable_sort(versions.begin(), versions.end(), VersionLess);
    std::reverse(versions.begin(), versions.end());
}

FONT_FolderList FONT_GetAcrobatInstallFolders() {
    FONT_FolderList result;
    HKEY acrobat = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAcrobatKey, 0, KEY_ENUMERATE_SUB_KEYS, &acrobat) == static_cast<LONG>(ERROR_SUCCESS)) {
        std::vector<std::string> versions;
        for (DWORD index = 0;; ++index) {
            char name[261];
            // Holds the buffer size on entry and the name's length without its terminator on
            // return, so it must be reset for each subkey.
            DWORD length = sizeof(name);
            // Any failure ends the listing, including the normal one when no subkeys are left.
            if (RegEnumKeyExA(acrobat, index, name, &length, nullptr, nullptr, nullptr, nullptr) != static_cast<LONG>(ERROR_SUCCESS)) break;
            versions.emplace_back(name, length);
        }
        FONT_SortVersionsNewestFirst(versions);
        for (const std::string& version : versions) {
            HKEY sub = 0;
            std::string subKey = version + "\\InstallPath";
            if (RegOpenKeyExA(acrobat, subKey.c_str(), 0, KEY_QUERY_VALUE, &sub) != static_cast<LONG>(ERROR_SUCCESS)) continue;
            char value[261];
            DWORD size = sizeof(value);
            DWORD type = 0;
            // A null value name reads the key's default value. Data longer than the buffer makes
            // the call fail, and that version is skipped, as are value types other than REG_SZ.
            if (RegQueryValueExA(sub, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                    static_cast<LONG>(ERROR_SUCCESS) &&
                type == REG_SZ) {
                value[sizeof(value) - 1] = '\0';
                try {
                    GFIL_FileSpec spec = GFIL_CreateFileSpec(value);
                    if (spec->HasPath() && spec->Exists()) result.push_back(spec);
                } catch (const GLIB_Exception&) {
                    // A path this system cannot name is skipped.
                }
            }
            // Runs after a caught GLIB_Exception too, so a bad path does not leak the key.
            RegCloseKey(sub);
        }
        RegCloseKey(acrobat);
    }
    if (result.empty())
        GLIB_TRACE(GLIB_TRACE_INFO, "No host installation was found on the current machine - "
                                        << "the user-defined resource paths will be use to locate non-embedded fonts");
    return result;
}

FONT_FolderList FONT_GetAcrobatFontFolders() {
    return FONT_GetAcrobatResourceFolders(FONT_GetAcrobatInstallFolders(), "Font");
}

FONT_FolderList FONT_GetAcrobatCMapFolders() {
    return FONT_GetAcrobatResourceFolders(FONT_GetAcrobatInstallFolders(), "CMap");
}

FONT_FolderList FONT_GetAcrobatResourceFolders(const FONT_FolderList& installs, const char* kind) {
    FONT_FolderList result;
    for (const GFIL_FileSpec& install : installs) {
        try {
            // A root has no parent for a resource folder to sit in.
            if (install->HasPath() && install->IsRoot()) continue;
            // The resource folder is a sibling of the installation folder: Host/Reader leads to
            // Host/Resource/Font.
            GFIL_FileSpec parent = GFIL_GetParent(install);
            if (parent.IsNull()) continue;
            GFIL_FileSpec resource = parent->GetChild(L"Resource");
            GFIL_FileSpec folder = resource->GetChild(GLIB_ToWide(kind));
            if (folder->HasPath() && folder->Exists()) result.push_back(folder);
        } catch (const GLIB_Exception&) {
            // This installation has no usable folder; the others still count.
        }
    }
    return result;
}

std::string FONT_AdobeFontListFileName() { return "AdobeFnt.lst"; }
