#include "GLIB/GLIB_String.h"

#include <cstring>
#include <cwchar>

namespace {
// Windows-1252 bytes 0x80..0x9F; 0 marks a byte with no character (kept as
// the same code point, as the system conversion does).
const wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

wchar_t GLIB_AnsiCharToWide(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
    return static_cast<wchar_t>(c);
}

char GLIB_WideCharToAnsi(wchar_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(static_cast<unsigned char>(c));
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

std::wstring GLIB_ToWide(const char* s) {
    std::wstring out;
    if (!s) return out;
    for (; *s; ++s) out.push_back(GLIB_AnsiCharToWide(static_cast<unsigned char>(*s)));
    return out;
}
std::wstring GLIB_ToWide(const std::string& s) { return GLIB_ToWide(s.c_str()); }
std::wstring& GLIB_ToWideInto(const std::string& s, std::wstring& target) {
    target = GLIB_ToWide(s);
    return target;
}

std::string GLIB_ToNarrow(const wchar_t* s) {
    std::string out;
    if (!s) return out;
    for (; *s; ++s) out.push_back(GLIB_WideCharToAnsi(*s));
    return out;
}
std::string GLIB_ToNarrow(const std::wstring& s) { return GLIB_ToNarrow(s.c_str()); }

std::ostream& GLIB_WriteString(std::ostream& os, const std::string& s) {
    if (!s.empty()) os.write(s.data(), static_cast<std::streamsize>(s.size()));
    return os;
}
std::wostream& operator<<(std::wostream& os, const std::string& s) {
    if (!s.empty()) os << GLIB_ToWide(s);
    return os;
}
std::ostream& operator<<(std::ostream& os, const wchar_t* s) {
    if (s) GLIB_WriteString(os, GLIB_ToNarrow(s));
    return os;
}
std::ostream& operator<<(std::ostream& os, const std::wstring& s) { return GLIB_WriteString(os, GLIB_ToNarrow(s)); }
std::wostream& operator<<(std::wostream& os, const char* s) {
    if (s) {
        std::wstring w = GLIB_ToWide(s);
        os.write(w.data(), static_cast<std::streamsize>(w.size()));
    }
    return os;
}
