#pragma once
// Text of the compare plug-in at the operating-system boundary: file names
// and paths are UTF-8.
#include <string>

// Wide text as UTF-8; text without a UTF-8 form goes through the ANSI code page.
std::string DCMP_OsText(const std::wstring& text);
