/*
 * Converts text between Windows-1252, wide, UTF-8 and UTF-16 forms and supplies bounded copying,
 * case mapping, comparison and number formatting. Two single-character mappings feed the
 * Windows-1252 conversions, which in turn feed the stream operators and the mixed-width appends,
 * while templates hold the logic shared by narrow and wide versions. Sizes of text buffers count
 * the terminating zero. Some routines cut a text that does not fit and others refuse it whole, so
 * the result has to be read by the rule of the routine called. Case mapping depends on the C
 * locale, the global C++ locale or neither, according to the function.
 */
#include "GLIB/GLIB_String.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <locale>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/iGLIB_CaseFolder.h"
#include "GLIB/iGLIB_Utf8.h"

namespace {
// Windows-1252 bytes 0x80..0x9F; the five bytes without a character keep the
// same code point, as the system conversion does.
const wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returned in place of an unusable buffer, so the caller gets a readable text and not null; it is
// shared and must not be written to.
const char kEmpty[1] = {0};
const wchar_t kEmptyW[1] = {0};

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Shared encoder for wide (code point) and UTF-16 input: a high surrogate
// must be followed by a low one, which together make one character.
template <class Unit>
std::size_t ToUtf8(const Unit* text, char* buffer, std::size_t capacity) {
    // Zero comes back for a missing buffer, empty text and malformed text alike. Malformed text
    // also empties the buffer, dropping what was already encoded.
    if (!buffer || capacity == 0) return 0;
    buffer[0] = 0;
    if (!text || capacity <= 1) return 0;
    std::size_t n = 0;
    for (std::size_t i = 0; text[i] != 0;) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(Unit) == sizeof(wchar_t)) {
            // A negative wide unit becomes a value above 0x10FFFF, so the range test below refuses
            // it.
            if (text[i] < 0) c = 0xFFFFFFFF;
        }
        std::size_t used = 1;
        if (IsHighSurrogate(c)) {
            // At the end of the text this reads the terminating zero, which is not a low
            // surrogate, so an unpaired high one is refused.
            char32_t next = static_cast<char32_t>(text[i + 1]);
            if (!IsLowSurrogate(next)) {
                buffer[0] = 0;
                return 0;
            }
            // The units 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both
            // are consumed.
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            used = 2;
        } else if (IsLowSurrogate(c) || c > 0x10FFFF) {
            buffer[0] = 0;
            return 0;
        }
        char tmp[4];
        int len = iGLIB_EncodeUtf8(c, tmp);
        // Text that does not fit is cut before a whole character, so the buffer never ends in a
        // partial UTF-8 sequence; one byte stays free for the zero.
        if (n + static_cast<std::size_t>(len) > capacity - 1) break;
        std::memcpy(buffer + n, tmp, static_cast<std::size_t>(len));
        n += static_cast<std::size_t>(len);
        i += used;
    }
    buffer[n] = 0;
    return n;
}

template <class Ch>
std::vector<std::basic_string<Ch>> SplitImpl(const std::basic_string<Ch>& s, Ch separator) {
    std::vector<std::basic_string<Ch>> pieces;
    // Empty text gives no pieces, whereas adjacent or trailing separators give empty ones: "a,,b,"
    // split at commas gives "a", "", "b" and "".
    if (s.empty()) return pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = s.find(separator, start);
        if (pos == std::basic_string<Ch>::npos) {
            pieces.push_back(s.substr(start));
            break;
        }
        pieces.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
    return pieces;
}

template <class Ch, class Pred>
std::basic_string<Ch> TrimImpl(const std::basic_string<Ch>& s, Pred blank) {
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    // Text that is blank throughout ends with b equal to e, which gives an empty result.
    return s.substr(b, e - b);
}

