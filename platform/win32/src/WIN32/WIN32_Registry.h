#pragma once
// The registry, read from the host's configuration file: the keys and their
// string values that the file lists. The file is named by the environment
// variable VORN_HOST_CONFIG; without it the default configuration kept with
// the sources is read. No file means an empty registry.
//
// File format (one entry per line, ";" starts a comment line):
//   [HKEY_LOCAL_MACHINE\Software\Maker\Product\7.0\InstallPath]
//   @="the default value"
//   "Name"="a named value"
// A section names a key (its parent keys exist with it). In values, \\ and
// \" stand for a backslash and a quote, and ${ConfigDir} for the folder that
// holds the file. Key names compare without regard to case.
#include <string>

#include "WIN32/WIN32_Types.h"

using HKEY = std::uint32_t;
using REGSAM = DWORD;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;

constexpr DWORD REG_SZ = 1;

// Results: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE (WIN32_Types.h) and these.
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// The name of subkey `index` (in the order of the file) into name; on entry
// *nameLength is the buffer's size in characters, on return the name's length
// without its terminator.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved, char* className,
                   DWORD* classLength, void* lastWriteTime);
// A value (null or "" for the default one); *dataLength: the buffer's size
// on entry, the value's size with its terminator on return.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataLength);
LONG RegCloseKey(HKEY key);

// The configuration file the registry reads (an empty path: the environment
// variable, else the default configuration). Takes effect at the next open.
void WIN32_SetRegistryFile(const std::string& path);
// The file the next open reads.
std::string WIN32_GetRegistryFile();
