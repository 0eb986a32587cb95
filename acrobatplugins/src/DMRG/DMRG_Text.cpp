#include "DMRG/DMRG_Text.h"

#include <vector>

#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_TextString.h"

std::wstring DMRG_Widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    std::vector<wchar_t> buffer(text.size() + 1);
    std::size_t n = GLIB_Utf8ToWide(text.c_str(), buffer.data(), buffer.size());
    if (n == 0) return GLIB_ToWide(text);
    return std::wstring(buffer.data(), n);
}

std::string DMRG_Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    std::vector<char> buffer(text.size() * 4 + 1);
    std::size_t n = GLIB_WideToUtf8(text.c_str(), buffer.data(), buffer.size());
    return std::string(buffer.data(), n);
}

std::string DMRG_PDFText(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return GLOB_EncodeTextString(DMRG_Widen(text));
    return text;
}