// Appends text to the zero-terminated text in a buffer of `size` characters
// (terminating zero included), as much as fits. A buffer with no zero in its
// size gets one in its last place.
template <class Ch>
Ch* CatImpl(Ch* buffer, const Ch* text, std::size_t size) {
    if (!buffer || size == 0) return buffer;
    std::size_t len = 0;
    while (len < size && buffer[len]) ++len;
    if (len >= size) {
        buffer[size - 1] = 0;
        return buffer;
    }
    if (text) {
        std::size_t n = 0;
        while (n < size - 1 - len && text[n]) ++n;
        // At most size - 1 - len characters fit: with size 8, "abc" plus "defgh" becomes
        // "abcdefg".
        std::char_traits<Ch>::copy(buffer + len, text, n);
        buffer[len + n] = 0;
    }
    return buffer;
}

// Upper or lower case through the ctype facet of the global locale.
template <class Ch>
std::basic_string<Ch> CaseImpl(const std::basic_string<Ch>& s, bool upper) {
    std::basic_string<Ch> out(s);
    // The facet maps each character to one character, so the length stays the same and the copy
    // can be changed in place.
    const auto& ct = std::use_facet<std::ctype<Ch>>(std::locale());
    if (upper)
        ct.toupper(out.data(), out.data() + out.size());
    else
        ct.tolower(out.data(), out.data() + out.size());
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Appends text within size (terminating zero included); returns the end.
char* AppendBounded(char* pos, char* buffer, std::size_t size, const char* text) {
    // The size must be at least 1, since size - 1 would wrap at zero. The returned position is
    // that of the terminating zero, so the next call continues there.
    for (; *text && static_cast<std::size_t>(pos - buffer) < size - 1; ++text) *pos++ = *text;
    *pos = 0;
    return pos;
}
}  // namespace

// ---------------------------------------------------------------- conversions

wchar_t GLIB_AnsiCharToWide(unsigned char c) {
    // Only 0x80 to 0x9F need the table: 0x80 gives 0x20AC, while 0xE9 stays 0xE9.
    if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
    return static_cast<wchar_t>(c);
}

