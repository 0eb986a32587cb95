/*
 * Ties a shared, reference-counted document to its origin: a document open in the host, or a file.
 * A set m_avDoc marks the host's document, which is never saved or closed here. For a file, the
 * constructor opens it or starts a new document, and Release, run by the destructor and by
 * assignment, saves and closes it once no other holder shares it.
 */
#include "DMRG/DMRG_DocHolder.h"

#include "CPDF/CPDF_PDFL_Impl.h"
#include "DMRG/DMRG_Text.h"
#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_Paths.h"

namespace {

constexpr int kOpenReadOnly = 1;   // repair
constexpr int kOpenReadWrite = 3;  // repair, writable

TMPL_ReferenceCountPointer<CPDF_Doc> NewHostDoc() {
    TMPL_ReferenceCountPointer<CPDF_Doc> doc(new CPDF_Doc());
    CPDF_PDFL_NewDoc(*doc);
    return doc;
}

}  // namespace

DMRG_DocHolder::DMRG_DocHolder() : m_doc(NewHostDoc()), m_avDoc(0), m_readOnly(false) {}

DMRG_DocHolder::DMRG_DocHolder(AVDoc doc) : m_doc(new CPDF_Doc()), m_avDoc(doc), m_readOnly(false) {
    CPDF_PDFL_OpenPDDoc(*m_doc, XCHG_AVDocGetPDDoc(doc));
}

DMRG_DocHolder::DMRG_DocHolder(const GFIL_FileSpec& file, bool readOnly, bool tolerant)
    : m_doc(NewHostDoc()), m_avDoc(0), m_file(file), m_readOnly(readOnly) {
    // With readOnly set, a new document started here never reaches the file, because Save returns
    // early for such a holder.
    if (GFIL_HasPath(file) && file->Exists()) {
        try {
            m_doc->Open(file, readOnly ? kOpenReadOnly : kOpenReadWrite, "");
        } catch (const GLIB_Exception& e) {
            if (!tolerant) throw;
            GLIB_TRACE(GLIB_TRACE_WARNING, "The file " << file << " cannot be opened (" << e.GetDeveloperMessageNarrow()
                                                       << "); a new document takes its place");
            StartNewDocument();
        }
    } else {
        StartNewDocument();
    }
}

// A new document for the file, made in memory: the file is neither made nor
// emptied before the document is saved into it.
void DMRG_DocHolder::StartNewDocument() {
    m_doc->NewDocument();
    m_unsaved = true;
}

void DMRG_DocHolder::Save() {
    if (m_avDoc || !m_doc || !m_doc->IsValid() || !m_doc->IsOpen() || m_readOnly) return;
    if (m_unsaved) {
        // The first save of a new document has to name its file; after that the document belongs
        // to the file and a plain save is enough.
        m_doc->SaveAs(m_file, 4);
        m_unsaved = false;
    } else {
        m_doc->Save(4, true);
    }
}

DMRG_DocHolder::DMRG_DocHolder(const DMRG_DocHolder& other) = default;

DMRG_DocHolder& DMRG_DocHolder::operator=(const DMRG_DocHolder& other) {
    // Self-assignment must not reach Release: a sole holder would close its document and then copy
    // an emptied pointer. When both share one document, only the other fields need copying.
    if (this == &other || m_doc == other.m_doc) {
        m_avDoc = other.m_avDoc;
        m_file = other.m_file;
        m_readOnly = other.m_readOnly;
        m_unsaved = other.m_unsaved;
        return *this;
    }
    Release();
    m_doc = other.m_doc;
    m_avDoc = other.m_avDoc;
    m_file = other.m_file;
    m_readOnly = other.m_readOnly;
    m_unsaved = other.m_unsaved;
    return *this;
}

DMRG_DocHolder::~DMRG_DocHolder() { Release(); }

void DMRG_DocHolder::Release() {
    // The last holder of a file document saves and closes it.
    if (m_doc && m_doc.GetRefCount() < 2 && !m_avDoc && m_doc->IsValid() && m_doc->IsOpen()) {
        try {
            Save();
            m_doc->Close();
        } catch (const GLIB_Exception& e) {
            GLIB_TRACE(GLIB_TRACE_ERROR, "The document " << m_file << " could not be saved and closed: "
                                                         << e.GetDeveloperMessageNarrow());
            // A failed save skips the Close above, so closing is tried once more; a second failure
            // is swallowed because the destructor also runs this.
            try {
                m_doc->Close();
            } catch (...) {
            }
        }
    }
    m_doc.Release();
}

void DMRG_DocHolder::Discard() {
    if (m_avDoc || !m_doc || !m_doc->IsValid() || !m_doc->IsOpen()) return;
    // Copies share the document, so it is closed for them too.
    m_doc->Close();
}

std::string DMRG_DocHolder::GetName() const {
    if (m_avDoc) return XCHG_GetDocFileName(m_avDoc);
    return m_file ? GLIB_OsText(m_file.GetName()) : std::string();
}

std::string DMRG_DocHolder::GetPath() const {
    if (m_avDoc) return XCHG_GetDocPath(m_avDoc);
    return GLIB_OsText(GFIL_GetPath(m_file));
}

GFIL_FileSpec DMRG_DocHolder::GetFileSpec() const {
    // A holder of a host document has no m_file, so the spec is made from the host's path.
    if (m_avDoc) return GFIL_CopyFileSpec(GLIB_OsTextToWide(XCHG_GetDocPath(m_avDoc)));
    return m_file;
}

void DMRG_DocHolder::RefreshPages() const {
    if (!m_avDoc) return;
    PDDoc doc = XCHG_AVDocGetPDDoc(m_avDoc);
    const ASInt32 count = PDFL_PDDocGetNumPages(doc);
    for (ASInt32 i = 0; i < count; ++i) {
        PDPage page = PDFL_PDDocAcquirePage(doc, i);
        // Each acquired page must be released, also when the call throws.
        try {
            PDFL_PDPageContentsChanged(page);
        } catch (...) {
            PDFL_PDPageRelease(page);
            throw;
        }
        PDFL_PDPageRelease(page);
    }
}
