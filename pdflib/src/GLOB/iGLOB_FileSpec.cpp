#include "GLOB/iGLOB_FileSpec.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <sys/stat.h>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_String.h"

#ifndef GLOB_HAVE_GFIL_FILESPEC
namespace {
std::string ToUtf8(const std::wstring& w) {
    std::string out;
    for (wchar_t wc : w) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
}  // namespace

bool iGLOB_SpecHasPath(const GLOB_FileSpec& spec) { return spec.HasPath(); }
std::wstring iGLOB_SpecPath(const GLOB_FileSpec& spec) { return spec.GetPath(); }
GLOB_FileSpec iGLOB_SpecFromPath(const std::wstring& path) { return GLOB_FileSpec(path); }

bool iGLOB_SpecExists(const GLOB_FileSpec& spec) {
    if (!spec.HasPath()) return false;
    struct stat st;
    return ::stat(ToUtf8(spec.GetPath()).c_str(), &st) == 0;
}

void iGLOB_DeleteFile(const GLOB_FileSpec& spec) {
    std::string p = ToUtf8(spec.GetPath());
    if (::unlink(p.c_str()) != 0) {
        int e = errno;
        GLIB_THROW(GLIB_Exception, 1158005, "Unable to delete file \"" << p << "\"; " << std::strerror(e));
    }
}

GLOB_FileSpec iGLOB_CreateTempFileSpec() {
    const char* dir = std::getenv("TMPDIR");
    std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/GFIXXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        int e = errno;
        GLIB_THROW(GLIB_Exception, 1158001, "Failed to create a temporary file; " << std::strerror(e));
    }
    ::close(fd);
    return GLOB_FileSpec(GLIB_ToWide(tmpl));
}
#endif