char GLIB_WideCharToAnsi(wchar_t c) {
    // Code points 0x80 to 0x9F are left to the table search: 0x81 is found and kept, but 0x80 has
    // no entry and becomes a question mark.
    if ((c >= 0 && c < 0x80) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(static_cast<unsigned char>(c));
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
// Passing c_str() ends the conversion at the first zero character inside the string.
std::wstring GLIB_ToWide(const std::string& s) { return GLIB_ToWide(s.c_str()); }
std::wstring& GLIB_ToWideInto(const std::string& s, std::wstring& target) {
    target = GLIB_ToWide(s);
    return target;
}
std::wstring& GLIB_ToWideInPlace(const std::string& s, std::wstring& target) { return GLIB_ToWideInto(s, target); }

std::string GLIB_ToNarrow(const wchar_t* s) {
    std::string out;
    if (!s) return out;
    for (; *s; ++s) out.push_back(GLIB_WideCharToAnsi(*s));
    return out;
}
std::string GLIB_ToNarrow(const std::wstring& s) { return GLIB_ToNarrow(s.c_str()); }

const wchar_t* GLIB_MultiByteToWide(wchar_t* buffer, const char* text, std::size_t capacity) {
    if (!buffer || capacity == 0) return kEmptyW;
    std::size_t n = 0;
    // A text that is too long is cut here, unlike in GLIB_AnsiToWide, which then gives an empty
    // one.
    if (text)
        for (; text[n] && n < capacity - 1; ++n) buffer[n] = GLIB_AnsiCharToWide(static_cast<unsigned char>(text[n]));
    buffer[n] = 0;
    return buffer;
}

const char* GLIB_WideToMultiByte(char* buffer, const wchar_t* text, std::size_t capacity) {
    if (!buffer || capacity == 0) return kEmpty;
    std::size_t n = 0;
    if (text)
        for (; text[n] && n < capacity - 1; ++n) buffer[n] = GLIB_WideCharToAnsi(text[n]);
    buffer[n] = 0;
    return buffer;
}

std::size_t GLIB_WideToUtf8(const wchar_t* text, char* buffer, std::size_t capacity) {
    return ToUtf8(text, buffer, capacity);
}

std::size_t GLIB_Utf16ToUtf8(const char16_t* text, char* buffer, std::size_t capacity) {
    return ToUtf8(text, buffer, capacity);
}

std::size_t GLIB_Utf8ToWide(const char* text, wchar_t* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    buffer[0] = 0;
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t n = 0;
    // One code point fills one unit, so a cut falls between characters; malformed bytes met before
    // the cut empty the buffer.
    while (*p && n < capacity - 1) {
        char32_t cp;
        if (!iGLIB_DecodeUtf8(p, cp)) {
            buffer[0] = 0;
            return 0;
        }
        buffer[n++] = static_cast<wchar_t>(cp);
    }
    buffer[n] = 0;
    return n;
}

std::size_t GLIB_Utf8ToUtf16(const char* text, char16_t* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    buffer[0] = 0;
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t n = 0;
    while (*p) {
        const unsigned char* at = p;
        char32_t cp;
        if (!iGLIB_DecodeUtf8(p, cp)) {
            buffer[0] = 0;
            return 0;
        }
        // Characters from 0x10000 up need two units, and one that lacks room for both is left out
        // whole.
        std::size_t need = cp >= 0x10000 ? 2 : 1;
        if (n + need > capacity - 1) {
            p = at;
            break;
        }
        if (need == 2) {
            // For 0x1F600 the offset is 0xF600: its high part 0x3D gives 0xD83D and its low ten
            // bits 0x200 give 0xDE00.
            buffer[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            buffer[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            buffer[n++] = static_cast<char16_t>(cp);
        }
    }
    buffer[n] = 0;
    return n;
}

int GLIB_WideToAnsi(const wchar_t* source, char* buffer, int capacity) {
    if (!source || !buffer || capacity <= 0) return 0;
    std::size_t len = std::wcslen(source);
    // All or nothing: "abc" needs capacity 4 and returns 4, zero included; with capacity 3 the
    // buffer is emptied and 0 returned.
    if (len + 1 > static_cast<std::size_t>(capacity)) {
        buffer[0] = 0;
        return 0;
    }
    for (std::size_t i = 0; i < len; ++i) buffer[i] = GLIB_WideCharToAnsi(source[i]);
    buffer[len] = 0;
    return static_cast<int>(len + 1);
}

int GLIB_AnsiToWide(const char* source, wchar_t* buffer, int capacity) {
    if (!source || !buffer || capacity <= 0) return 0;
    std::size_t len = std::strlen(source);
    if (len + 1 > static_cast<std::size_t>(capacity)) {
        buffer[0] = 0;
        return 0;
    }
    for (std::size_t i = 0; i < len; ++i) buffer[i] = GLIB_AnsiCharToWide(static_cast<unsigned char>(source[i]));
    buffer[len] = 0;
    return static_cast<int>(len + 1);
}

// ------------------------------------------------------------- stream writers

std::ostream& GLIB_WriteString(std::ostream& os, const std::string& s) {
    // Unformatted output writes embedded zeros too and ignores the stream's width and fill.
    if (!s.empty()) os.write(s.data(), static_cast<std::streamsize>(s.size()));
    return os;
}
// The conversion stops at the first embedded zero, so the wide output can be shorter than the
// string.
std::wostream& operator<<(std::wostream& os, const std::string& s) {
    if (!s.empty()) os << GLIB_ToWide(s);
    return os;
}
std::ostream& operator<<(std::ostream& os, const wchar_t* s) {
    if (s) GLIB_WriteString(os, GLIB_ToNarrow(s));
    return os;
}
std::ostream& operator<<(std::ostream& os, const std::wstring& s) { return GLIB_WriteString(os, GLIB_ToNarrow(s)); }
// Bytes 0x80 to 0x9F come out by the Windows-1252 table and not by the stream's locale, as the
// standard operator would have it; null writes nothing.
std::wostream& operator<<(std::wostream& os, const char* s) {
    if (s) {
        std::wstring w = GLIB_ToWide(s);
        os.write(w.data(), static_cast<std::streamsize>(w.size()));
    }
    return os;
}

// ------------------------------------------------------------ bounded texts

int GLIB_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
    if (!buffer || size == 0) return -1;
    if (!format) {
        buffer[0] = 0;
        return 0;
    }
    int n = std::vsnprintf(buffer, size, format, args);
    buffer[size - 1] = 0;
    if (n < 0) {
        buffer[0] = 0;
        return -1;
    }
    // A cut text stays in the buffer but is reported as -1: "hello" with size 4 leaves "hel".
    return static_cast<std::size_t>(n) < size ? n : -1;
}

int GLIB_snprintf(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = GLIB_vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int GLIB_vsnwprintf(wchar_t* buffer, std::size_t size, const wchar_t* format, va_list args) {
    if (!buffer || size == 0) return -1;
    buffer[0] = 0;
    if (!format) return 0;
    // The runtime's wide formatter reports a too-small buffer without saying
    // how much it wrote, so format into a scratch buffer that grows until the
    // whole text fits, then copy what fits into the caller's buffer.
    const std::size_t kLimit = std::size_t(1) << 22;
    // From 256 the capacity grows fourfold up to 4194304, eight attempts in all, before the
    // function gives up; a larger caller's size starts higher.
    std::size_t cap = std::max<std::size_t>(size, 256);
    for (;;) {
        std::vector<wchar_t> tmp(cap);
        va_list copy;
        // Each attempt needs its own copy, as formatting consumes the argument list.
        va_copy(copy, args);
        int n = std::vswprintf(tmp.data(), cap, format, copy);
        va_end(copy);
        if (n >= 0) {
            std::size_t len = static_cast<std::size_t>(n);
            std::size_t take = std::min(len, size - 1);
            std::wmemcpy(buffer, tmp.data(), take);
            buffer[take] = 0;
            return len < size ? n : -1;
        }
        // The buffer still holds the empty text set at the start, unlike after a cut, which also
        // returns -1 but keeps the beginning of the text.
        if (cap >= kLimit) return -1;  // an encoding error or a huge text
        cap *= 4;
    }
}

int GLIB_snwprintf(wchar_t* buffer, std::size_t size, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = GLIB_vsnwprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

const char* GLIB_strncpy(char* buffer, const char* text, std::size_t size) {
    if (!buffer || size == 0) return kEmpty;
    // Reads at most size - 1 characters, so a source at least that long needs no terminating zero.
    // The move permits overlap, and the rest of the buffer is not zero-filled.
    std::size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) std::memmove(buffer, text, n);
    buffer[n] = 0;
    return buffer;
}

const wchar_t* GLIB_wcsncpy(wchar_t* buffer, const wchar_t* text, std::size_t size) {
    if (!buffer || size == 0) return kEmptyW;
    std::size_t n = text ? wcsnlen(text, size - 1) : 0;
    if (n) std::wmemmove(buffer, text, n);
    buffer[n] = 0;
    // The result is the address of the terminating zero, where further text can be appended, and
    // not the buffer's start as in GLIB_strncpy.
    return buffer + n;
}

char* GLIB_strncat(char* buffer, const char* text, std::size_t size) { return CatImpl(buffer, text, size); }

char* GLIB_strncatW(char* buffer, const wchar_t* text, std::size_t size) {
    // Null text appends nothing, yet the call still terminates a buffer that has no zero within
    // its size.
    if (!text) return GLIB_strncat(buffer, nullptr, size);
    return GLIB_strncat(buffer, GLIB_ToNarrow(text).c_str(), size);
}

wchar_t* GLIB_wcsncat(wchar_t* buffer, const wchar_t* text, std::size_t size) { return CatImpl(buffer, text, size); }

wchar_t* GLIB_wcsncatA(wchar_t* buffer, const char* text, std::size_t size) {
    if (!text) return GLIB_wcsncat(buffer, nullptr, size);
    return GLIB_wcsncat(buffer, GLIB_ToWide(text).c_str(), size);
}

char* GLIB_strdup(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text) + 1;
    // The copy comes from malloc, so the caller releases it with free. Running out of memory
    // throws; null comes back only for null text.
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy) throw GLIB_BadAllocException(static_cast<unsigned>(n), __FILE__, __LINE__);
    std::memcpy(copy, text, n);
    return copy;
}

char* GLIB_strupr(char* text) {
    if (!text) return text;
    for (char* p = text; *p; ++p) {
        // The character functions accept unsigned char values, so a negative char has to be
        // converted first. They follow the C locale, whereas GLIB_ToUpper uses the global C++
        // locale.
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::islower(c)) *p = static_cast<char>(std::toupper(c));
    }
    return text;
}

char* GLIB_strlwr(char* text) {
    if (!text) return text;
    for (char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isupper(c)) *p = static_cast<char>(std::tolower(c));
    }
    return text;
}

