/*
 * Answers system queries from in-memory tables: metrics, tick count, last error, error texts, file
 * versions and file type names. The WIN32_Set and Register functions fill the tables and the query
 * functions read them, both under the recursive mutex of the shared state; the last error is per
 * thread and needs no lock. Version data travels as one flat block: GetFileVersionInfoSizeW gives
 * its size, GetFileVersionInfoW copies it to the caller, and VerQueryValueA then finds values
 * inside that copy without going back to the tables.
 */
#include "WIN32/WIN32_System.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"
#include "WIN32/WIN32_Model.h"
#include "WIN32/iWIN32_State.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

thread_local DWORD t_lastError = ERROR_SUCCESS;

// Null means the code has no text here, as with ERROR_MOD_NOT_FOUND; FormatMessageW turns that
// into its own error.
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

// The version resource of a file: the fixed information (when given) and
// the string file information of the one translation 0409 / 04E4.
struct VersionRecord {
    bool hasFixed = false;
    VS_FIXEDFILEINFO info{};
    // Narrowed when stored, so that VerQueryValueA can return pointers straight into the
    // serialized bytes.
    std::map<std::string, std::string> strings;  // narrow (ANSI) texts
};

// Built on first use, so it is ready even for a call made during static initialization. Callers
// hold the state mutex.
std::map<std::wstring, VersionRecord>& Versions() {
    static std::map<std::wstring, VersionRecord> versions;
    return versions;
}

constexpr DWORD kTranslation = 0x04E40409;  // language 0x0409 (low word), code page 0x04E4 (high word)
constexpr char kBlockMagic[4] = {'V', 'R', 'S', 'N'};

// The data block of GetFileVersionInfo: magic, fixed information,
// translation, string count, then each key and value with its terminator.
std::string SerializeVersion(const VersionRecord& r) {
    // VerQueryValueA relies on this exact layout: magic at byte 0, fixed information at 4,
    // translation at 56, string count at 60 and the strings from 64. Change both together.
    std::string block(kBlockMagic, sizeof kBlockMagic);
    block.append(reinterpret_cast<const char*>(&r.info), sizeof r.info);
    DWORD words[2] = {kTranslation, static_cast<DWORD>(r.strings.size())};
    block.append(reinterpret_cast<const char*>(words), sizeof words);
    for (const auto& [key, value] : r.strings) {
        block.append(key);
        block.push_back('\0');
        block.append(value);
        block.push_back('\0');
    }
    return block;
}

// Paths match exactly, including case. The pointer leads into the table, so callers keep the mutex
// locked while they use it.
const VersionRecord* FindVersion(const wchar_t* path) {
    if (!path) return nullptr;
    auto it = Versions().find(path);
    return it == Versions().end() ? nullptr : &it->second;
}

// Keys are lower-case extensions with their dot; lookups and registrations both pass through
// LowerAscii to keep it so.
std::map<std::wstring, std::wstring>& FileTypes() {
    static std::map<std::wstring, std::wstring> types{{L".pdf", L"PDF Document"}, {L".txt", L"Text Document"}};
    return types;
}

// Changes A to Z only and leaves other letters alone, so the result does not depend on the locale.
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
        // An unsupported index gives 0 and leaves the last error as it was.
        default: return 0;
    }
}

DWORD GetTickCount() {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    if (s.virtualTicks) return s.ticks;
    // Set by the first call that reads the real clock, so real time counts from that call.
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return static_cast<DWORD>(static_cast<unsigned long long>(elapsed.count()) & 0xFFFFFFFFu);
}

void WIN32_SetTickCount(DWORD ticks) {
    Lock lock(iWIN32_GetState().mutex);
    iWIN32_GetState().virtualTicks = true;
    iWIN32_GetState().ticks = ticks;
}

void WIN32_AdvanceTickCount(DWORD milliseconds) {
    Lock lock(iWIN32_GetState().mutex);
    // The first advance freezes the clock at the current real count before adding: at 5000,
    // advancing by 200 gives 5200. The nested calls lock the mutex again, which works only because
    // it is recursive.
    if (!iWIN32_GetState().virtualTicks) WIN32_SetTickCount(GetTickCount());
    iWIN32_GetState().ticks += milliseconds;
}

