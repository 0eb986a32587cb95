/*
 * Converts a wide path to narrow bytes one component at a time, so that a failure can name the
 * component that caused it. The text grows in a local string and reaches the caller's buffer only
 * once all of it has converted and fits.
 */
#include "GLIB/GLIB_WideToAnsiPath.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OsText.h"

namespace {
[[noreturn]] void Fail(const std::wstring& path, const std::wstring& part, int error, int line) {
    std::vector<std::wstring> params{path, part, GLIB_ErrnoTextW(error)};
    throw GLIB_Exception(1125006, params, L"WideCharToMultiByte() failed", __FILE__, line);
}
}  // namespace

char* GLIB_WideToAnsiPath(char* out, const wchar_t* path, std::size_t capacity) {
    // A caller that catches the exception finds an empty text here, not old contents.
    if (out && capacity > 0) out[0] = '\0';
    const std::wstring given = path ? path : L"";
    std::wstring work = given;
    for (wchar_t& c : work)
        if (c == L'\\') c = L'/';
    std::string result;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = work.find(L'/', start);
        std::wstring component = work.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        std::string bytes;
        if (!GLIB_WideToOsText(component, bytes)) Fail(given, component, EILSEQ, __LINE__);
        result += bytes;
        if (end != std::wstring::npos) result.push_back('/');
        // Separator and terminator count too: "a\b" needs 4, so capacity 3 fails at "b". A null
        // out also ends here, before the copy.
        if (!out || result.size() + 1 > capacity) Fail(given, component, ENAMETOOLONG, __LINE__);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    std::memcpy(out, result.data(), result.size());
    out[result.size()] = '\0';
    return out;
}
