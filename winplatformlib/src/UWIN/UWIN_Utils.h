#pragma once
// Small helpers over the Windows calls used by the user interface and the
// installation code. Failures are UWIN_Exception (module 1437).
#include <string>

#include "WIN32/WIN32_Types.h"

// A copy of bitmap as a 32-bit section in which every pixel of colour from
// has become colour to. The caller owns both bitmaps. A null bitmap gives
// null; when the copy cannot be made the bitmap itself is returned.
HBITMAP UWIN_ReplaceColor(HBITMAP bitmap, COLORREF from, COLORREF to);

// The path of the folder name inside parent, ending in a separator, created
// when it does not exist. parent must end with a separator ("/").
// Throws 1437004 "Could not iterate directory" or "Could not create directory".
std::wstring UWIN_FindOrCreateFolder(const std::wstring& parent, const std::wstring& name);

// The file version of the running program as "a.b.c.d", or "" when it has none.
std::string UWIN_GetHostVersion();

// True when the shell knows a type name for a file of this name (the file
// need not exist).
bool UWIN_HasFileTypeName(const std::wstring& path);
