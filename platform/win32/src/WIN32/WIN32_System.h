#pragma once
// System metrics, the thread's last error, system error texts, file version
// resources, the command line and shell file types of the in-memory model.
#include <string>
#include <vector>

#include "WIN32/WIN32_Types.h"

int GetSystemMetrics(int index);
// Milliseconds since the model started, or the virtual clock (WIN32_SetTickCount).
DWORD GetTickCount();
DWORD GetLastError();
void SetLastError(DWORD error);
// The calling thread's id (the system's thread id: the main thread's equals the process id).
DWORD GetCurrentThreadId();

// The system's text for an error code, with its line end, into buffer (at most
// size units including the terminating 0). Returns the units written without
// the terminator, 0 when the code has no text or the buffer is too small.
DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, wchar_t* buffer,
                     DWORD size, void* arguments);
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId, char* buffer,
                     DWORD size, void* arguments);

// The command line split into arguments; an empty text gives the running
// program's path alone.
std::vector<std::wstring> CommandLineToArgvW(const std::wstring& commandLine);

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// Version resources: a file has one when the model was given one for its
// path (WIN32_SetFileVersion, WIN32_SetFileVersionString, or the VERSION
// resources of a registered module); files on this system carry none of
// their own. One translation exists: language 0x0409, code page 0x04E4.
DWORD GetFileVersionInfoSizeW(const wchar_t* path, DWORD* handle);
BOOL GetFileVersionInfoW(const wchar_t* path, DWORD handle, DWORD size, void* data);
DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle);
BOOL GetFileVersionInfoA(const char* path, DWORD handle, DWORD size, void* data);
// Blocks: "\\" (the fixed file information, when the file has one),
// "\\VarFileInfo\\Translation" (the translation word) and
// "\\StringFileInfo\\040904e4\\<key>" (a text; its length counts the terminator).
BOOL VerQueryValueA(const void* block, const char* subBlock, void** value, UINT* length);
BOOL VerQueryValueW(const void* block, const wchar_t* subBlock, void** value, UINT* length);

struct SHFILEINFOW {
    wchar_t szTypeName[80];
};
constexpr UINT SHGFI_TYPENAME = 0x000000400;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
// The type name of a file by its extension, from the model's table of file
// types (WIN32_RegisterFileType). Returns nonzero on success; the name is
// empty for an unknown type.
std::uintptr_t SHGetFileInfoW(const wchar_t* path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
