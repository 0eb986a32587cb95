#pragma once
// Text conversions between wide text (one Unicode code point per wchar_t)
// and narrow text in the ANSI code page (Windows-1252), string-stream writers,
// bounded C-string helpers, case folding and number formats.
#include <cstdarg>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

std::wstring GLIB_ToWide(const std::string& s);
std::wstring GLIB_ToWide(const char* s);
std::string GLIB_ToNarrow(const std::wstring& s);
std::string GLIB_ToNarrow(const wchar_t* s);
std::wstring& GLIB_ToWideInto(const std::string& s, std::wstring& target);

// Windows-1252 single character mappings; '?' (narrow) for no narrow form.
wchar_t GLIB_AnsiCharToWide(unsigned char c);
char GLIB_WideCharToAnsi(wchar_t c);

// Stream writers.
std::ostream& GLIB_WriteString(std::ostream& os, const std::string& s);
std::wostream& operator<<(std::wostream& os, const std::string& s);
std::ostream& operator<<(std::ostream& os, const wchar_t* s);
std::ostream& operator<<(std::ostream& os, const std::wstring& s);
std::wostream& operator<<(std::wostream& os, const char* s);
