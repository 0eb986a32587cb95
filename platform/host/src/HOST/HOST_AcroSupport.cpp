/*
 * Checks the arguments of the support calls and passes the work to HOST_Errors and
 * HOST_FileTables, which hold the state behind the handles. A path becomes a handle from its text,
 * and a file handle is made from a path's text, not from an open descriptor. Bad arguments raise a
 * host error, while a refusal by the file system comes back as an error code built from errno.
 * Relative texts are taken against the folder that holds the other path.
 */
#include "HOST/HOST_AcroSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "HOST/HOST_Core.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_Guard.h"

namespace {

// Folds errno values into the host's file errors; one not listed becomes the general I/O error.
// Call it before anything else can change errno.
ASErrorCode FileErrorFromErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return HOST_Errors::Error(HOST_ErrSysFile, HOST_ErrFileNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
        return HOST_Errors::Error(HOST_ErrSysFile, HOST_ErrFileAccess);
    case EISDIR:
        return HOST_Errors::Error(HOST_ErrSysFile, HOST_ErrFileIsFolder);
    case ENAMETOOLONG:
        return HOST_Errors::Error(HOST_ErrSysFile, HOST_ErrFileBadPath);
    default:
        return HOST_Errors::Error(HOST_ErrSysFile, HOST_ErrFileIO);
    }
}

// Zero stands for the default file system, so both it and the default handle pass.
void CheckFileSys(ASFileSys fileSys) {
    if (fileSys != 0 && fileSys != HOST_FileTables::kDefaultFileSys)
        HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "unknown file system");
}

// The base names a file, not a folder: "b.pdf" against "/docs/a.pdf" gives "/docs/b.pdf". Absolute
// or empty text, or no base, leaves the text as it is.
std::string JoinRelative(const std::string& text, ASPathName relativeTo) {
    if (text.empty() || text[0] == '/' || relativeTo == 0) return text;
    const std::string& base = HOST_FileTables::PathText(relativeTo);
    size_t slash = base.rfind('/');
    // The slash stays with the folder, so the two parts join directly; a base without a slash adds
    // nothing.
    std::string folder = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    return folder + text;
}

void FillTime(ASTimeRec& t, const struct timespec& ts) {
    struct tm tmv;
    time_t secs = ts.tv_sec;
    localtime_r(&secs, &tmv);
    // The C library counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    t.year = static_cast<ASInt16>(tmv.tm_year + 1900);
    t.month = static_cast<ASInt16>(tmv.tm_mon + 1);
    t.date = static_cast<ASInt16>(tmv.tm_mday);
    t.hour = static_cast<ASInt16>(tmv.tm_hour);
    t.minute = static_cast<ASInt16>(tmv.tm_min);
    t.second = static_cast<ASInt16>(tmv.tm_sec);
    // Nanoseconds are cut, not rounded: 1999999 gives 1.
    t.millisecond = static_cast<ASInt16>(ts.tv_nsec / 1000000);
    t.day = static_cast<ASInt16>(tmv.tm_wday);
    // Seconds east of UTC become minutes: 3600 gives 60, -12600 gives -210.
    t.gmtOffset = static_cast<ASInt16>(tmv.tm_gmtoff / 60);
}

}  // namespace

// Counterpart of the malloc in ASFileSysDIPathFromPath; a block made with new must not come here.
void HOST_AcroSupport::ASfree(void* block) { std::free(block); }

const char* HOST_AcroSupport::ASGetErrorString(ASErrorCode code, char* buffer, ASInt32 size) {
    return HOST_Guarded([&]() -> const char* {
        if (!buffer || size <= 0) return buffer;
        std::string text = HOST_Errors::GetText(code);
        // One byte is kept back for the terminator: a size of 10 takes at most 9 bytes of text.
        size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return buffer;
    });
}

ASErrorCode HOST_AcroSupport::ASRegisterErrorString(ASInt32 severity, const char* text) {
    return HOST_Guarded([&] { return HOST_Errors::Register(severity, text); });
}

ASFileSys HOST_AcroSupport::ASGetDefaultFileSys() { return HOST_FileTables::kDefaultFileSys; }

// Reverse of JoinRelative: "/docs/b.pdf" relative to "/docs/a.pdf" gives "b.pdf". A path outside
// that folder comes back whole. The caller owns the result and frees it with ASfree.
char* HOST_AcroSupport::ASFileSysDIPathFromPath(ASFileSys fileSys, ASPathName path, ASPathName relativeTo) {
    return HOST_Guarded([&] {
        CheckFileSys(fileSys);
        std::string text = HOST_FileTables::PathText(path);
        if (relativeTo) {
            std::string base = HOST_FileTables::PathText(relativeTo);
            size_t slash = base.rfind('/');
            std::string folder = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
            // The folder ends in its slash, so "/docs" does not match "/docs2/b.pdf".
            if (!folder.empty() && text.compare(0, folder.size(), folder) == 0) text = text.substr(folder.size());
        }
        char* out = static_cast<char*>(std::malloc(text.size() + 1));
        if (!out) throw std::bad_alloc();
        std::memcpy(out, text.c_str(), text.size() + 1);
        return out;
    });
}

