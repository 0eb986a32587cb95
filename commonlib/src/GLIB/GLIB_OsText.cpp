#include "GLIB/GLIB_OsText.h"

#include <cstring>

#include "GLIB/GLIB_OStringStream.h"

namespace {
bool IsByteEscape(unsigned long c) { return c >= 0xDC80 && c <= 0xDCFF; }
}  // namespace

bool GLIB_HasOsForm(wchar_t unit) {
    unsigned long c = static_cast<unsigned long>(static_cast<unsigned int>(unit));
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
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

std::wstring GLIB_OsTextToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        int extra = 0;
        unsigned long c = 0, min = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, c = b & 0x07, min = 0x10000;
        }
        bool ok = extra > 0;
        if (ok) {
            for (int k = 1; k <= extra; ++k) {
                if (i + static_cast<std::size_t>(k) >= n || (s[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                c = (c << 6) | (s[i + k] & 0x3F);
            }
        }
        if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (ok) {
            out.push_back(static_cast<wchar_t>(c));
            i += static_cast<std::size_t>(extra) + 1;
        } else {
            out.push_back(static_cast<wchar_t>(0xDC00 + b));
            ++i;
        }
    }
    return out;
}

std::wstring GLIB_ErrnoTextW(int error) {
    char buf[256];
    buf[0] = 0;
    // GNU strerror_r returns the text (possibly not in buf).
    const char* text = strerror_r(error, buf, sizeof buf);
    std::wstring w = (text && *text) ? GLIB_OsTextToWide(text) : std::wstring(L"The error string could not be translated");
    GLIB_WOStringStream os;
    os << w << L" (code: " << error << L")";
    return os.str();
}
