#pragma once
// Special folders of the shell, the shell's task allocator and folder
// creation, over the POSIX file system.
//
// The application-data folder (CSIDL_APPDATA) is $XDG_CONFIG_HOME, else
// $HOME/.config; with neither set it cannot be found.
#include "WIN32/WIN32_Types.h"

constexpr int CSIDL_APPDATA = 0x001A;

// A shell item: here only a folder path. Allocated by the shell; freed with
// CoTaskMemFree.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;

HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* item);
// Copies the item's path into path (MAX_PATH bytes); FALSE when it does not fit.
BOOL SHGetPathFromIDListA(const ITEMIDLIST* item, char* path);
void CoTaskMemFree(void* block);
// Creates a folder whose parent exists. FALSE with ERROR_ALREADY_EXISTS,
// ERROR_PATH_NOT_FOUND or ERROR_ACCESS_DENIED as the last error.
BOOL CreateDirectoryA(const char* path, const void* security);