wchar_t* GLIB_wcsupr(wchar_t* text) {
    if (!text) return text;
    for (wchar_t* p = text; *p; ++p)
        if (std::iswlower(static_cast<wint_t>(*p))) *p = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*p)));
    return text;
}

wchar_t* GLIB_wcslwr(wchar_t* text) {
    if (!text) return text;
    for (wchar_t* p = text; *p; ++p)
        if (std::iswupper(static_cast<wint_t>(*p))) *p = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*p)));
    return text;
}

char* GLIB_strrev(char* text) {
    // The units are single bytes, so this suits text with one byte per character.
    if (text) std::reverse(text, text + std::strlen(text));
    return text;
}

bool GLIB_IsEmpty(const char* text) { return !text || !*text; }
bool GLIB_IsEmpty(const wchar_t* text) { return !text || !*text; }

std::size_t GLIB_CopyWide(wchar_t* destination, const wchar_t* source, std::size_t n) {
    // Overlapping ranges are permitted, and no terminating zero is added.
    if (n) std::wmemmove(destination, source, n);
    return n;
}

// ------------------------------------------------------------ string objects

std::string GLIB_ToUpper(const std::string& s) { return CaseImpl(s, true); }
std::string GLIB_ToLower(const std::string& s) { return CaseImpl(s, false); }
std::wstring GLIB_ToUpper(const std::wstring& s) { return CaseImpl(s, true); }
std::wstring GLIB_ToLower(const std::wstring& s) { return CaseImpl(s, false); }

