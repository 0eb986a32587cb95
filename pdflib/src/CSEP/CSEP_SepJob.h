#pragma once
// The counted handle of one separation job: every participant of a
// separation (page, content and resource separators, colour converters)
// holds one, so all see one job. A new handle makes a new job; copies share
// it. The last handle to go deletes the job's temporary files.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CSEP/CSEP_SepJobContext.h"
#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"

class GNRC_CancelCallback;

class CSEP_SepJob {
public:
    CSEP_SepJob();
    CSEP_SepJob(const CSEP_SepJob& other);
    CSEP_SepJob& operator=(const CSEP_SepJob& other);
    ~CSEP_SepJob();

    // The inks become Cyan, Magenta, Yellow, Black and then every extra name
    // that is not empty and not yet in the list (exact, case-sensitive).
    void SetDocumentAndInks(const CPDF_Doc& document, const std::vector<std::string>& extraInks);
    CPDF_Doc Document() const;
    std::vector<std::string> InkNames() const;
    unsigned InkCount() const;
    std::string InkName(unsigned index) const;
    // The index of the ink of that name, -1 when the job has none.
    int InkIndex(const std::string& name) const;

    void AddTempFile(const GFIL_FileSpec& file);
    void DeleteTempFiles();
    size_t TempFileCount() const;
    // A new stream body to write separated data into, encoded with the
    // filter: with temporary files on, over a new temporary file of the job
    // (made and opened in one exclusive step); else in memory. Without
    // encode the written bytes are stored as they come (already encoded).
    GLOB_StreamData NewOutputStream(const GLOB_Object& filter, const GLOB_Object& decodeParms, bool encode = true) const;

    void SetUseTempFiles(int32_t v);
    int32_t UseTempFiles() const;
    void SetDropMarkedContent(int32_t v);
    int32_t DropMarkedContent() const;
    void SetUseViewAlternates(int32_t v);
    int32_t UseViewAlternates() const;
    void SetStreamEncoding(int32_t v);
    int32_t StreamEncoding() const;
    void SetBufferSize(uint32_t v);
    uint32_t BufferSize() const;

    void SetProgressRange(double from, double to);
    void MonitorObject(const GLOB_Object& object);
    void SetProgressCallback(GNRC_CancelCallback* parent, double intervalSeconds);
    bool IsCancelled() const;
    GLOB_DocProgressMonitor& Monitor() const;

    // Objects the separation could not separate and replaced by blank ones.
    void AddWarning(const std::string& text);
    std::vector<std::string> Warnings() const;

    bool SharesContextWith(const CSEP_SepJob& other) const { return m_shared == other.m_shared; }
    int32_t ReferenceCount() const { return m_shared->count; }

private:
    struct Shared {
        // Widened from 16 bits: every converter of every colour separator
        // holds a handle, and nested forms multiply them.
        int32_t count;
        CSEP_SepJobContext* context;
    };
    void Release();
    CSEP_SepJobContext& Ctx() const { return *m_shared->context; }

    Shared* m_shared;
};
