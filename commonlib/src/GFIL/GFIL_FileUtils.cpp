/*
 * Makes temporary files and folders through POSIX calls, builds file URLs and recognizes marked
 * folders by their name and one child. Both kinds of temporary file go through MakeTempFile, which
 * returns a specification and an open descriptor; one caller closes that descriptor, the other
 * hands it to the file object. Paths are wide text and pass through OsForm before a system call
 * sees them. When creating a file or directory fails, the errno text becomes part of the
 * GFIL_Exception message.
 */
#include "GFIL/GFIL_FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "GFIL/GFIL_FileSystemPosix.h"
#include "GFIL/iGFIL_Throw.h"
#include "GLIB/GLIB_String.h"

namespace {

std::string OsForm(const std::wstring& path) {
    std::string os;
    GLIB_WideToOsText(path, os);
    return os;
}

// An unset and an empty TMPDIR both fall back to /tmp. A conversion failure is raised again with
// GFIL_ErrBadPath, so the message says which folder was being looked up.
GFIL_FileSpec TempFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = (env && *env) ? env : "/tmp";
    try {
        return GFIL_CopyFileSpec(GLIB_OsTextToWide(folder));
    } catch (const GFIL_Exception& e) {
        iGFIL_THROW(GFIL_ErrBadPath, L"Failed to retrieve the path of the directory designated for temporary files; "
                                         << e.GetDeveloperMessageW());
    }
}

// Makes the unique file in folder; returns its spec and leaves its open
// descriptor in fd.
GFIL_FileSpec MakeTempFile(const GFIL_FileSpec& folder, int& fd) {
    fd = -1;
    // Only the last path component can be made here, since mkdir creates no missing parents. The
    // result is ignored because the IsDirectory test decides.
    if (!folder->Exists()) ::mkdir(OsForm(folder->GetPath()).c_str(), 0777);  // failure shows below
    if (!folder->IsDirectory()) {
        iGFIL_THROW(GFIL_ErrBadPath,
                    L"The specified temporary folder \"" << folder->GetPath() << L"\" is not really a folder.");
    }
    std::string dir = OsForm(folder->GetPath());
    // "/tmp" and "/tmp/" both lead to "/tmp/GFIXXXXXX.tmp".
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    std::string name = dir + "GFIXXXXXX.tmp";
    // mkostemps overwrites the six X characters in place, so it needs a writable, zero-terminated
    // buffer; afterwards buf holds the real path.
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    // The 4 is the length of ".tmp", which must stay behind the unique part. O_CLOEXEC keeps the
    // descriptor from leaking into programs started with exec.
    int made = ::mkostemps(buf.data(), 4, O_CLOEXEC);
    if (made < 0) {
        // errno is saved first, because building the message can change it.
        int error = errno;
        iGFIL_THROW(GFIL_ErrBadPath, L"Failed to create a temporary pathname in the directory \""
                                         << folder->GetPath() << L"\"; " << GLIB_ErrnoTextW(error));
    }
    // The file now exists and is open, so a failing conversion has to close and remove it. fd is
    // set only once the specification is there, so after a throw the caller still holds -1.
    try {
        GFIL_FileSpec spec = GFIL_CopyFileSpec(GLIB_OsTextToWide(buf.data()));
        fd = made;
        return spec;
    } catch (...) {
        ::close(made);
        ::unlink(buf.data());
        throw;
    }
}

// The percent sign is absent, so a literal one is escaped to "%25" and cannot be taken for the
// start of an escape.
const char kUrlSafe[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$-_.+!*'(),:";

std::string UrlComponent(const std::wstring& name, int mode) {
    std::string bytes = OsForm(name);
    if (mode == 1) return bytes;
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // strchr also matches the terminating zero, hence the separate test for c. A space (0x20)
        // takes the other branch and gives "%20".
        if (c != 0 && std::strchr(kUrlSafe, c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

GFIL_FileSpec GFIL_CreateTempFileSpec() { return GFIL_CreateTempFileSpec(TempFolder()); }

GFIL_FileSpec GFIL_GetTempDirectory() { return GFIL_CreateTempFileSpec(); }

GFIL_FileSpec GFIL_CreateTempFileSpec(const GFIL_FileSpec& folder) {
    int fd = -1;
    GFIL_FileSpec spec = MakeTempFile(folder, fd);
    ::close(fd);
    return spec;
}

GFIL_File GFIL_CreateTempFile(int32_t mode) { return GFIL_CreateTempFile(TempFolder(), mode); }

// The downcast is not checked at run time, so the specification from MakeTempFile has to be backed
// by a GFIL_FileSystemPosix.
GFIL_File GFIL_CreateTempFile(const GFIL_FileSpec& folder, int32_t mode) {
    int fd = -1;
    GFIL_FileSpec spec = MakeTempFile(folder, fd);
    GFIL_File file(spec);
    // The descriptor of the exclusive create becomes the open file: nobody
    // can slip another file in under the name between making and opening.
    static_cast<GFIL_FileSystemPosix*>(spec.Get())->AdoptHandle(fd, mode | GFIL_CreateAlways | GFIL_DeleteOnClose);
    return file;
}

void GFIL_CreateDirectory(const GFIL_FileSpec& spec) {
    // A folder that already exists is a failure too, as mkdir then reports EEXIST.
    if (::mkdir(OsForm(spec->GetPath()).c_str(), 0777) != 0) {
        int error = errno;
        iGFIL_THROW(GFIL_ErrCreateFolder, L"Failed to create the directory " << spec->GetPath() << L"; " << GLIB_ErrnoTextW(error));
    }
}

std::string GFIL_GetFileURL(const GFIL_FileSpec& spec, int mode) {
    std::string text = UrlComponent(spec->GetName(), mode);
    GFIL_FileSpec parent = spec->GetParent();
    for (;;) {
        if (parent->IsRoot()) {
            text = "/" + text;
            break;
        }
        text = UrlComponent(parent->GetName(), mode) + "/" + text;
        parent = parent->GetParent();
    }
    return "file://" + text;
}

// A folder "Letter.job" tested with L".job" needs a child named ".Letter.assg". The extension
// includes its dot and is compared case-sensitively. marker may be null and is written only on a
// match.
bool GFIL_IsMarkedFolder(const GFIL_FileSpec& folder, const std::wstring& extension, GFIL_FileSpec* marker) {
    if (!GFIL_HasPath(folder) || !folder->IsDirectory()) return false;
    std::wstring name = folder->GetName();
    std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || name.compare(dot, std::wstring::npos, extension) != 0) return false;
    const std::wstring wanted = L"." + name.substr(0, dot) + L".assg";
    for (const GFIL_FileSpec& child : folder->GetChildren()) {
        if (child.GetName() == wanted) {
            if (marker) *marker = child;
            return true;
        }
    }
    return false;
}

bool GFIL_IsPFolder(const GFIL_FileSpec& folder, GFIL_FileSpec* marker) {
    return GFIL_IsMarkedFolder(folder, L".p", marker);
}

bool GFIL_IsJobFolder(const GFIL_FileSpec& folder, GFIL_FileSpec* marker) {
    return GFIL_IsMarkedFolder(folder, L".job", marker);
}
