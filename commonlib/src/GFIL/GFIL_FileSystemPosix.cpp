/*
 * Turns path texts into checked absolute paths and does file work on them with POSIX calls. The
 * factories build an object whose constructor applies the path policy; Create, Open or AdoptHandle
 * then supplies the descriptor that the size, read, write and flush calls need. Questions about
 * existence, deletion and folder listing use the path instead and work without an open file. Reads
 * and writes carry their own position, so the descriptor's position plays no part. Most failures
 * are thrown with the errno text, while Close and Flush only trace them.
 */
#include "GFIL/GFIL_FileSystemPosix.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "GFIL/iGFIL_Throw.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"

namespace {

const wchar_t kSep = L'/';

void ThrowCannotExpand(const std::wstring& given, int error) {
    iGFIL_THROW(GFIL_ErrBadPath, L"The path \"" << given << L"\" cannot be expanded;" << GLIB_ErrnoTextW(error));
}

// Makes the path absolute against the current folder and resolves "." and
// ".." by text (links are not followed). Empty components stay, so that the
// policy below can refuse them.
std::wstring Expand(const std::wstring& given) {
    // In the folder "/home/u", the text "..\b/./c" becomes "/home/u/../b/./c"; ".." removes "u"
    // and "." is dropped, which leaves "/home/b/c".
    std::wstring p = given;
    for (wchar_t& c : p)
        if (c == L'\\') c = kSep;
    if (p.empty()) ThrowCannotExpand(given, ENOENT);
    if (p[0] != kSep) {
        std::vector<char> buf(PATH_MAX);
        if (!getcwd(buf.data(), buf.size())) ThrowCannotExpand(given, errno);
        std::wstring cwd = GLIB_OsTextToWide(buf.data());
        // The root folder already ends in a separator; a second one would make an empty component,
        // which the constructor refuses.
        if (cwd.empty() || cwd.back() != kSep) cwd.push_back(kSep);
        p = cwd + p;
    }
    std::vector<std::wstring> parts;
    std::size_t i = 1;
    for (;;) {
        std::size_t j = p.find(kSep, i);
        std::wstring c = p.substr(i, j == std::wstring::npos ? std::wstring::npos : j - i);
        if (c == L"..") {
            // At the root there is nothing to remove, so "/../a" becomes "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (c != L".") {
            parts.push_back(c);
        }
        if (j == std::wstring::npos) break;
        i = j + 1;
    }
    std::wstring full(1, kSep);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k) full.push_back(kSep);
        full += parts[k];
    }
    // The full path must fit the system's limit; a path is never cut.
    std::size_t bytes = 0;
    for (wchar_t c : full) {
        // Counts the bytes the character takes in UTF-8: 0x41 takes 1, 0xE9 takes 2 and 0x20AC
        // takes 3.
        unsigned long u = static_cast<unsigned int>(c);
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
    }
    // PATH_MAX includes the terminating null, so a path of exactly that many bytes is already too
    // long.
    if (bytes >= PATH_MAX) ThrowCannotExpand(given, ENAMETOOLONG);
    return full;
}

bool ContainsAny(const std::wstring& s, const wchar_t* set) { return s.find_first_of(set) != std::wstring::npos; }

void ThrowWithErrno(int code, const std::wstring& head, int error) {
    iGFIL_THROW(code, head << GLIB_ErrnoTextW(error));
}

// Throws for a file that could not be created, opened or deleted: not found,
// busy or locked, or else an unknown error of the operation `verb` names.
void ThrowFileError(const std::wstring& path, const wchar_t* verb, int error) {
    if (iGFIL_IsNotFound(error))
        ThrowWithErrno(GFIL_ErrNotFound, L"Unable to find the file \"" + path + L"\"; ", error);
    if (iGFIL_IsBusy(error))
        ThrowWithErrno(GFIL_ErrBusy, L"The file \"" + path + L"\" is busy or locked; ", error);
    ThrowWithErrno(GFIL_ErrOther,
                   std::wstring(L"Unable to ") + verb + L" the file \"" + path + L"\". An unknown error occured; ",
                   error);
}

}  // namespace