void WIN32_UseRealTickCount() {
    Lock lock(iWIN32_GetState().mutex);
    // The old virtual value is no longer used; a later advance starts again from real time.
    iWIN32_GetState().virtualTicks = false;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, wchar_t* buffer,
                     DWORD size, void* arguments) {
    // Only system messages exist here: without the flag the call fails whatever source holds. The
    // language and the arguments play no part.
    const wchar_t* text = (flags & FORMAT_MESSAGE_FROM_SYSTEM) ? SystemText(messageId) : nullptr;
    if (!text) {
        SetLastError(317);  // ERROR_MR_MID_NOT_FOUND
        return 0;
    }
    std::size_t n = std::wcslen(text);
    // The size includes the terminator: "Access is denied." with its line end has 19 units, so it
    // needs a size of 20 and returns 19.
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
    // The size is checked again after conversion, because the caller's limit counts narrow bytes,
    // not wide units. If the wide call fails, its last error stays in place.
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
        // readlink writes no terminator, so the text is built from the returned length. If it
        // fails, the result is still one argument, an empty one.
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        args.push_back(n > 0 ? GLIB_OsTextToWide(std::string(path, static_cast<std::size_t>(n))) : std::wstring());
        return args;
    }
    // Arguments are separated by blanks; double quotes group blanks into one.
    std::wstring cur;
    // any records that an argument has begun even if cur is empty, so a pair of quotes with
    // nothing between them yields an empty argument while a run of blanks yields none.
    bool quoted = false, any = false;
    for (wchar_t c : commandLine) {
        if (c == L'"') {
            // Quotes are dropped and may open or close inside a word: x"y z"w becomes the single
            // argument xy zw. A backslash is an ordinary character, and an unclosed quote runs to
            // the end of the line.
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
    const VersionRecord* r = FindVersion(path);
    if (!r) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    // Builds the whole block just to measure it, so the size cannot drift from what
    // GetFileVersionInfoW copies.
    return static_cast<DWORD>(SerializeVersion(*r).size());
}

BOOL GetFileVersionInfoW(const wchar_t* path, DWORD handle, DWORD size, void* data) {
    Lock lock(iWIN32_GetState().mutex);
    const VersionRecord* r = FindVersion(path);
    if (!r) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    std::string block = SerializeVersion(*r);
    // A short buffer gets nothing at all, not a truncated block.
    if (!data || size < block.size()) {
        SetLastError(122);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle) {
    if (!path) return GetFileVersionInfoSizeW(nullptr, handle);
    return GetFileVersionInfoSizeW(GLIB_ToWide(path).c_str(), handle);
}

BOOL GetFileVersionInfoA(const char* path, DWORD handle, DWORD size, void* data) {
    if (!path) return GetFileVersionInfoW(nullptr, handle, size, data);
    return GetFileVersionInfoW(GLIB_ToWide(path).c_str(), handle, size, data);
}

BOOL VerQueryValueA(const void* block, const char* subBlock, void** value, UINT* length) {
    // The magic rejects a buffer that GetFileVersionInfoW did not fill. Values returned below
    // point into the caller's block and last only as long as it does.
    if (!block || !subBlock || !value || std::memcmp(block, kBlockMagic, sizeof kBlockMagic) != 0) return FALSE;
    const char* base = static_cast<const char*>(block);
    const char* fixed = base + sizeof kBlockMagic;
    const char* words = fixed + sizeof(VS_FIXEDFILEINFO);
    std::string sub(subBlock);
    if (sub == "\\") {
        const auto* info = reinterpret_cast<const VS_FIXEDFILEINFO*>(fixed);
        // A record that was given only strings has a zeroed signature, so the root query fails for
        // it while its strings can still be read.
        if (info->dwSignature != 0xFEEF04BD) return FALSE;
        *value = const_cast<char*>(fixed);
        if (length) *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    if (sub == "\\VarFileInfo\\Translation") {
        *value = const_cast<char*>(words);
        if (length) *length = sizeof(DWORD);
        return TRUE;
    }
    const std::string prefix = "\\StringFileInfo\\";
    if (sub.compare(0, prefix.size(), prefix) != 0) return FALSE;
    std::string rest = sub.substr(prefix.size());
    size_t slash = rest.find('\\');
    if (slash == std::string::npos) return FALSE;
    char table[16];
    // Gives "040904e4": the language from the low word, then the code page from the high word.
    std::snprintf(table, sizeof table, "%04x%04x", kTranslation & 0xFFFF, kTranslation >> 16);
    std::string wanted = rest.substr(0, slash);
    // Hex digits may be in either case, so 040904E4 matches too. The key after the slash is
    // compared with its case.
    for (auto& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (wanted != table) return FALSE;
    std::string key = rest.substr(slash + 1);
    DWORD count;
    std::memcpy(&count, words + sizeof(DWORD), sizeof count);
    const char* p = words + 2 * sizeof(DWORD);
    for (DWORD i = 0; i < count; ++i) {
        const char* k = p;
        const char* v = k + std::strlen(k) + 1;
        // Moves past both terminators to the next key before comparing, so p is right for the next
        // round.
        p = v + std::strlen(v) + 1;
        if (key == k) {
            *value = const_cast<char*>(v);
            if (length) *length = static_cast<UINT>(std::strlen(v) + 1);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL VerQueryValueW(const void* block, const wchar_t* subBlock, void** value, UINT* length) {
    // Only the fixed information is offered here, as it holds no text; the strings in the block
    // are narrow.
    if (!subBlock || std::wcscmp(subBlock, L"\\") != 0) return FALSE;
    return VerQueryValueA(block, "\\", value, length);
}

std::uintptr_t SHGetFileInfoW(const wchar_t* path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
    // Only the type name can be asked for. The file is never opened, so it need not exist.
    if (!path || !info || size < sizeof(SHFILEINFOW) || !(flags & SHGFI_TYPENAME)) return 0;
    info->szTypeName[0] = 0;
    std::wstring p(path);
    std::size_t slash = p.find_last_of(L"/\\");
    std::size_t dot = p.rfind(L'.');
    // A dot before the last slash belongs to a folder: /a.b/file has no extension, so it succeeds
    // with an empty name.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return 1;
    Lock lock(iWIN32_GetState().mutex);
    // Takes the text from the last dot on: Report.PDF is looked up as .pdf and a.tar.gz as .gz.
    auto it = FileTypes().find(LowerAscii(p.substr(dot)));
    if (it != FileTypes().end()) {
        // Longer names are cut to 79 units, which leaves room for the terminator in the array of
        // 80.
        std::size_t n = std::min<std::size_t>(it->second.size(), 79);
        std::wmemcpy(info->szTypeName, it->second.c_str(), n);
        info->szTypeName[n] = 0;
    }
    return 1;
}

void WIN32_SetFileVersion(const std::wstring& path, DWORD versionMS, DWORD versionLS) {
    Lock lock(iWIN32_GetState().mutex);
    // Creates the record if the path is new; strings already stored for it stay.
    VersionRecord& r = Versions()[path];
    r.hasFixed = true;
    r.info.dwSignature = 0xFEEF04BD;
    r.info.dwStrucVersion = 0x00010000;
    // Each word packs two numbers, the first in the high half: version 1.2 is 0x00010002. The
    // product version gets the same values.
    r.info.dwFileVersionMS = versionMS;
    r.info.dwFileVersionLS = versionLS;
    r.info.dwProductVersionMS = versionMS;
    r.info.dwProductVersionLS = versionLS;
}

void WIN32_SetFileVersionString(const std::wstring& path, const std::string& key, const std::wstring& value) {
    Lock lock(iWIN32_GetState().mutex);
    // Creates the record when needed and replaces an earlier value of the same key.
    Versions()[path].strings[key] = GLIB_ToNarrow(value);
}

void iWIN32_SetVersionStrings(const std::wstring& path, const std::map<std::string, std::wstring>& strings) {
    Lock lock(iWIN32_GetState().mutex);
    // The record is looked up inside the loop, so an empty map leaves the path without a version
    // record.
    for (const auto& [key, value] : strings) Versions()[path].strings[key] = GLIB_ToNarrow(value);
}

void WIN32_RegisterFileType(const std::wstring& extension, const std::wstring& typeName) {
    Lock lock(iWIN32_GetState().mutex);
    // The extension must include its dot to be found. Registering one again replaces its name,
    // including the two built in.
    FileTypes()[LowerAscii(extension)] = typeName;
}
