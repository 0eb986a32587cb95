/*
 * Reads product versions from the version resource of a file and tests the host's major version.
 * The plug-in's own text comes from the ".api" file in its module folder, and any failure there
 * ends as "(unknown)". The host is asked anew at each test.
 */
#include "XCHG/XCHG_Version.h"

#include <cstdio>
#include <vector>

#include "WIN32/WIN32_System.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_Paths.h"
#include "XCHG/XCHG_Plugin.h"

bool XCHG_GetFileProductVersion(const std::string& path, std::string& result) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return false;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), handle, size, data.data())) return false;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value, &length) || !value || length < 4)
        return false;
    // The length check above makes these four bytes readable. The low word is the language and the
    // high word the code page: 0x04E40409 gives the block "040904e4".
    DWORD translation = *static_cast<const DWORD*>(value);
    char block[64];
    std::snprintf(block, sizeof block, "\\StringFileInfo\\%04x%04x\\%s", static_cast<unsigned>(translation & 0xFFFF),
                  static_cast<unsigned>(translation >> 16), "ProductVersion");
    if (!VerQueryValueA(data.data(), block, &value, &length) || !value || length == 0) return false;
    // The value points into data, which goes at the return, so the text is copied.
    result = static_cast<const char*>(value);
    return !result.empty();
}

std::string XCHG_GetPluginVersionText() {
    std::string path =
        XCHG_DIPathToPlatformPath(XCHG_Plugin::GetModuleFolder() + XCHG_Plugin::GetModuleName() + ".api");
    std::string version;
    if (!XCHG_GetFileProductVersion(path, version) || version.empty()) return "(unknown)";
    return version;
}

namespace {
AVTVersionNumPart HostMajor() {
    AVTVersionNumPart major = 0, minor = 0;
    XCHG_AVAppGetVersion(&major, &minor);
    return major;
}
}  // namespace

bool XCHG_IsAcrobat7OrLater() { return HostMajor() > 6; }
bool XCHG_IsAcrobat6OrLater() { return HostMajor() > 5; }
