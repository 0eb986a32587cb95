#pragma once
// The temporary file of a result document that a command writes and then
// hands to the host. Until the host has it open in a window, the file is
// this object's: it is removed when the object goes, so that a failed or
// cancelled run leaves nothing behind. Once open, the host owns it: the
// document needs saving, and its file goes when the document closes.
#include "GFIL/GFIL_FileSpec.h"

class XCHG_TemporaryResult {
public:
    XCHG_TemporaryResult() = default;
    explicit XCHG_TemporaryResult(const GFIL_FileSpec& file) : m_file(file) {}
    XCHG_TemporaryResult(const XCHG_TemporaryResult&) = delete;
    XCHG_TemporaryResult& operator=(const XCHG_TemporaryResult&) = delete;
    ~XCHG_TemporaryResult() { Remove(); }

    void Set(const GFIL_FileSpec& file) { m_file = file; }
    const GFIL_FileSpec& GetFile() const { return m_file; }

    // Opens the file in a host window; true when the host took it. A file
    // that cannot be opened stays with this object and goes with it.
    bool OpenInHost();
    // Removes the file now (a failure to remove is traced, not thrown).
    void Remove();

private:
    GFIL_FileSpec m_file;
};
