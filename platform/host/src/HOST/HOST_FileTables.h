#pragma once
// The host's tables of paths, open files and byte streams, shared by the
// AcroSupport entries and the document layer. Internal to the host: these
// functions raise host errors and are called only inside guarded entries.
#include <memory>
#include <string>

#include "HOST/HOST_Types.h"

class HOST_FileTables {
public:
    static constexpr ASFileSys kDefaultFileSys = 1;

    static ASPathName NewPath(const std::string& text);
    // The path's text; raises a file error for an unknown handle.
    static const std::string& PathText(ASPathName path);
    static void ReleasePath(ASPathName path);
    static size_t CountPaths();

    static ASFile NewFile(const std::string& path);
    static const std::string& FilePath(ASFile file);
    static bool IsOpen(ASFile file);
    // A save replaced the file's content: a pending end-of-file is dropped.
    static void MarkWritten(ASFile file);
    static void SetPendingEOF(ASFile file, ASInt32 position);
    static ASErrorCode CloseFile(ASFile file);
    static size_t CountFiles();

    // A stream over bytes held in memory.
    static ASStm NewMemoryStream(std::shared_ptr<const std::string> data);
    // A stream whose bytes a caller's procedure delivers.
    static ASStm NewProcStream(ASStmProc proc, void* clientData);
    // Reads up to count bytes; 0 at the end.
    static ASInt32 ReadStream(ASStm stream, char* buffer, ASInt32 count);
    // Reads the rest of a stream.
    static std::string ReadAll(ASStm stream);
    static void CloseStream(ASStm stream);
    static size_t CountStreams();
};
