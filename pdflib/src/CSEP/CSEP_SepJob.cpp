/*
 * Keeps the state of a separation job in one heap context behind a count, so a switch, ink or
 * warning set through one handle is seen through its copies. SetDocumentAndInks has to come before
 * the ink queries, since the list is empty until then. Streams backed by temporary files leave
 * their file specs in the context until DeleteTempFiles runs, at the latest when the last handle
 * goes.
 */
#include "CSEP/CSEP_SepJob.h"

#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileUtils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

CSEP_SepJob::CSEP_SepJob() : m_shared(new Shared{1, new CSEP_SepJobContext}) {}

CSEP_SepJob::CSEP_SepJob(const CSEP_SepJob& other) : m_shared(other.m_shared) { ++m_shared->count; }

CSEP_SepJob& CSEP_SepJob::operator=(const CSEP_SepJob& other) {
    // Also covers self-assignment: releasing a sole handle first would free the job and leave a
    // null pointer to count on.
    if (m_shared == other.m_shared) return *this;
    Release();
    m_shared = other.m_shared;
    ++m_shared->count;
    return *this;
}

CSEP_SepJob::~CSEP_SepJob() { Release(); }

void CSEP_SepJob::Release() {
    // Files go first because DeleteTempFiles still reads the context freed below. With a count of
    // 1 they are deleted and the count drops to 0; with 3 it drops to 2 and the job lives on.
    if (m_shared->count < 2) DeleteTempFiles();
    if (--m_shared->count == 0) {
        delete m_shared->context;
        delete m_shared;
    }
    m_shared = nullptr;
}

void CSEP_SepJob::SetDocumentAndInks(const CPDF_Doc& document, const std::vector<std::string>& extraInks) {
    Ctx().document = document;
    auto& inks = Ctx().inks;
    inks = {"Cyan", "Magenta", "Yellow", "Black"};
    for (const auto& name : extraInks) {
        if (name.empty()) continue;
        bool known = false;
        // Scans the extras added so far as well, so Black, Orange, Orange give five inks, with
        // Orange once at index 4.
        for (const auto& ink : inks)
            if (ink == name) known = true;
        if (!known) inks.push_back(name);
    }
    DeleteTempFiles();
}

CPDF_Doc CSEP_SepJob::Document() const { return Ctx().document; }
std::vector<std::string> CSEP_SepJob::InkNames() const { return Ctx().inks; }
unsigned CSEP_SepJob::InkCount() const { return static_cast<unsigned>(Ctx().inks.size()); }
std::string CSEP_SepJob::InkName(unsigned index) const { return Ctx().inks.at(index); }

int CSEP_SepJob::InkIndex(const std::string& name) const {
    const auto& inks = Ctx().inks;
    for (size_t i = 0; i < inks.size(); ++i)
        if (inks[i] == name) return static_cast<int>(i);
    return -1;
}

void CSEP_SepJob::AddTempFile(const GFIL_FileSpec& file) { Ctx().temporaryFiles.push_back(file); }
size_t CSEP_SepJob::TempFileCount() const { return Ctx().temporaryFiles.size(); }

void CSEP_SepJob::DeleteTempFiles() {
    auto& files = Ctx().temporaryFiles;
    for (auto& spec : files) {
        // Caught per file, so one failed deletion neither stops the others nor escapes through the
        // destructor, which also ends up here.
        try {
            if (!spec.IsNull() && spec->HasPath() && spec->Exists()) spec->Delete();
        } catch (const GLIB_Exception& e) {
            GLIB_OStringStream os;
            os << "Failed to delete temporary file: " << spec << " - " << e;
            GLIB_Trace(GLIB_TRACE_ERROR, os.str().c_str(), "CSEP_SepJobContext", 170);
        }
    }
    // Emptied even after a failure, so a file that could not be deleted is not tried again.
    files.clear();
}

GLOB_StreamData CSEP_SepJob::NewOutputStream(const GLOB_Object& filter, const GLOB_Object& decodeParms,
                                             bool encode) const {
    int mode = encode ? 1 : 0;
    if (!Ctx().useTempFiles) return GLOB_StreamData(filter, decodeParms, mode);
    // The file is made and opened in one exclusive step and removed when its
    // last user goes; the job removes what is left at its end or on failure.
    GFIL_File file = GFIL_CreateTempFile(GFIL_AccessReadWrite);
    // Registered before the stream is built, so the job still knows the file if that construction
    // throws. The cast is needed because AddTempFile is not const, yet only the shared context
    // changes.
    const_cast<CSEP_SepJob*>(this)->AddTempFile(file.GetFileSpec());
    return GLOB_StreamData(file, filter, decodeParms, mode);
}

void CSEP_SepJob::SetUseTempFiles(int32_t v) { Ctx().useTempFiles = v; }
int32_t CSEP_SepJob::UseTempFiles() const { return Ctx().useTempFiles; }
void CSEP_SepJob::SetDropMarkedContent(int32_t v) { Ctx().dropMarkedContent = v; }
int32_t CSEP_SepJob::DropMarkedContent() const { return Ctx().dropMarkedContent; }
void CSEP_SepJob::SetUseViewAlternates(int32_t v) { Ctx().useViewAlternates = v; }
int32_t CSEP_SepJob::UseViewAlternates() const { return Ctx().useViewAlternates; }
void CSEP_SepJob::SetStreamEncoding(int32_t v) { Ctx().streamEncoding = v; }
int32_t CSEP_SepJob::StreamEncoding() const { return Ctx().streamEncoding; }
void CSEP_SepJob::SetBufferSize(uint32_t v) { Ctx().bufferSize = v; }
uint32_t CSEP_SepJob::BufferSize() const { return Ctx().bufferSize; }

void CSEP_SepJob::SetProgressRange(double from, double to) { Ctx().monitor.Restart(from, to); }
void CSEP_SepJob::MonitorObject(const GLOB_Object& object) { Ctx().monitor.AddStreams(object); }
void CSEP_SepJob::SetProgressCallback(GNRC_CancelCallback* parent, double intervalSeconds) {
    Ctx().monitor.Prepare(parent, intervalSeconds);
}
bool CSEP_SepJob::IsCancelled() const { return Ctx().monitor.IsCancelled(); }
GLOB_DocProgressMonitor& CSEP_SepJob::Monitor() const { return Ctx().monitor; }

void CSEP_SepJob::AddWarning(const std::string& text) {
    GLIB_TRACE(GLIB_TRACE_WARNING, text);
    Ctx().warnings.push_back(text);
}
std::vector<std::string> CSEP_SepJob::Warnings() const { return Ctx().warnings; }