std::string GLIB_Trim(const std::string& s) {
    return TrimImpl(s, [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        // Control characters count as blank along with white space, but only at the two ends.
        return std::isspace(u) || std::iscntrl(u);
    });
}
std::wstring GLIB_Trim(const std::wstring& s) {
    return TrimImpl(s, [](wchar_t c) {
        wint_t u = static_cast<wint_t>(c);
        return std::iswspace(u) || std::iswcntrl(u);
    });
}

std::vector<std::string> GLIB_Split(const std::string& s, char separator) { return SplitImpl(s, separator); }
std::vector<std::wstring> GLIB_Split(const std::wstring& s, wchar_t separator) { return SplitImpl(s, separator); }

bool GLIB_HasNonAscii(const std::wstring& s) {
    return std::any_of(s.begin(), s.end(), [](wchar_t c) { return c < 0 || c > 127; });
}

std::string GLIB_BytesToHex(const unsigned char* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    if (!bytes) return out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // The high half comes first: 0x3A gives "3A".
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

std::size_t GLIB_HexToBytes(const std::string& hex, unsigned char* buffer, std::size_t capacity) {
    // An odd count rounds up, and the last digit fills the high half of the last byte: "ABC" gives
    // 0xAB and 0xC0.
    std::size_t need = (hex.size() + 1) / 2;
    if (capacity < need || (need && !buffer)) return 0;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        int v = HexValue(hex[i]);
        // Bytes written before the bad digit remain in the buffer, so only the result tells of the
        // failure; empty input returns 0 as well.
        if (v < 0) return 0;
        // The even digit assigns the whole byte, which clears old contents before the odd digit is
        // merged in.
        if (i % 2 == 0)
            buffer[i / 2] = static_cast<unsigned char>(v << 4);
        else
            buffer[i / 2] = static_cast<unsigned char>(buffer[i / 2] | v);
    }
    return need;
}