ASPathName HOST_AcroSupport::ASFileSysPathFromDIPath(ASFileSys fileSys, const char* diPath, ASPathName relativeTo) {
    return HOST_Guarded([&]() -> ASPathName {
        CheckFileSys(fileSys);
        // No text gives the null path handle instead of an error.
        if (!diPath || !*diPath) return 0;
        return HOST_FileTables::NewPath(JoinRelative(diPath, relativeTo));
    });
}

void HOST_AcroSupport::ASFileSysReleasePath(ASFileSys fileSys, ASPathName path) {
    HOST_Guarded([&] { HOST_FileTables::ReleasePath(path); });
}

ASErrorCode HOST_AcroSupport::ASFileSysOpenFile(ASFileSys fileSys, ASPathName path, ASInt32 mode, ASFile* file) {
    return HOST_Guarded([&]() -> ASErrorCode {
        CheckFileSys(fileSys);
        if (!file) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "no address for the file");
        *file = 0;
        const std::string& text = HOST_FileTables::PathText(path);
        struct stat st;
        if (::stat(text.c_str(), &st) == 0) {
            // Tested before opening, because opening a folder for reading succeeds on POSIX
            // systems.
            if (S_ISDIR(st.st_mode)) return HOST_Errors::Error(HOST_ErrSysFile, HOST_ErrFileIsFolder);
        } else if (errno != ENOENT || !(mode & ASFILE_CREATE)) {
            // Only a file that does not exist, together with ASFILE_CREATE, goes on to the open;
            // errno here is still the one stat set.
            return FileErrorFromErrno(errno);
        }
        // No truncation is asked for, so an existing file keeps its contents, even with
        // ASFILE_CREATE.
        int flags = (mode & ASFILE_WRITE) ? O_RDWR : O_RDONLY;
        if (mode & ASFILE_CREATE) flags |= O_CREAT;
        // The open proves access and creates the file where asked. The descriptor is closed at
        // once, since the handle made below is built from the path alone.
        int fd = ::open(text.c_str(), flags | O_CLOEXEC, 0666);
        if (fd < 0) return FileErrorFromErrno(errno);
        ::close(fd);
        *file = HOST_FileTables::NewFile(text);
        return 0;
    });
}

ASErrorCode HOST_AcroSupport::ASFileClose(ASFile file) {
    return HOST_Guarded([&] { return HOST_FileTables::CloseFile(file); });
}

void HOST_AcroSupport::ASFileSetEOF(ASFile file, ASInt32 position) {
    HOST_Guarded([&] { HOST_FileTables::SetPendingEOF(file, position); });
}

ASPathName HOST_AcroSupport::ASFileAcquirePathName(ASFile file) {
    // Makes a new path handle, which the caller gives back through ASFileSysReleasePath.
    return HOST_Guarded([&] { return HOST_FileTables::NewPath(HOST_FileTables::FilePath(file)); });
}

ASFileSys HOST_AcroSupport::ASFileGetFileSys(ASFile file) {
    return HOST_Guarded([&] {
        HOST_FileTables::FilePath(file);
        return HOST_FileTables::kDefaultFileSys;
    });
}

ASStm HOST_AcroSupport::ASProcStmRdOpen(ASStmProc proc, void* clientData) {
    return HOST_Guarded([&] { return HOST_FileTables::NewProcStream(proc, clientData); });
}

ASInt32 HOST_AcroSupport::ASStmRead(char* buffer, ASInt32 itemSize, ASInt32 itemCount, ASStm stream) {
    return HOST_Guarded([&]() -> ASInt32 {
        if (itemSize <= 0 || itemCount <= 0) return 0;
        // Multiplied in 64 bits: 100000 items of 100000 bytes would overflow 32.
        long long total = static_cast<long long>(itemSize) * itemCount;
        // The limit is lowered to whole items: with an item size of 1000 it becomes 2147483000.
        if (total > 0x7FFFFFFF) total = 0x7FFFFFFF - (0x7FFFFFFF % itemSize);
        ASInt32 n = HOST_FileTables::ReadStream(stream, buffer, static_cast<ASInt32>(total));
        // Counts whole items, as fread does: 10 bytes read at an item size of 4 give 2.
        return n / itemSize;
    });
}

void HOST_AcroSupport::ASStmClose(ASStm stream) {
    HOST_Guarded([&] { HOST_FileTables::CloseStream(stream); });
}

