/*
 * Converts between wide text and the system's UTF-8 bytes without losing bytes that are not valid
 * UTF-8. Such bytes travel as the units 0xDC80 to 0xDCFF, which the unit tests here recognise and
 * the encoder turns back into single bytes.
 */
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"

#include <cstring>

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/iGLIB_Utf8.h"

namespace {
bool IsByteEscape(unsigned long c) { return c >= 0xDC80 && c <= 0xDCFF; }
}  // namespace

bool GLIB_HasOsForm(wchar_t unit) {
    unsigned long c = static_cast<unsigned long>(static_cast<unsigned int>(unit));
    // The escapes lie inside the surrogate range, so they must be accepted before that range is
    // refused.
    if (IsByteEscape(c)) return true;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c <= 0x10FFFF;
}

bool GLIB_WideToOsText(const std::wstring& text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (wchar_t w : text) {
        unsigned long c = static_cast<unsigned long>(static_cast<unsigned int>(w));
        if (IsByteEscape(c)) {
            out.push_back(static_cast<char>(c - 0xDC00));
        } else if (!GLIB_HasOsForm(w)) {
            return false;
        } else {
            char bytes[4];
            out.append(bytes, static_cast<std::size_t>(iGLIB_EncodeUtf8(static_cast<char32_t>(c), bytes)));
        }
    }
    return true;
}

std::string GLIB_OsText(const std::wstring& text) {
    std::wstring shown(text);
    for (wchar_t& w : shown)
        if (!GLIB_HasOsForm(w)) w = L'?';
    std::string out;
    // The result is not checked because the loop above left no unit that the conversion refuses.
    GLIB_WideToOsText(shown, out);
    return out;
}

std::wstring GLIB_OsTextToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    // The decoder stops at the zero that ends every std::string.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
    const unsigned char* const end = p + text.size();
    while (p < end) {
        char32_t c;
        if (iGLIB_DecodeUtf8(p, c)) {
            out.push_back(static_cast<wchar_t>(c));
        } else {
            // A failed decode consumes one byte: a stray 0xE9 becomes 0xDCE9, which
            // GLIB_WideToOsText maps back to 0xE9.
            out.push_back(static_cast<wchar_t>(0xDC00 + *p));
            ++p;
        }
    }
    return out;
}

std::wstring GLIB_ErrnoTextW(int error) { return GLIB_GetSystemErrorTextW(error); }