int GLIB_stricmp(const char* a, const char* b) {
    if (!a) a = kEmpty;
    if (!b) b = kEmpty;
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        // Only A to Z are folded, whatever the locale, and unsigned bytes place 0x80 and above
        // after ASCII. "A" against "b" gives 97 - 98 = -1.
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb || ca == 0) return ca - cb;
    }
}

int GLIB_CompareNoCaseAscii(const std::string& a, const std::string& b) { return GLIB_stricmp(a.c_str(), b.c_str()); }

std::wstring GLIB_CaseFold(const std::wstring& s) {
    std::wstring out;
    iGLIB_CaseFolder::Fold(s.data(), s.size(), out);
    return out;
}

int GLIB_CompareNoCase(const wchar_t* a, const wchar_t* b) {
    std::wstring fa, fb;
    if (a) iGLIB_CaseFolder::Fold(a, std::wcslen(a), fa);
    if (b) iGLIB_CaseFolder::Fold(b, std::wcslen(b), fb);
    // After folding, the first differing unit decides, and otherwise the shorter text comes first;
    // null counts as empty.
    std::size_t n = std::min(fa.size(), fb.size());
    for (std::size_t i = 0; i < n; ++i)
        if (fa[i] != fb[i]) return fa[i] < fb[i] ? -1 : 1;
    if (fa.size() == fb.size()) return 0;
    return fa.size() < fb.size() ? -1 : 1;
}

// Both strings are compared only up to their first zero character.
int GLIB_CompareNoCase(const std::wstring& a, const std::wstring& b) { return GLIB_CompareNoCase(a.c_str(), b.c_str()); }

// ------------------------------------------------------------ number formats

char* GLIB_FormatFixed(double value, int decimals, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return buffer;
    std::string text;
    if (std::isnan(value)) {
        text = "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else {
        // The largest double has 309 whole digits, so with sign, point and 340 decimals the text
        // takes at most 651 characters and fits the array below.
        int d = std::clamp(decimals, 0, 340);
        // Locale-independent fixed-point digits, correctly rounded.
        char digits[1100];
        std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, d);
        std::string s(digits, r.ec == std::errc() ? r.ptr : digits);
        // With two decimals, -0.5 arrives as "-0.50", splits into "0" and "50" and ends as "-.5";
        // -0.001 arrives as "-0.00", loses all its digits and becomes "0".
        bool negative = !s.empty() && s[0] == '-';
        if (negative) s.erase(0, 1);
        std::size_t point = s.find('.');
        std::string whole = s.substr(0, point);
        std::string frac = point == std::string::npos ? std::string() : s.substr(point + 1);
        // No digit before the point when the whole part is zero.
        if (whole == "0") whole.clear();
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        text = whole;
        if (!frac.empty()) text += "." + frac;
        // A value that rounds to zero is "0", without a sign.
        if (text.empty())
            text = "0";
        else if (negative)
            text.insert(0, "-");
    }
    // A buffer that is too small receives the leading characters, and the result gives no sign of
    // the cut.
    GLIB_strncpy(buffer, text.c_str(), size);
    return buffer;
}

