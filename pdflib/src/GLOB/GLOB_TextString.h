#pragma once
// A PDF text string: raw bytes in single-byte form (the ANSI code page) or in
// UTF-16 big-endian form introduced by the bytes FE FF.
#include <ostream>
#include <string>

class GLOB_TextString : public std::string {
public:
    GLOB_TextString() = default;
    GLOB_TextString(const std::string& bytes) : std::string(bytes) {}
    // The UTF-16 form of a wide text; a null pointer gives the empty string.
    explicit GLOB_TextString(const wchar_t* text);
    explicit GLOB_TextString(const std::wstring& text);

    bool IsUnicode() const;
    std::wstring ToWide() const;
    std::string ToNarrow() const;
    // Negative, 0 or positive; compares across the two forms.
    int Compare(const GLOB_TextString& other) const;
};

// The UTF-16 form: FE FF, then each UTF-16 code unit high byte first; the
// empty text gives the empty string.
std::string GLOB_EncodeTextString(const std::wstring& text);
std::ostream& GLOB_WriteTextString(std::ostream& os, const GLOB_TextString& text);
std::wostream& GLOB_WriteTextStringW(std::wostream& os, const GLOB_TextString& text);
// 0 when the two text strings hold the same text, in either form.
int GLOB_TextStringsEqual(const GLOB_TextString& a, const GLOB_TextString& b);
