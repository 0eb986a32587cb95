/*
 * Finds the application-data folder, hands its path out as a shell item and creates folders on the
 * POSIX file system. SHGetSpecialFolderLocation builds the item from the environment,
 * SHGetPathFromIDListA turns it into a narrow path, and CoTaskMemFree releases it. Calls that can
 * have an injected failure test for it under the state mutex, which they release before their real
 * work.
 */
#include "WIN32/WIN32_Shell.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"
#include "WIN32/WIN32_System.h"
#include "WIN32/iWIN32_State.h"

// The block is one allocation with the text at its start, so the terminator alone marks where the
// path ends.
struct ITEMIDLIST {
    char path[1];  // the folder path (UTF-8), allocated to its length
};

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

// Only absolute values count: a relative or empty XDG_CONFIG_HOME falls through to HOME, so
// HOME=/home/u gives /home/u/.config. An empty result means no folder was found.
std::string AppDataFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return config;
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.config";
    return std::string();
}
}  // namespace

HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* item) {
    if (!item) return E_FAIL;
    *item = nullptr;
    {
        Lock lock(iWIN32_GetState().mutex);
        if (iWIN32_ShouldFail(WIN32_Call::SHGetSpecialFolderLocation)) return E_FAIL;
    }
    if (folder != CSIDL_APPDATA) return E_FAIL;
    std::string path = AppDataFolder();
    if (path.empty()) return E_FAIL;
    // Must come from malloc, because CoTaskMemFree releases it with free.
    void* block = std::malloc(path.size() + 1);
    if (!block) return E_FAIL;
    std::memcpy(block, path.c_str(), path.size() + 1);
    *item = static_cast<LPITEMIDLIST>(block);
    return S_OK;
}

BOOL SHGetPathFromIDListA(const ITEMIDLIST* item, char* path) {
    if (!item || !path) return FALSE;
    {
        Lock lock(iWIN32_GetState().mutex);
        if (iWIN32_ShouldFail(WIN32_Call::SHGetPathFromIDList)) return FALSE;
    }
    // The item holds UTF-8; the narrow form of a path is the ANSI code page.
    std::string narrow = GLIB_ToNarrow(GLIB_OsTextToWide(item->path));
    // The terminator counts, so 259 bytes is the longest path that fits.
    if (narrow.size() + 1 > MAX_PATH) {
        path[0] = '\0';
        return FALSE;
    }
    std::memcpy(path, narrow.c_str(), narrow.size() + 1);
    return TRUE;
}

void CoTaskMemFree(void* block) { std::free(block); }

BOOL CreateDirectoryA(const char* path, const void* security) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    {
        Lock lock(iWIN32_GetState().mutex);
        if (iWIN32_ShouldFail(WIN32_Call::CreateDirectory)) return FALSE;
    }
    std::string os;
    if (!GLIB_WideToOsText(GLIB_ToWide(path), os)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The process umask reduces mode 0777. mkdir makes only the last component, so a missing
    // parent ends in the default case below.
    if (::mkdir(os.c_str(), 0777) == 0) return TRUE;
    switch (errno) {
        case EEXIST: SetLastError(ERROR_ALREADY_EXISTS); break;
        case EACCES:
        case EPERM:
        case EROFS: SetLastError(ERROR_ACCESS_DENIED); break;
        default: SetLastError(ERROR_PATH_NOT_FOUND); break;
    }
    return FALSE;
}
