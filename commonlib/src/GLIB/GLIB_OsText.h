#pragma once
// Text at the operating-system boundary. File names, environment values and
// the C library's messages are UTF-8 bytes; inside the system they are wide
// texts of one code point per unit. A byte that is not part of valid UTF-8
// (a file name written by some other program) travels as the escape unit
// U+DC80 + byte, so that every name read from the system maps back to the
// same bytes.
#include <string>

// Wide text to UTF-8. Returns false (and leaves out unspecified) when the text
// holds a unit with no UTF-8 form: a surrogate that is not an escape, or a
// value above U+10FFFF.
bool GLIB_WideToOsText(const std::wstring& text, std::string& out);

// Wide text to UTF-8 for showing or for the system: as GLIB_WideToOsText,
// with "?" for each unit that has no UTF-8 form.
std::string GLIB_OsText(const std::wstring& text);

// UTF-8 to wide text; never fails (invalid bytes become escape units).
std::wstring GLIB_OsTextToWide(const std::string& text);

// True when the unit has a UTF-8 form (or is a byte escape).
bool GLIB_HasOsForm(wchar_t unit);

// The C library's text for an errno value followed by " (code: n)".
std::wstring GLIB_ErrnoTextW(int error);
