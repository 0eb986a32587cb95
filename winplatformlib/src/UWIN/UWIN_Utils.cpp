/*
 * Replaces one colour in a copy of a bitmap, finds or makes a folder, reads a program's file
 * version and asks the shell for a file type name. The four functions share no state and can be
 * called in any order. Each reports failure its own way: the bitmap call hands back its input, the
 * folder call throws, and the last two give an empty string or false. The bitmap call relies on
 * ScopedDC to release its contexts on every return path.
 */
#include "UWIN/UWIN_Utils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OsText.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_System.h"

namespace {

// A memory device context with one object selected; restores the previous
// selection and deletes the context when it goes.
class ScopedDC {
public:
    ScopedDC() : m_dc(CreateCompatibleDC(0)) {}
    ~ScopedDC() {
        if (m_dc) {
            // A bitmap cannot be deleted while a context holds it, so the old selection goes back
            // first.
            if (m_old) SelectObject(m_dc, m_old);
            DeleteDC(m_dc);
        }
    }
    ScopedDC(const ScopedDC&) = delete;
    ScopedDC& operator=(const ScopedDC&) = delete;
    bool Select(HGDIOBJ object) {
        HGDIOBJ old = SelectObject(m_dc, object);
        if (!old) return false;
        // Only the first selection is remembered, since that is the object the context was created
        // with.
        if (!m_old) m_old = old;
        return true;
    }
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old = 0;
};

// COLORREF keeps red in the low byte, while a 32-bit section pixel keeps blue there. RGB(0, 128,
// 255) is 0x00FF8000 and becomes 0x000080FF; the top byte is dropped.
constexpr std::uint32_t SwapRedBlue(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace

HBITMAP UWIN_ReplaceColor(HBITMAP bitmap, COLORREF from, COLORREF to) {
    if (!bitmap) return 0;
    HBITMAP section = 0;
    {
        ScopedDC source;
        if (!source.Get() || !source.Select(bitmap)) return bitmap;
        ScopedDC dest;
        if (!dest.Get()) return bitmap;
        BITMAP desc{};
        if (GetObjectA(bitmap, sizeof desc, &desc) == 0) return bitmap;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = desc.bmWidth;
        info.bmiHeader.biHeight = desc.bmHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // The section owns the memory that bits points to, so deleting the section frees the
        // pixels too.
        section = CreateDIBSection(dest.Get(), &info, DIB_RGB_COLORS, &bits, 0, 0);
        if (!section) return bitmap;
        if (!bits || !dest.Select(section) ||
            !BitBlt(dest.Get(), 0, 0, desc.bmWidth, desc.bmHeight, source.Get(), 0, 0, SRCCOPY)) {
            // The copy failed: keep nothing of it (the contexts restore their
            // selections first, so the section can be deleted after them).
            bits = nullptr;
        }
        // A null bits here also marks a failed selection or copy, and control then falls through
        // to the DeleteObject below.
        if (bits) {
            const std::uint32_t f = SwapRedBlue(from), t = SwapRedBlue(to);
            std::uint32_t* p = static_cast<std::uint32_t*>(bits);
            // Rows of 32-bit pixels need no padding, so width times height covers the section as
            // one flat array, whatever the row order.
            const std::size_t n = static_cast<std::size_t>(desc.bmWidth) * static_cast<std::size_t>(desc.bmHeight);
            for (std::size_t i = 0; i < n; ++i)
                if (p[i] == f) p[i] = t;
            return section;  // the contexts let go of both bitmaps as they close
        }
    }
    // Reached only when a section was made but not filled. It stands outside the block because
    // dest must have released the section by now.
    DeleteObject(section);
    return bitmap;
}

std::wstring UWIN_FindOrCreateFolder(const std::wstring& parent, const std::wstring& name) {
    std::string osParent;
    // An empty parent is read as the current directory, and the paths built below are then
    // relative to it.
    DIR* dir = GLIB_WideToOsText(parent, osParent) ? opendir(osParent.empty() ? "." : osParent.c_str()) : nullptr;
    if (!dir) GLIB_THROW(UWIN_Exception, 1437004, "Could not iterate directory");
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        std::wstring entryName = GLIB_OsTextToWide(entry->d_name);
        if (entryName != name) continue;
        struct stat st;
        std::string full = osParent + entry->d_name;
        // stat follows links, so a link to a directory counts as found. A plain file of this name
        // does not; the scan runs on and mkdir then fails on the taken name.
        if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    std::wstring path = parent + name + L"/";
    if (found) return path;
    std::string osPath;
    // An empty name matches no entry and is refused here. The conversion must come before mkdir
    // because it fills osPath, and mkdir makes one level only.
    if (name.empty() || !GLIB_WideToOsText(parent + name, osPath) || mkdir(osPath.c_str(), 0777) != 0)
        GLIB_THROW(UWIN_Exception, 1437004, "Could not create directory");
    return path;
}

std::string UWIN_GetHostVersion() {
    std::vector<std::wstring> args = CommandLineToArgvW(L"");
    if (args.empty()) return std::string();
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(args[0].c_str(), &handle);
    if (size == 0) return std::string();
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(args[0].c_str(), handle, size, data.data())) return std::string();
    void* value = nullptr;
    UINT length = 0;
    // The root block holds the fixed version data. value points into data, so data must live until
    // the numbers are formatted.
    if (!VerQueryValueW(data.data(), L"\\", &value, &length) || !value || length < sizeof(VS_FIXEDFILEINFO))
        return std::string();
    const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    char buffer[32];
    // Each 32-bit half packs two 16-bit parts, high part first: 0x00060000 and 0x0001FFFF give
    // "6.0.1.65535". The longest result is 23 characters, which fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%d.%d.%d.%d", static_cast<int>(info->dwFileVersionMS >> 16),
                  static_cast<int>(info->dwFileVersionMS & 0xFFFF), static_cast<int>(info->dwFileVersionLS >> 16),
                  static_cast<int>(info->dwFileVersionLS & 0xFFFF));
    return buffer;
}

bool UWIN_HasFileTypeName(const std::wstring& path) {
    SHFILEINFOW info{};
    // With SHGFI_USEFILEATTRIBUTES the shell goes by the name and the given attributes and does
    // not open the file.
    if (!SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                        SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES))
        return false;
    return info.szTypeName[0] != 0;
}
