#pragma once
// Modules and their resources in the in-memory model.
//
// A module is a file with resources: strings, bitmaps, icons, cursors, raw
// data of a named type, version texts and dialog templates. A plug-in module
// carries its resources as text in the resource format below; the host
// registers them when it loads the module's code (WIN32_RegisterModule).
// LoadLibraryW loads a resource-only module (a localisation module): the file
// is read as resource text, never run as code.
//
// Resource text, one resource per line ('#' begins a comment line; texts are
// UTF-8 in double quotes with the escapes \n \r \t \" \\ and \xHH):
//   STRING <id> "<text>"
//   BITMAP <id> <width> <height> [<rrggbb>]
//   ICON <id> <width> <height>
//   CURSOR <id>
//   DATA <type> <id> <byte in hex>...
//   VERSION <key> "<value>"              (string file information 040904e4)
//   DIALOG <id> <x> <y> <width> <height> [<style word>...]
//     TITLE "<text>"
//     FONT "<face>" <points>
//     ITEM <id> <kind> <x> <y> <width> <height> ["<text>"] [<style word>...]
//   END
// Ids are decimal numbers from 0 to 65535; dialog bounds are dialog units.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "WIN32/WIN32_Types.h"

struct WIN32_DialogItemTemplate {
    int id = 0;
    std::string kind;   // "button", "edit", "static", "picture", ... or an ADM item type
    RECT bounds{};      // left, top, right, bottom
    std::wstring text;
    std::vector<std::string> styles;

    bool HasStyle(const std::string& style) const;
};

struct WIN32_DialogTemplate {
    int id = 0;
    RECT bounds{};
    std::wstring title;
    std::wstring fontFace;
    int fontSize = 0;
    std::vector<std::string> styles;
    std::vector<WIN32_DialogItemTemplate> items;

    bool HasStyle(const std::string& style) const;
};

// The resources of one module.
struct WIN32_ResourceSet {
    struct Image {
        int width = 0;
        int height = 0;
        COLORREF color = RGB(192, 192, 192);
    };
    std::map<int, std::wstring> strings;
    std::map<int, Image> bitmaps;
    std::map<int, Image> icons;
    std::set<int> cursors;
    std::map<std::pair<std::string, int>, std::vector<BYTE>> data;  // by (type, id)
    std::map<std::string, std::wstring> version;                  // string file information
    std::map<int, WIN32_DialogTemplate> dialogs;
};

// Parses resource text into out (adding to what it holds). False with a
// message naming the line on an error.
bool WIN32_ParseResources(const std::string& text, WIN32_ResourceSet& out, std::string& error);

// Registers a loaded code module by its full path with its resource text.
// Returns 0 (the last error ERROR_BAD_EXE_FORMAT) when the text does not
// parse; error then holds the reason.
HMODULE WIN32_RegisterModule(const std::wstring& path, const std::string& resources, std::string* error = nullptr);
void WIN32_UnregisterModule(HMODULE module);
// The dialog template of a module, or null.
const WIN32_DialogTemplate* WIN32_FindDialogTemplate(HMODULE module, int id);
std::size_t WIN32_GetModuleCount();

HMODULE GetModuleHandleA(const char* name);
HMODULE GetModuleHandleW(const wchar_t* name);
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size);
// Loads the file as a resource-only module (nothing of it is run).
HMODULE LoadLibraryW(const wchar_t* path);
BOOL FreeLibrary(HMODULE module);

// Copies at most size - 1 characters and terminates; returns the number
// copied, 0 when the module has no such string.
int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size);
int LoadStringW(HINSTANCE module, UINT id, wchar_t* buffer, int size);
// A new bitmap made from the bitmap resource; the caller deletes it.
HBITMAP LoadBitmapA(HINSTANCE module, const char* name);
HICON LoadIconA(HINSTANCE module, const char* name);
BOOL DestroyIcon(HICON icon);
HCURSOR LoadCursorA(HINSTANCE module, const char* name);
// The width and height of an icon; false for an unknown handle.
bool WIN32_GetIconSize(HICON icon, int& width, int& height);
std::size_t WIN32_GetLiveIconCount();

HRSRC FindResourceA(HMODULE module, const char* name, const char* type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