char* GLIB_FormatRoman(unsigned n, char* buffer, std::size_t size) {
    struct Numeral {
        const char* letter;
        unsigned value;
        const char* sub;
        unsigned subValue;
    };
    static const Numeral kTable[] = {{"M", 1000, "C", 100}, {"D", 500, "C", 100}, {"C", 100, "X", 10},
                                     {"L", 50, "X", 10},    {"X", 10, "I", 1},    {"V", 5, "I", 1},
                                     {"I", 1, nullptr, 0}};
    if (!buffer || size == 0) return buffer;
    buffer[0] = 0;
    char* pos = buffer;
    // Outside 1 to 4999 the buffer stays empty. For a usable buffer the result is the end of the
    // text, so a caller can append there.
    if (n < 1 || n > 4999) return pos;
    for (const Numeral& e : kTable) {
        for (unsigned i = n / e.value; i > 0; --i) pos = AppendBounded(pos, buffer, size, e.letter);
        n %= e.value;
        // Taken when the remainder is at most subValue short of the numeral. 1994 writes M and
        // leaves 994, which is 6 short of 1000, so CM follows and 94 remains; XC then leaves 4,
        // and IV leaves 0.
        if (e.sub && n > 0 && e.value - n <= e.subValue) {
            pos = AppendBounded(pos, buffer, size, e.sub);
            pos = AppendBounded(pos, buffer, size, e.letter);
            n = n + e.subValue - e.value;
        }
    }
    return pos;
}

char* GLIB_FormatLetters(unsigned n, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return buffer;
    buffer[0] = 0;
    if (n == 0) return buffer;
    // The letter is repeated once more for each full round of 26: 1 gives A, 26 gives Z, 27 gives
    // AA and 28 gives BB.
    char letter = static_cast<char>('A' + (n - 1) % 26);
    std::size_t count = std::min<std::size_t>((n - 1) / 26 + 1, size - 1);
    std::memset(buffer, letter, count);
    buffer[count] = 0;
    return buffer;
}

char* GLIB_FormatLettersBase26(unsigned n, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return buffer;
    buffer[0] = 0;
    char* pos = buffer;
    unsigned long long power[7];
    unsigned long long total[7];
    power[0] = 1;
    total[0] = 1;
    // total[k] is the smallest number written with k + 1 letters: 1, 27, 703 and so on. Seven
    // places cover every 32-bit value, as eight letters would begin at 8353082583.
    for (int k = 1; k < 7; ++k) {
        power[k] = power[k - 1] * 26;
        total[k] = total[k - 1] + power[k];
    }
    for (int k = 6; k >= 0; --k) {
        if (n >= total[k]) {
            // For 28 the second place gives (28 - 27) / 26 = 0, an A, and the last gives 27 % 26 =
            // 1, a B, so the text is AB.
            char letter[2] = {static_cast<char>('A' + ((n - total[k]) / power[k]) % 26), 0};
            pos = AppendBounded(pos, buffer, size, letter);
        }
    }
    // The end of the text is returned here, whereas GLIB_FormatLetters returns its start.
    return pos;
}

// --------------------------------------------------------- system error texts

std::wstring GLIB_GetSystemErrorTextW(int error) {
    std::wstring text;
    // The name lookup yields null for a number the C library does not know, which leads to the
    // fixed text below.
    if (strerrorname_np(error)) {
        char buf[512];
        // This form of strerror_r returns the text's address, which need not be buf, so only s is
        // read.
        const char* s = strerror_r(error, buf, sizeof buf);
        if (s) {
            // Texts from the operating system are UTF-8.
            std::vector<wchar_t> wide(std::strlen(s) + 1);
            // Zero from the conversion means malformed or empty text, and the test of *s tells
            // them apart; malformed bytes are read as Windows-1252 instead.
            if (GLIB_Utf8ToWide(s, wide.data(), wide.size()) > 0 || !*s)
                text = wide.data();
            else
                text = GLIB_ToWide(s);
        }
    }
    if (text.empty()) text = L"The error string could not be translated";
    GLIB_WOStringStream os;
    os << text << L" (code: " << error << L")";
    return os.str();
}

// Characters outside Windows-1252 come out as question marks.
std::string GLIB_GetSystemErrorText(int error) { return GLIB_ToNarrow(GLIB_GetSystemErrorTextW(error)); }
