/*
 * Keeps paths, files and streams in three separate handle tables that live for the whole process.
 * Handles go out from the New functions, are looked up on each use, and end with a release or
 * close call. A file record holds no descriptor, only a path and what closing must still do to it.
 * A stream draws its bytes either from shared memory or from a caller's procedure, and reading
 * hides which.
 */
#include "HOST/HOST_FileTables.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Guard.h"
#include "HOST/HOST_HandleTable.h"

namespace {

struct FileRec {
    std::string path;
    bool written = false;
    bool pendingEOF = false;
    ASInt32 eofPosition = 0;
};

// A set data pointer selects the memory branch in ReadStream, which uses position; otherwise proc,
// clientData and atEnd are used.
struct StreamRec {
    std::shared_ptr<const std::string> data;  // memory stream
    size_t position = 0;
    ASStmProc proc = nullptr;                 // procedure stream
    void* clientData = nullptr;
    bool atEnd = false;
};

// Each table numbers its own handles, so the same value can name a path, a file and a stream at
// once: the first handle of each is 0x100001 (generation 1, index 1).
HOST_HandleTable<std::string>& Paths() {
    static HOST_HandleTable<std::string> t;
    return t;
}
HOST_HandleTable<FileRec>& Files() {
    static HOST_HandleTable<FileRec> t;
    return t;
}
HOST_HandleTable<StreamRec>& Streams() {
    static HOST_HandleTable<StreamRec> t;
    return t;
}

FileRec& GetFile(ASFile file) {
    FileRec* f = Files().Find(file);
    if (!f) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "unknown file handle");
    return *f;
}

StreamRec& GetStream(ASStm stream) {
    StreamRec* s = Streams().Find(stream);
    if (!s) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "unknown stream handle");
    return *s;
}

}  // namespace

ASPathName HOST_FileTables::NewPath(const std::string& text) {
    // A zero byte inside the text is refused too, since C calls such as truncate would stop at it
    // and act on a shorter path.
    if (text.empty() || text.find('\0') != std::string::npos)
        HOST_Errors::Raise(HOST_ErrSysFile, HOST_ErrFileBadPath, "empty path");
    ASPathName p = Paths().Add(std::make_unique<std::string>(text));
    if (!p) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "too many paths");
    return p;
}

const std::string& HOST_FileTables::PathText(ASPathName path) {
    std::string* p = Paths().Find(path);
    if (!p) HOST_Errors::Raise(HOST_ErrSysFile, HOST_ErrFileBadPath, "unknown path handle");
    return *p;
}

void HOST_FileTables::ReleasePath(ASPathName path) { Paths().Remove(path); }

size_t HOST_FileTables::CountPaths() { return Paths().Count(); }

ASFile HOST_FileTables::NewFile(const std::string& path) {
    auto rec = std::make_unique<FileRec>();
    rec->path = path;
    ASFile f = Files().Add(std::move(rec));
    if (!f) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "too many files");
    return f;
}

const std::string& HOST_FileTables::FilePath(ASFile file) { return GetFile(file).path; }

bool HOST_FileTables::IsOpen(ASFile file) { return Files().Find(file) != nullptr; }

// The written flag stays set until the file is closed, so an end of file requested after a save is
// not applied either.
void HOST_FileTables::MarkWritten(ASFile file) {
    FileRec& f = GetFile(file);
    f.written = true;
    f.pendingEOF = false;
}

void HOST_FileTables::SetPendingEOF(ASFile file, ASInt32 position) {
    FileRec& f = GetFile(file);
    f.pendingEOF = true;
    f.eofPosition = std::max<ASInt32>(position, 0);
}

// The handle is removed before anything else, so it is gone even when the truncation fails and an
// error code is returned.
ASErrorCode HOST_FileTables::CloseFile(ASFile file) {
    std::unique_ptr<FileRec> f = Files().Remove(file);
    if (!f) return HOST_Errors::Error(HOST_ErrSysGeneral, HOST_ErrBadHandle);
    // The end of file is set only now, and only when nothing was saved into
    // the file, so that a failed save never leaves the target emptied.
    if (f->pendingEOF && !f->written && ::truncate(f->path.c_str(), f->eofPosition) != 0)
        return HOST_Errors::Error(HOST_ErrSysFile, HOST_ErrFileIO);
    return 0;
}

size_t HOST_FileTables::CountFiles() { return Files().Count(); }

ASStm HOST_FileTables::NewMemoryStream(std::shared_ptr<const std::string> data) {
    auto rec = std::make_unique<StreamRec>();
    rec->data = std::move(data);
    ASStm s = Streams().Add(std::move(rec));
    if (!s) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "too many streams");
    return s;
}

ASStm HOST_FileTables::NewProcStream(ASStmProc proc, void* clientData) {
    if (!proc) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "null stream procedure");
    auto rec = std::make_unique<StreamRec>();
    rec->proc = proc;
    rec->clientData = clientData;
    ASStm s = Streams().Add(std::move(rec));
    if (!s) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "too many streams");
    return s;
}

ASInt32 HOST_FileTables::ReadStream(ASStm stream, char* buffer, ASInt32 count) {
    StreamRec& s = GetStream(stream);
    if (count <= 0 || !buffer) return 0;
    if (s.data) {
        // Cannot wrap below zero: position grows only by n, which never exceeds what is left.
        size_t left = s.data->size() - s.position;
        size_t n = std::min(left, static_cast<size_t>(count));
        std::memcpy(buffer, s.data->data() + s.position, n);
        s.position += n;
        return static_cast<ASInt32>(n);
    }
    ASInt32 total = 0;
    while (!s.atEnd && total < count) {
        ASStmProc proc = s.proc;
        void* clientData = s.clientData;
        // HOST_CallOut wraps whatever the procedure throws, so that it leaves the outer guarded
        // entry as thrown.
        ASInt32 n = HOST_CallOut([&] { return proc(buffer + total, count - total, clientData); });
        // The procedure may have closed the stream; look it up again.
        StreamRec* again = Streams().Find(stream);
        if (!again) break;
        if (n <= 0) {
            // The end is remembered in the record: after a zero or negative answer the procedure
            // is not called again, even by later reads.
            again->atEnd = true;
            break;
        }
        // A procedure that reports more than it was asked for counts only up to the request: with
        // count 100 and total 60, an answer of 70 adds 40.
        total += std::min(n, count - total);
    }
    return total;
}

// A short read does not end the loop, only an empty one does: 70000 bytes in memory arrive as
// 65536, then 4464, then 0.
std::string HOST_FileTables::ReadAll(ASStm stream) {
    std::string out;
    char buffer[65536];
    for (;;) {
        ASInt32 n = ReadStream(stream, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

void HOST_FileTables::CloseStream(ASStm stream) { Streams().Remove(stream); }

size_t HOST_FileTables::CountStreams() { return Streams().Count(); }
