#pragma once
// Writing wide texts and lists of them to narrow and wide streams, as the
// file-system messages do: narrow streams get the ANSI code page form.
#include <ostream>
#include <string>
#include <vector>

// Converts to the ANSI code page into out and returns out.
std::string& GLIB_ToNarrowInto(const std::wstring& text, std::string& out);

// The elements in order, separated by ", "; each element as a single text
// (ANSI form on a narrow stream, unchanged on a wide one).
std::ostream& operator<<(std::ostream& os, const std::vector<std::wstring>& texts);
std::wostream& operator<<(std::wostream& os, const std::vector<std::wstring>& texts);