// An empty name passes. The constructor relies on this for the root and for a trailing separator,
// and refuses empty components elsewhere itself.
bool GFIL_FileSystemPosix::IsValidName(const std::wstring& name) {
    if (ContainsAny(name, L"<>*:/\"\\")) return false;
    for (wchar_t c : name)
        if (static_cast<unsigned int>(c) < 32) return false;
    if (name == L"aux" || name == L"con" || name == L"prn") return false;
    // Four characters must match exactly: "com1" is refused, "com" and "com10" are not.
    if (name.size() == 4 && (name.compare(0, 3, L"lpt") == 0 || name.compare(0, 3, L"com") == 0) &&
        name[3] >= L'0' && name[3] <= L'9')
        return false;
    return true;
}

// Sets m_path once and for all, or throws. Afterwards the path is absolute, has no empty component
// and ends in a separator only when it is the root; GetName, GetParent and ChildPath depend on
// that. A null path counts as empty, which Expand refuses.
GFIL_FileSystemPosix::GFIL_FileSystemPosix(const wchar_t* path) {
    std::wstring p = Expand(path ? std::wstring(path) : std::wstring());
    for (wchar_t c : p) {
        unsigned int u = static_cast<unsigned int>(c);
        if (c == L'<' || c == L'>' || c == L'*' || c == L'"' || c == L'|') {
            iGFIL_THROW(GFIL_ErrBadPath, L"The path \"" << p << L"\" contains the invalid character \"" << c << L"\"");
        }
        // Refusing characters without a system form here lets OsPath convert later without
        // checking the result.
        if (u <= 31 || !GLIB_HasOsForm(c)) {
            iGFIL_THROW(GFIL_ErrBadPath,
                        L"The path \"" << p << L"\" contains the invalid character 0x" << std::hex << u);
        }
    }
    if (p.find(L':') != std::wstring::npos) {
        iGFIL_THROW(GFIL_ErrBadPath, L"The path \"" << p << L"\" cannot contain \":\"");
    }
    std::size_t start = 1;
    for (;;) {
        std::size_t end = p.find(kSep, start);
        std::wstring component = p.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // Only an empty component before the end is an error: "/a//b" fails at position 3, while
        // "/a/" passes and loses its separator below.
        if (end != std::wstring::npos && component.empty()) {
            iGFIL_THROW(GFIL_ErrBadPath,
                        L"The path \"" << p << L"\" contains an empty name component at pos " << start);
        }
        if (!IsValidName(component)) {
            iGFIL_THROW(GFIL_ErrBadPath,
                        L"The path \"" << p << L"\" contains an invalid name component \"" << component << L"\"");
        }
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    while (!p.empty() && p.back() == kSep) p.pop_back();
    // The loop above also strips the root down to nothing, so its separator is put back.
    if (p.empty()) p.push_back(kSep);
    m_path = p;
}

GFIL_FileSystemPosix::~GFIL_FileSystemPosix() {
    // An object dropped while open gives its descriptor back.
    if (m_handle >= 0) ::close(m_handle);
}

std::string GFIL_FileSystemPosix::OsPath() const {
    std::string os;
    GLIB_WideToOsText(m_path, os);  // the constructor refused what has no form
    return os;
}

// The root already ends in a separator; joining with another would give "//name", which the
// constructor refuses.
std::wstring GFIL_FileSystemPosix::ChildPath(const std::wstring& name) const {
    return IsRoot() ? std::wstring(1, kSep) + name : m_path + kSep + name;
}

// stat follows links, so a link is judged by its target and a dangling one gives -1. Any other
// stat failure, such as a folder that may not be searched, gives -1 too.
int GFIL_FileSystemPosix::AttributeQuery() const {
    struct stat st;
    if (::stat(OsPath().c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 1 : 0;
}

bool GFIL_FileSystemPosix::Exists() const { return AttributeQuery() >= 0; }
bool GFIL_FileSystemPosix::IsDirectory() const { return AttributeQuery() == 1; }
bool GFIL_FileSystemPosix::IsFile() const { return AttributeQuery() == 0; }
bool GFIL_FileSystemPosix::IsRoot() const { return m_path.size() == 1 && m_path[0] == kSep; }

std::wstring GFIL_FileSystemPosix::GetName() const {
    if (IsRoot()) return m_path;
    // For "/a/b.txt" the last separator is at 2, so the name starts at 3: "b.txt".
    return m_path.substr(m_path.rfind(kSep) + 1);
}

GFIL_FileSpec GFIL_FileSystemPosix::GetParent() const {
    if (IsRoot()) {
        iGFIL_THROW(GFIL_ErrBadPath, L"The spec \"" << m_path << L"\" is the root object; cannot retrieve a parent.");
    }
    // "/a/b" gives "/a"; "/a" gives an empty text, which becomes the root below.
    std::wstring parent = m_path.substr(0, m_path.rfind(kSep));
    while (!parent.empty() && parent.back() == kSep) parent.pop_back();
    if (parent.empty()) parent.push_back(kSep);
    return GFIL_CopyFileSpec(parent);
}

bool GFIL_FileSystemPosix::HasChild(const std::wstring& name) const {
    if (!IsValidName(name)) {
        iGFIL_THROW(GFIL_ErrBadPath, L"The name \"" << name << L"\" is invalid for the Win32 platform.");
    }
    std::string os;
    // A name without a system form cannot be on disk, so the answer is no rather than an error.
    if (!GLIB_WideToOsText(ChildPath(name), os)) return false;
    struct stat st;
    return ::stat(os.c_str(), &st) == 0;
}

// Does not ask whether the child exists. The result is a new, unopened object whose path has gone
// through the whole policy again.
GFIL_FileSpec GFIL_FileSystemPosix::GetChild(const std::wstring& name) const {
    if (!IsValidName(name)) {
        iGFIL_THROW(GFIL_ErrBadPath, L"The name \"" << name << L"\" is invalid for the Win32 platform.");
    }
    return GFIL_CopyFileSpec(ChildPath(name));
}

namespace {

// Checks what was opened and applies the sharing lock. Returns 0 or an errno
// value (the descriptor is then still open).
int PrepareOpened(int fd, int32_t mode) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // Pipes and sockets would block or never end: they are not files.
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return EINVAL;
    // The lock belongs to this one open, so a second open of the same file conflicts even within
    // the same process. Closing the descriptor gives it up.
    int lock = (mode & GFIL_AccessShared) ? LOCK_SH : LOCK_EX;
    // Only a conflict with another holder fails the open. After any other flock error the file is
    // used without a lock.
    if (::flock(fd, lock | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) return EWOULDBLOCK;
    // Opened without blocking (a special file must not hang the open);
    // reads and writes block as usual. The descriptor was opened with no
    // other status flag that F_SETFL changes, so none is lost.
    ::fcntl(fd, F_SETFL, 0);
    return 0;
}

int AccessFlags(int32_t mode) {
    bool r = (mode & GFIL_AccessRead) != 0, w = (mode & GFIL_AccessWrite) != 0;
    // A mode with neither access flag opens for reading.
    return (r && w) ? O_RDWR : w ? O_WRONLY : O_RDONLY;
}

}  // namespace

void GFIL_FileSystemPosix::Create(int32_t mode) {
    const std::string os = OsPath();
    // O_TRUNC is left out on purpose: it would empty the file before the lock is tried, and so
    // destroy data another opener is using.
    int flags = O_CLOEXEC | O_NONBLOCK | O_CREAT | AccessFlags(mode);
    if (!(mode & GFIL_CreateAlways)) flags |= O_EXCL;
    // A delete-on-close file is open to its owner alone; for other files the process umask narrows
    // the permissions.
    const mode_t perm = (mode & GFIL_DeleteOnClose) ? 0600 : 0666;
    int fd = ::open(os.c_str(), flags, perm);
    int error = fd < 0 ? errno : PrepareOpened(fd, mode);
    // An existing file is emptied only once the lock shows nobody else uses it.
    if (error == 0 && (mode & GFIL_CreateAlways)) {
        struct stat st;
        // Only regular files have contents to cut, and an empty one needs no call.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd, 0) != 0)
            error = errno;
    }
    if (error != 0) {
        // The error was saved before this, as close may change errno. The members are still
        // untouched, so a failed create leaves the object as it was.
        if (fd >= 0) ::close(fd);
        if (error == EEXIST)
            ThrowWithErrno(GFIL_ErrExists, L"Unable to create the file \"" + m_path + L"\" because it already exists; ",
                           error);
        ThrowFileError(m_path, L"create", error);
    }
    m_handle = fd;
    m_open = true;
    // Keeps the creation and access bytes of the mode word and drops the other bits.
    m_mode = mode & 0xFF00FF;
}

void GFIL_FileSystemPosix::Open(int32_t mode) {
    const std::string os = OsPath();
    int fd = ::open(os.c_str(), O_CLOEXEC | O_NONBLOCK | AccessFlags(mode));
    int error = fd < 0 ? errno : PrepareOpened(fd, mode);
    if (error != 0) {
        if (fd >= 0) ::close(fd);
        ThrowFileError(m_path, L"open", error);
    }
    m_handle = fd;
    m_open = true;
    // The creation flags stay from an earlier Create: a mode of 0x20002 reopened with 0x10000
    // becomes 0x10002, so the file is still deleted on its last close.
    m_mode = (m_mode & GFIL_CreationMask) | (mode & GFIL_AccessMask);
}

// The object owns the descriptor from here on and closes it. The whole mode is replaced, as in
// Create, so a delete-on-close flag given here takes effect in ReleaseOpen.
void GFIL_FileSystemPosix::AdoptHandle(int fd, int32_t mode) {
    int lock = (mode & GFIL_AccessShared) ? LOCK_SH : LOCK_EX;
    ::flock(fd, lock | LOCK_NB);  // a file made a moment ago: nobody else holds it
    m_handle = fd;
    m_open = true;
    m_mode = mode & 0xFF00FF;
}

bool GFIL_FileSystemPosix::Close() {
    if (!m_open) return false;
    int fd = m_handle;
    // The members are reset before the system call, so even after a failed close the number is not
    // closed again, when it might belong to another file. m_mode stays, because ReleaseOpen reads
    // it after this.
    m_handle = -1;
    m_open = false;
    if (::close(fd) != 0) {
        GLIB_WOStringStream os;
        os << L"CloseHandle() caused an internal error; " << GLIB_ErrnoTextW(errno);
        GLIB_TraceW(GLIB_TRACE_ERROR, os.str().c_str(), __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Works on the path, not the descriptor. lstat does not follow links, so a link to a folder is
// itself unlinked and the folder stays.
void GFIL_FileSystemPosix::Delete() {
    const std::string os = OsPath();
    struct stat st;
    int r;
    // A folder goes only when it is empty.
    if (::lstat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        r = ::rmdir(os.c_str());
    else
        r = ::unlink(os.c_str());
    if (r == 0) return;
    ThrowFileError(m_path, L"delete", errno);
}

// Asks the descriptor, so the file must be open; otherwise fstat fails and this throws.
uint64_t GFIL_FileSystemPosix::GetSize() {
    struct stat st;
    if (::fstat(m_handle, &st) != 0) {
        ThrowWithErrno(GFIL_ErrOther, L"An unknown error occured; ", errno);
    }
    return static_cast<uint64_t>(st.st_size);
}

void GFIL_FileSystemPosix::CheckOffset(uint64_t offset) const {
    // Exactly 2^63 passes here and is refused by At, whose largest offset is 2^63 - 1.
    if (offset > (uint64_t(1) << 63)) {
        GLIB_FATAL("Win32 cannot support file offsets greater than 2^63");
    }
}

off_t GFIL_FileSystemPosix::At(uint64_t offset) const {
    if (offset > static_cast<uint64_t>(INT64_MAX))
        ThrowWithErrno(GFIL_ErrOther, L"An unknown error occured during SetFilePointer(); ", EINVAL);
    return static_cast<off_t>(offset);
}

// Shrinking cuts the file's end off; growing adds bytes that read as zero.
void GFIL_FileSystemPosix::SetSize(uint64_t size) {
    CheckOffset(size);
    if (::ftruncate(m_handle, At(size)) != 0) {
        // Copied at once, before later calls can change errno.
        int error = errno;
        if (iGFIL_IsDiskFull(error)) ThrowWithErrno(GFIL_ErrDiskFull, L"The target disk is full; ", error);
        ThrowWithErrno(GFIL_ErrOther, L"An unknown error occured; ", error);
    }
}

GFIL_FileBuffer GFIL_FileSystemPosix::NewBuffer() {
    // A size set on this object wins over the process default. Either way it is at least 1, as
    // both setters keep lower values out.
    const int32_t size = m_blockSize > 0 ? m_blockSize : GFIL_GetDefaultBlockSize();
    const std::size_t count = static_cast<std::size_t>(size);
    uint8_t* memory = GLIB_NEW uint8_t[count];
    GFIL_FileBuffer buffer;
    InitBuffer(buffer, memory, static_cast<uint32_t>(size));
    return buffer;
}

void GFIL_FileSystemPosix::FreeBuffer(GFIL_FileBuffer& buffer) {
    GFIL_FileSystem* owner = nullptr;
    // Emptied first, so the buffer no longer points at the memory when it is freed. An empty
    // buffer gives two nulls, and nothing happens.
    uint8_t* memory = DetachBuffer(buffer, owner);
    delete[] memory;
    // May delete this object: the last thing done here.
    if (owner) owner->ReleaseReference();
}

// Fills one new block from position, going on after short reads until the block is full or the
// file ends.
void GFIL_FileSystemPosix::ReadBlock(GFIL_FileBuffer& out, const uint64_t& position) {
    CheckOffset(position);
    const off_t start = At(position);
    GFIL_FileBuffer buffer = NewBuffer();
    const uint32_t wanted = buffer.GetCapacity() - buffer.GetStart();
    uint8_t* at = buffer.GetMemory() + buffer.GetStart();
    uint32_t got = 0;
    bool eof = false;
    // Blocks are read at their position, without moving the descriptor's
    // own: one call a block instead of a seek and a read.
    while (got < wanted) {
        ssize_t r = ::pread(m_handle, at + got, wanted - got, start + static_cast<off_t>(got));
        if (r < 0) {
            // A signal interrupted the call before any byte was read; got is unchanged, so the
            // same place is read again.
            if (errno == EINTR) continue;
            ThrowWithErrno(GFIL_ErrOther, L"An unknown error occured during ReadFile() ; ", errno);
        }
        if (r == 0) {
            eof = true;
            break;
        }
        got += static_cast<uint32_t>(r);
    }
    buffer.SetLength(got);
    // A file that ends exactly at a block's end is not flagged yet: with 32,768-byte blocks, a
    // 65,536-byte file gives two full blocks without the mark, and the read at 65,536 gives an
    // empty block with it.
    buffer.SetEndOfFile(eof || got < wanted);
    // The caller's buffer is replaced only here, so a read that throws leaves it as it was.
    out = std::move(buffer);
}

void GFIL_FileSystemPosix::ReadAt(void* data, uint32_t& count, uint64_t position) {
    CheckOffset(position);
    const off_t start = At(position);
    const uint32_t wanted = count;
    // Counts up as bytes arrive, so the caller sees the true number even when a later pread
    // throws. A request for 100 bytes may take a read of 60 and one of 40.
    count = 0;
    uint8_t* at = static_cast<uint8_t*>(data);
    while (count < wanted) {
        ssize_t r = ::pread(m_handle, at + count, wanted - count, start + static_cast<off_t>(count));
        if (r < 0) {
            if (errno == EINTR) continue;
            ThrowWithErrno(GFIL_ErrOther, L"An unknown error occured during ReadFile() ; ", errno);
        }
        if (r == 0) break;
        count += static_cast<uint32_t>(r);
    }
}

// Takes the buffer over only on success, when it is freed and left empty. If the write throws, the
// caller still holds it, though part of the data may already be in the file.
void GFIL_FileSystemPosix::WriteBlock(GFIL_FileBuffer& buffer, const uint64_t& position) {
    CheckOffset(position);
    off_t to = At(position);
    const uint8_t* at = buffer.GetData();
    uint32_t left = buffer.GetLength();
    // Every byte is written or the write fails: a short write is retried for
    // the rest, and a write that makes no progress is an error.
    while (left > 0) {
        ssize_t r = ::pwrite(m_handle, at, left, to);
        if (r < 0) {
            if (errno == EINTR) continue;
            ThrowWithErrno(GFIL_ErrOther, L"An unknown error occured during WriteFile(); ", errno);
        }
        if (r == 0) ThrowWithErrno(GFIL_ErrOther, L"An unknown error occured during WriteFile(); ", EIO);
        // The three values move together: after 3,000 of 4,096 bytes, the next call writes the
        // remaining 1,096 at a place 3,000 further on.
        at += r;
        to += static_cast<off_t>(r);
        left -= static_cast<uint32_t>(r);
    }
    FreeBuffer(buffer);
}

void GFIL_FileSystemPosix::Flush() {
    if (::fsync(m_handle) != 0) {
        GLIB_WOStringStream os;
        os << L"FlushFileBuffers() generated an error; " << GLIB_ErrnoTextW(errno);
        GLIB_TraceW(GLIB_TRACE_ERROR, os.str().c_str(), __FILE__, __LINE__);
    }
}

// The list comes in the order readdir gives, unsorted. A folder that cannot be opened gives an
// empty list, the same as an empty folder.
std::vector<GFIL_FileSpec> GFIL_FileSystemPosix::GetChildren() const {
    std::vector<GFIL_FileSpec> children;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(OsPath().c_str()), ::closedir);
    if (!dir) return children;
    while (struct dirent* entry = ::readdir(dir.get())) {
        std::wstring name = GLIB_OsTextToWide(entry->d_name);
        // Both would pass the name test below and resolve to this folder and its parent, so a walk
        // down the tree would never end.
        if (name == L"." || name == L"..") continue;
        // A name this system's paths cannot carry (another program may have
        // made it) is left out rather than turned into a different path.
        try {
            // Tested before the path is built: a file named "a\b" would otherwise be read as "b"
            // inside a folder "a".
            if (!IsValidName(name)) {
                iGFIL_THROW(GFIL_ErrBadPath, L"The name \"" << name << L"\" is invalid for the Win32 platform.");
            }
            children.push_back(GFIL_CopyFileSpec(ChildPath(name)));
        } catch (const GFIL_Exception& e) {
            GLIB_WOStringStream os;
            os << L"Skipping an entry of \"" << m_path << L"\"; " << e.GetDeveloperMessageW();
            GLIB_TraceW(GLIB_TRACE_WARNING, os.str().c_str(), __FILE__, __LINE__);
        }
    }
    return children;
}

// A new object starts with a count of 0 and the handle adds the first reference, so the last
// handle to go deletes it. The other factories end up here.
GFIL_FileSpec GFIL_CreateFileSpec(const wchar_t* path) { return GFIL_FileSpec(GLIB_NEW GFIL_FileSystemPosix(path)); }
GFIL_FileSpec GFIL_CreateFileSpec(const std::wstring& path) { return GFIL_CreateFileSpec(path.c_str()); }
GFIL_FileSpec GFIL_CreateFileSpec(const char* path) { return GFIL_CreateFileSpec(GLIB_ToWide(path)); }
GFIL_FileSpec GFIL_CreateFileSpec(const std::string& path) { return GFIL_CreateFileSpec(GLIB_ToWide(path)); }
// Makes a separate object with its own descriptor, mode and counts; only the path text is carried
// over.
GFIL_FileSpec GFIL_CopyFileSpec(const std::wstring& path) { return GFIL_CreateFileSpec(path.c_str()); }
