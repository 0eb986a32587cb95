#pragma once
// Text conversions between wide text (one Unicode code point per wchar_t)
// and narrow text in the ANSI code page (Windows-1252), string-stream writers,
// bounded C-string helpers, case folding and number formats.
#include <cstdarg>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

// ---- Conversions (every conversion stops at the first zero character) ----
std::wstring GLIB_ToWide(const std::string& s);
std::wstring GLIB_ToWide(const char* s);
std::string GLIB_ToNarrow(const std::wstring& s);
std::string GLIB_ToNarrow(const wchar_t* s);
std::wstring& GLIB_ToWideInto(const std::string& s, std::wstring& target);
std::wstring& GLIB_ToWideInPlace(const std::string& s, std::wstring& target);  // same as GLIB_ToWideInto

// Windows-1252 single character mappings; '?' (narrow) for no narrow form.
wchar_t GLIB_AnsiCharToWide(unsigned char c);
char GLIB_WideCharToAnsi(wchar_t c);

// Conversions into caller buffers; capacity counts the terminating zero.
// Capacity 0 writes nothing and returns an empty constant text; a text that
// does not fit is cut and the last cell set to zero.
const wchar_t* GLIB_MultiByteToWide(wchar_t* buffer, const char* text, std::size_t capacity);
const char* GLIB_WideToMultiByte(char* buffer, const wchar_t* text, std::size_t capacity);

// Wide text (code points; a surrogate pair in the text is joined) to UTF-8.
// Returns the bytes written without the terminating zero. A null text or a
// capacity of at most 1 gives an empty output; an unpaired high surrogate or
// a value above U+10FFFF makes the whole output empty (result 0); conversion
// stops before a character that does not fit whole.
std::size_t GLIB_WideToUtf8(const wchar_t* text, char* buffer, std::size_t capacity);
// UTF-8 to wide text, one code point per unit. Returns the units written
// without the terminating zero. Malformed input (bad lead byte, missing or
// wrong continuation byte, overlong form, surrogate, value above U+10FFFF)
// makes the whole output empty (result 0); a full buffer cuts the text.
std::size_t GLIB_Utf8ToWide(const char* text, wchar_t* buffer, std::size_t capacity);
// The same two conversions over UTF-16 code units (surrogate pairs joined on
// the way in, split on the way out), for the records that are UTF-16.
std::size_t GLIB_Utf16ToUtf8(const char16_t* text, char* buffer, std::size_t capacity);
std::size_t GLIB_Utf8ToUtf16(const char* text, char16_t* buffer, std::size_t capacity);

// Plain conversions through the ANSI code page. Return the units written,
// the terminating zero included; 0 on failure (null text or buffer, or a
// buffer too small, in which case an empty text is left when capacity > 0).
int GLIB_WideToAnsi(const wchar_t* source, char* buffer, int capacity);
int GLIB_AnsiToWide(const char* source, wchar_t* buffer, int capacity);

// ---- Stream writers ----
std::ostream& GLIB_WriteString(std::ostream& os, const std::string& s);
std::wostream& operator<<(std::wostream& os, const std::string& s);
std::ostream& operator<<(std::ostream& os, const wchar_t* s);
std::ostream& operator<<(std::ostream& os, const std::wstring& s);
std::wostream& operator<<(std::wostream& os, const char* s);

// ---- Bounded functions on zero-terminated texts ----
// A size is the capacity of the destination, the terminating zero included.
int GLIB_snprintf(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int GLIB_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args);
int GLIB_snwprintf(wchar_t* buffer, std::size_t size, const wchar_t* format, ...);
int GLIB_vsnwprintf(wchar_t* buffer, std::size_t size, const wchar_t* format, va_list args);
const char* GLIB_strncpy(char* buffer, const char* text, std::size_t size);
// Returns a pointer to the terminating zero written.
const wchar_t* GLIB_wcsncpy(wchar_t* buffer, const wchar_t* text, std::size_t size);
char* GLIB_strncat(char* buffer, const char* text, std::size_t size);
char* GLIB_strncatW(char* buffer, const wchar_t* text, std::size_t size);
wchar_t* GLIB_wcsncatA(wchar_t* buffer, const char* text, std::size_t size);
wchar_t* GLIB_wcsncat(wchar_t* buffer, const wchar_t* text, std::size_t size);
// A copy from the runtime heap (release with free); null for a null text.
char* GLIB_strdup(const char* text);
char* GLIB_strupr(char* text);
char* GLIB_strlwr(char* text);
wchar_t* GLIB_wcsupr(wchar_t* text);
wchar_t* GLIB_wcslwr(wchar_t* text);
char* GLIB_strrev(char* text);
bool GLIB_IsEmpty(const char* text);
bool GLIB_IsEmpty(const wchar_t* text);
// Copies n wide characters; the ranges may overlap.
std::size_t GLIB_CopyWide(wchar_t* destination, const wchar_t* source, std::size_t n);

// ---- Functions on string objects ----
std::string GLIB_ToUpper(const std::string& s);
std::string GLIB_ToLower(const std::string& s);
std::wstring GLIB_ToUpper(const std::wstring& s);
std::wstring GLIB_ToLower(const std::wstring& s);
std::string GLIB_Trim(const std::string& s);
std::wstring GLIB_Trim(const std::wstring& s);
std::vector<std::string> GLIB_Split(const std::string& s, char separator);
std::vector<std::wstring> GLIB_Split(const std::wstring& s, wchar_t separator);
bool GLIB_HasNonAscii(const std::wstring& s);
std::string GLIB_BytesToHex(const unsigned char* bytes, std::size_t count);
std::size_t GLIB_HexToBytes(const std::string& hex, unsigned char* buffer, std::size_t capacity);
int GLIB_stricmp(const char* a, const char* b);
int GLIB_CompareNoCaseAscii(const std::string& a, const std::string& b);
std::wstring GLIB_CaseFold(const std::wstring& s);
int GLIB_CompareNoCase(const wchar_t* a, const wchar_t* b);
int GLIB_CompareNoCase(const std::wstring& a, const std::wstring& b);

// ---- Number formats ----
// Compact fixed-point text: no leading zero before the point, trailing zeros
// and a bare point removed, "0" for an empty result. Returns the buffer.
char* GLIB_FormatFixed(double value, int decimals, char* buffer, std::size_t size);
// Upper-case Roman numeral for 1 to 4999, else empty. Returns the end of the text.
char* GLIB_FormatRoman(unsigned n, char* buffer, std::size_t size);
// A, B, ..., Z, AA, BB, ...; 0 gives an empty text. Returns the buffer.
char* GLIB_FormatLetters(unsigned n, char* buffer, std::size_t size);
// Bijective base 26: A ... Z, AA, AB, ...; 0 gives an empty text. Returns the end.
char* GLIB_FormatLettersBase26(unsigned n, char* buffer, std::size_t size);

// ---- System error texts ----
// The system's text for an errno value, then " (code: N)".
std::wstring GLIB_GetSystemErrorTextW(int error);
std::string GLIB_GetSystemErrorText(int error);
