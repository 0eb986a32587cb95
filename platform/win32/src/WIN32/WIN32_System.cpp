#include "WIN32/WIN32_System.h"

#include <unistd.h>

#include <cstring>
#include <map>

#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"
#include "WIN32/iWIN32_State.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

thread_local DWORD t_lastError = ERROR_SUCCESS;

const wchar_t* SystemText(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS: return L"The operation completed successfully.\r\n";
        case ERROR_FILE_NOT_FOUND: return L"The system cannot find the file specified.\r\n";
        case ERROR_PATH_NOT_FOUND: return L"The system cannot find the path specified.\r\n";
        case ERROR_ACCESS_DENIED: return L"Access is denied.\r\n";
        case ERROR_INVALID_HANDLE: return L"The handle is invalid.\r\n";
        case ERROR_NOT_ENOUGH_MEMORY: return L"Not enough memory resources are available to process this command.\r\n";
        case ERROR_INVALID_PARAMETER: return L"The parameter is incorrect.\r\n";
        case ERROR_ALREADY_EXISTS: return L"Cannot create a file when that file already exists.\r\n";
        case ERROR_CLIPBOARD_NOT_OPEN: return L"Thread does not have a clipboard open.\r\n";
        case ERROR_RESOURCE_TYPE_NOT_FOUND: return L"The specified resource type cannot be found in the image file.\r\n";
        default: return nullptr;
    }
}

struct VersionRecord {
    VS_FIXEDFILEINFO info;
};

std::map<std::wstring, VersionRecord>& Versions() {
    static std::map<std::wstring, VersionRecord> versions;
    return versions;
}

std::map<std::wstring, std::wstring>& FileTypes() {
    static std::map<std::wstring, std::wstring> types{{L".pdf", L"PDF Document"}, {L".txt", L"Text Document"}};
    return types;
}

std::wstring LowerAscii(std::wstring s) {
    for (auto& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

}  // namespace

int GetSystemMetrics(int index) {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    switch (index) {
        case SM_CXSCREEN: return s.screenWidth;
        case SM_CYSCREEN: return s.screenHeight;
        default: return 0;
    }
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, wchar_t* buffer,
                     DWORD size, void* arguments) {
    const wchar_t* text = (flags & FORMAT_MESSAGE_FROM_SYSTEM) ? SystemText(messageId) : nullptr;
    if (!text) {
        SetLastError(317);  // ERROR_MR_MID_NOT_FOUND
        return 0;
    }
    std::size_t n = std::wcslen(text);
    if (!buffer || n + 1 > size) {
        SetLastError(122);  // ERROR_INSUFFICIENT_BUFFER
        return 0;
    }
    std::wmemcpy(buffer, text, n + 1);
    return static_cast<DWORD>(n);
}

DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId, char* buffer,
                     DWORD size, void* arguments) {
    wchar_t wide[512];
    DWORD n = FormatMessageW(flags, source, messageId, languageId, wide, 512, arguments);
    if (n == 0) return 0;
    std::string narrow = GLIB_ToNarrow(std::wstring(wide, n));
    if (!buffer || narrow.size() + 1 > size) {
        SetLastError(122);
        return 0;
    }
    std::memcpy(buffer, narrow.c_str(), narrow.size() + 1);
    return static_cast<DWORD>(narrow.size());
}

std::vector<std::wstring> CommandLineToArgvW(const std::wstring& commandLine) {
    std::vector<std::wstring> args;
    if (commandLine.empty()) {
        char path[4096];
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        args.push_back(n > 0 ? GLIB_OsTextToWide(std::string(path, static_cast<std::size_t>(n))) : std::wstring());
        return args;
    }
    // Arguments are separated by blanks; double quotes group blanks into one.
    std::wstring cur;
    bool quoted = false, any = false;
    for (wchar_t c : commandLine) {
        if (c == L'"') {
            quoted = !quoted;
            any = true;
        } else if ((c == L' ' || c == L'\t') && !quoted) {
            if (any) args.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) args.push_back(cur);
    return args;
}

DWORD GetFileVersionInfoSizeW(const wchar_t* path, DWORD* handle) {
    Lock lock(iWIN32_GetState().mutex);
    if (handle) *handle = 0;
    if (!path || !Versions().count(path)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return sizeof(VersionRecord);
}

BOOL GetFileVersionInfoW(const wchar_t* path, DWORD handle, DWORD size, void* data) {
    Lock lock(iWIN32_GetState().mutex);
    auto it = path ? Versions().find(path) : Versions().end();
    if (it == Versions().end()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    if (!data || size < sizeof(VersionRecord)) {
        SetLastError(122);
        return FALSE;
    }
    std::memcpy(data, &it->second, sizeof(VersionRecord));
    return TRUE;
}

BOOL VerQueryValueW(const void* block, const wchar_t* subBlock, void** value, UINT* length) {
    if (!block || !subBlock || std::wcscmp(subBlock, L"\\") != 0 || !value) return FALSE;
    *value = const_cast<void*>(block);
    if (length) *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}

std::uintptr_t SHGetFileInfoW(const wchar_t* path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
    if (!path || !info || size < sizeof(SHFILEINFOW) || !(flags & SHGFI_TYPENAME)) return 0;
    info->szTypeName[0] = 0;
    std::wstring p(path);
    std::size_t slash = p.find_last_of(L"/\\");
    std::size_t dot = p.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return 1;
    Lock lock(iWIN32_GetState().mutex);
    auto it = FileTypes().find(LowerAscii(p.substr(dot)));
    if (it != FileTypes().end()) {
        std::size_t n = std::min<std::size_t>(it->second.size(), 79);
        std::wmemcpy(info->szTypeName, it->second.c_str(), n);
        info->szTypeName[n] = 0;
    }
    return 1;
}

void WIN32_SetFileVersion(const std::wstring& path, DWORD versionMS, DWORD versionLS) {
    Lock lock(iWIN32_GetState().mutex);
    VersionRecord r{};
    r.info.dwSignature = 0xFEEF04BD;
    r.info.dwStrucVersion = 0x00010000;
    r.info.dwFileVersionMS = versionMS;
    r.info.dwFileVersionLS = versionLS;
    r.info.dwProductVersionMS = versionMS;
    r.info.dwProductVersionLS = versionLS;
    Versions()[path] = r;
}

void WIN32_RegisterFileType(const std::wstring& extension, const std::wstring& typeName) {
    Lock lock(iWIN32_GetState().mutex);
    FileTypes()[LowerAscii(extension)] = typeName;
}