ASPathName HOST_AcroSupport::ASFileSysCreatePathName(ASFileSys fileSys, ASAtom pathSpecType, const void* pathSpec,
                                                     const void* mustBeZero) {
    return HOST_Guarded([&] {
        CheckFileSys(fileSys);
        ASAtom cstring = 0, diPath = 0;
        // The lookup does not create the atom. If the text has none, the test stops there, so the
        // initial 0 is not compared with a genuine atom 0.
        bool isC = HOST_Core::ASAtomExistsForString("Cstring", &cstring) && pathSpecType == cstring;
        bool isDI = HOST_Core::ASAtomExistsForString("DIPath", &diPath) && pathSpecType == diPath;
        if (!isC && !isDI)
            HOST_Errors::Raise(HOST_ErrSysFile, HOST_ErrFileBadPath, "unknown path form");
        if (!pathSpec) HOST_Errors::Raise(HOST_ErrSysFile, HOST_ErrFileBadPath, "null path");
        return HOST_FileTables::NewPath(static_cast<const char*>(pathSpec));
    });
}

ASErrorCode HOST_AcroSupport::ASFileSysGetItemProps(ASFileSys fileSys, ASPathName path, ASFileSysItemPropsRec* props) {
    return HOST_Guarded([&]() -> ASErrorCode {
        CheckFileSys(fileSys);
        if (!props || props->size < sizeof(ASFileSysItemPropsRec))
            HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "property record too small");
        // The clearing below wipes the caller's size too, so it is saved and put back.
        ASUns32 size = props->size;
        std::memset(props, 0, sizeof(ASFileSysItemPropsRec));
        props->size = size;
        const std::string& text = HOST_FileTables::PathText(path);
        struct stat st;
        // On failure the record stays cleared, with isThere at 0.
        if (::stat(text.c_str(), &st) != 0) return FileErrorFromErrno(errno);
        props->isThere = 1;
        props->type = S_ISDIR(st.st_mode) ? kASFileObjTypeFolder
                      : S_ISREG(st.st_mode) ? kASFileObjTypeFile
                                            : kASFileObjTypeOther;
        size_t slash = text.rfind('/');
        // Hidden means that the last component begins with a dot, as in "/a/.b".
        props->isHidden = text.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") == 0;
        props->isReadOnly = ::access(text.c_str(), W_OK) != 0;
        props->modDateKnown = 1;
        FillTime(props->modDate, st.st_mtim);
        props->creationDateKnown = 1;
        FillTime(props->creationDate, st.st_ctim);
        unsigned long long bytes = static_cast<unsigned long long>(st.st_size);
        // A size of 5 GiB splits into 1 in the high half and 0x40000000 in the low half.
        props->fileSizeHigh = static_cast<ASUns32>(bytes >> 32);
        props->fileSizeLow = static_cast<ASUns32>(bytes & 0xFFFFFFFFu);
        return 0;
    });
}

const HOST_Table& HOST_AcroSupport::GetTable() {
    static HOST_Entry entries[HOST_ACROSUPPORT_COUNT] = {};
    // The lambda runs at the first call only; selectors it does not assign keep a zero-initialised
    // entry.
    static HOST_Table table = [] {
        entries[HOST_SEL_ASfree] = HOST_ToEntry(&ASfree);
        entries[HOST_SEL_ASGetErrorString] = HOST_ToEntry(&ASGetErrorString);
        entries[HOST_SEL_ASRegisterErrorString] = HOST_ToEntry(&ASRegisterErrorString);
        entries[HOST_SEL_ASGetDefaultFileSys] = HOST_ToEntry(&ASGetDefaultFileSys);
        entries[HOST_SEL_ASFileSysDIPathFromPath] = HOST_ToEntry(&ASFileSysDIPathFromPath);
        entries[HOST_SEL_ASFileSysPathFromDIPath] = HOST_ToEntry(&ASFileSysPathFromDIPath);
        entries[HOST_SEL_ASFileSysReleasePath] = HOST_ToEntry(&ASFileSysReleasePath);
        entries[HOST_SEL_ASFileSysOpenFile] = HOST_ToEntry(&ASFileSysOpenFile);
        entries[HOST_SEL_ASFileClose] = HOST_ToEntry(&ASFileClose);
        entries[HOST_SEL_ASFileSetEOF] = HOST_ToEntry(&ASFileSetEOF);
        entries[HOST_SEL_ASFileAcquirePathName] = HOST_ToEntry(&ASFileAcquirePathName);
        entries[HOST_SEL_ASFileGetFileSys] = HOST_ToEntry(&ASFileGetFileSys);
        entries[HOST_SEL_ASProcStmRdOpen] = HOST_ToEntry(&ASProcStmRdOpen);
        entries[HOST_SEL_ASStmRead] = HOST_ToEntry(&ASStmRead);
        entries[HOST_SEL_ASStmClose] = HOST_ToEntry(&ASStmClose);
        entries[HOST_SEL_ASFileSysCreatePathName] = HOST_ToEntry(&ASFileSysCreatePathName);
        entries[HOST_SEL_ASFileSysGetItemProps] = HOST_ToEntry(&ASFileSysGetItemProps);
        return HOST_Table{"AcroSupport", HOST_ACROSUPPORT_VERSION, HOST_ACROSUPPORT_COUNT, entries};
    }();
    return table;
}
