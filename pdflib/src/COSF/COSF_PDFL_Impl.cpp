/*
 * Carries out the document, object and stream calls of a GLOB document through the host's PDF
 * library. A document has a Cos document and, when it was made or opened as PDF, a PD document
 * above it; saving takes the PD layer when there is one, and security needs it. Create and Open
 * first close what is held and then own the new document, while a wrapped document stays the
 * host's and Close does not close it. Objects travel as two-word host handles, unpacked by CosOf
 * and wrapped by MakeObject. Failures are thrown as GLIB_Exception with a numeric code.
 */
#include "COSF/COSF_PDFL_Impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "COSF/COSF_ASPath.h"
#include "COSF/iCOSF_PDFL_StreamData.h"
#include "COSF/iCOSF_PDFL_StreamProc.h"
#include "GFIL/GFIL_File.h"
#include "GFIL/GFIL_FileSystem.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "PDFL/PDFL_ASCalls7.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "PDFL/PDFL_CosCalls7.h"
#include "PDFL/PDFL_DocWarningCalls.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "PDFL/PDFL_PDCalls7.h"

namespace {

// The message argument is a chain of stream operands, so texts and numbers can be joined with <<
// at the place of the throw.
#define COSF_THROW(code, msgexpr) GLIB_THROW(GLIB_Exception, code, msgexpr)

// The two words are the host's handle itself, so the result is only meaningful for objects that
// this implementation made.
inline CosObj CosOf(const GLOB_Object& obj) { return CosObj{obj.GetWord(0), obj.GetWord(1)}; }

// Host atoms are texts without NUL bytes. A name holding one would be cut
// at the NUL and become another name (two different keys one), so it cannot
// be stored in a host document: putting it is refused, and a lookup of it
// finds nothing, as no key of the document can hold it.
bool HoldsNul(const std::string& name) { return name.find('\0') != std::string::npos; }

// Only the part before the NUL goes into the message: a name of A, NUL, B is reported as /A#00...
void CheckName(const std::string& name) {
    if (HoldsNul(name))
        COSF_THROW(1151045, "The name /" << name.substr(0, name.find('\0'))
                                         << "#00... holds a NUL byte and cannot be stored in a host document");
}

// The check has to come first, because c_str() would hand the host only the part before a NUL.
ASAtom AtomOf(const std::string& name) {
    CheckName(name);
    return PDFL_ASAtomFromString(name.c_str());
}

std::string PathText(const GFIL_FileSpec& spec) { return GLIB_ToNarrow(GFIL_GetPath(spec)); }

// Opens the named file for the duration of a scope.
class ScopedFile {
public:
    ScopedFile(const GFIL_FileSpec& spec, int32_t mode) : m_spec(spec) {
        m_spec->Open(mode);
        m_file = GFIL_File(m_spec);
    }
    ~ScopedFile() {
        // The file object is dropped before its file is closed. The IsOpen test covers a file that
        // was closed within the scope.
        m_file = GFIL_File();
        if (m_spec->IsOpen()) m_spec->Close();
    }
    GFIL_File& File() { return m_file; }

private:
    GFIL_FileSpec m_spec;
    GFIL_File m_file;
};

void CreateEmptyFile(const GFIL_FileSpec& spec) {
    // CreateAlways also empties a file that exists already, so a caller that must keep the content
    // has to test for the file first, as SaveAs does.
    spec->Create(GFIL_AccessReadWrite | GFIL_CreateAlways);
    spec->Close();
}

// Removes a file that a failed operation made.
void RemoveQuietly(const GFIL_FileSpec& spec) {
    // SaveAs calls this while another exception is being handled; an error thrown from here would
    // take the place of the one that explains the failed save.
    try {
        if (!spec.IsNull() && spec->Exists()) spec->Delete();
    } catch (...) {
    }
}

// Keeps the text up to and including the first dash, so "%PDF-1.4" gives "%PDF-". A header without
// a dash comes back whole.
std::string HeaderPrefix(const std::string& header) {
    std::string::size_type dash = header.find('-');
    return dash == std::string::npos ? header : header.substr(0, dash + 1);
}

// A text shorter than the prefix compares as different, so "%PD" does not start with "%PDF-".
bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// Client data for the enumeration callbacks. The list has lost its type here, so a callback must
// cast it back to the very list type that its starting method passed in.
struct ListClient {
    COSF_PDFL_Impl* impl;
    void* list;
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction and the free functions.

COSF_PDFL_Impl::COSF_PDFL_Impl() : m_library(false) {}

// Wraps a Cos document that belongs to someone else. With m_ownsDoc false, Close only resets the
// state and leaves the host document open.
COSF_PDFL_Impl::COSF_PDFL_Impl(CosDoc cosDoc) : m_library(false), m_cosDoc(cosDoc), m_ownsDoc(false) {
    m_open = true;
    m_readOnly = true;
    m_saved = true;
}

// The unnamed int is not read; it only keeps this overload apart from the one for a CosDoc. Unlike
// there, the saved state is known here and comes from the host's flag for unsaved changes.
COSF_PDFL_Impl::COSF_PDFL_Impl(PDDoc pdDoc, int) : m_library(false), m_pdDoc(pdDoc), m_ownsDoc(false) {
    m_cosDoc = PDFL_PDDocGetCosDoc(pdDoc);
    m_open = true;
    m_readOnly = true;
    m_saved = (PDFL_PDDocGetFlags(pdDoc) & PDDocNeedsSave) == 0;
}

COSF_PDFL_Impl::~COSF_PDFL_Impl() {
    // A destructor must not throw, so a failed close is only traced.
    try {
        Close();
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "COSF_PDFL_Impl: closing the document failed: " << e);
    } catch (...) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "COSF_PDFL_Impl: closing the document failed");
    }
}

GLOB_Doc COSF_PDFL_Impl::NewDoc() { return GLOB_Doc(new COSF_PDFL_Impl()); }
GLOB_Doc COSF_PDFL_Impl::WrapPDDoc(PDDoc pdDoc) { return GLOB_Doc(new COSF_PDFL_Impl(pdDoc, 0)); }
GLOB_Doc COSF_PDFL_Impl::WrapCosDoc(CosDoc cosDoc) { return GLOB_Doc(new COSF_PDFL_Impl(cosDoc)); }

CosDoc COSF_PDFL_Impl::GetCosDoc(const GLOB_Doc& doc) {
    auto* impl = dynamic_cast<COSF_PDFL_Impl*>(doc.GetImpl());
    if (!impl) GLIB_FATAL("COSF_PDFL_Impl::GetCosDoc: the document is not over the host's Cos layer");
    return impl->m_cosDoc;
}

// Gives out the bare handle without a document check; WrapCosObj is the way back and does check.
PDFL_CosObj COSF_PDFL_Impl::GetCosObj(const GLOB_Object& obj) { return CosOf(obj); }

GLOB_Object COSF_PDFL_Impl::WrapCosObj(const GLOB_Doc& doc, PDFL_CosObj obj) {
    auto* impl = dynamic_cast<COSF_PDFL_Impl*>(doc.GetImpl());
    if (!impl) GLIB_FATAL("COSF_PDFL_Impl::WrapCosObj: the document is not over the host's Cos layer");
    // Only indirect objects, dictionaries and arrays are checked for their document. A direct
    // number or name can be wrapped for whichever document is given, and an owner of 0 is accepted
    // as well.
    bool check = PDFL_CosObjIsIndirect(obj) != 0;
    if (!check) {
        CosType t = PDFL_CosObjGetType(obj);
        check = t == CosDict || t == CosArray;
    }
    if (check) {
        CosDoc owner = PDFL_CosObjGetDoc(obj);
        if (owner != 0 && owner != impl->m_cosDoc)
            COSF_THROW(1127009, "GLOB_Doc does not match PDFL_CosObj's document");
    }
    return impl->MakeObject(obj);
}

// ---------------------------------------------------------------------------
// Documents.

void COSF_PDFL_Impl::CloseHeldFile() {
    if (!m_file) return;
    // The member is cleared before the host call, so that a close that throws is not tried again
    // on the same handle by a later Close or the destructor.
    ASFile file = m_file;
    m_file = 0;
    PDFL_ASFileClose(file);
}

void COSF_PDFL_Impl::Close() {
    // Kept key texts are found by the slots of this document's keys, and another document could
    // use the same slots for other names.
    ForgetKeys();
    if (m_ownsDoc) {
        if (m_pdDoc) {
            PDDoc pd = m_pdDoc;
            m_pdDoc = 0;
            // The Cos document belongs to the PD document and goes with it. Clearing it here keeps
            // the block below from closing it a second time.
            m_cosDoc = 0;
            PDFL_PDDocClose(pd);
        }
        if (m_cosDoc) {
            CosDoc cos = m_cosDoc;
            m_cosDoc = 0;
            PDFL_CosDocClose(cos);
        }
        CloseHeldFile();
    }
    m_open = false;
    m_readOnly = true;
}

bool COSF_PDFL_Impl::Create(const std::string& header, int flags) {
    // The old document is closed before the header is checked, so a refused header leaves the
    // object without an open document.
    Close();
    if (!HasValidHeader(header))
        COSF_THROW(1127006, "Invalid CosDoc header \"" << header << "\"; cannot Create() with this value");
    SetHeader(header);
    m_headerRaised = false;
    if (StartsWith(m_header, "%PDF-")) {
        PDDoc pd = PDFL_PDDocCreate();
        if (!pd) COSF_THROW(1127001, "Unable to create new PDF Document");
        m_pdDoc = pd;
        // Ownership is taken before the calls that follow, so that Close still frees the new
        // document when one of them throws.
        m_ownsDoc = true;
        m_cosDoc = PDFL_PDDocGetCosDoc(pd);
        char producer[64];
        GLIB_strncpy(producer, "Vorn Plenarix RUV", sizeof producer);
        PDFL_PDDocSetInfo(pd, "Producer", producer, static_cast<ASInt32>(std::strlen(producer)));
    } else {
        // Only the lowest bit of the flags reaches the host, and only for documents that are not
        // PDF.
        CosDoc cos = PDFL_CosDocCreate(static_cast<ASUns32>(flags & 1));
        if (!cos) COSF_THROW(1127001, "Unable to create new Cos Document");
        m_cosDoc = cos;
    }
    m_fileSpec = GFIL_FileSpec();
    m_open = true;
    m_readOnly = false;
    m_saved = false;
    m_ownsDoc = true;
    return true;
}

void COSF_PDFL_Impl::Create(const GFIL_FileSpec& spec, const std::string& header, int flags) {
    Create(header, flags);
    try {
        CreateEmptyFile(spec);
    } catch (const GLIB_Exception& e) {
        // The document already exists in memory at this point and is given up again, so a failed
        // call does not leave a half-made document open.
        Close();
        COSF_THROW(1127001, "Unable to create a new CosDoc for file \"" << PathText(spec) << "\"; " << e);
    }
    COSF_ASPath path;
    path.Set(spec, 0);
    ASFile file = 0;
    ASErrorCode error = PDFL_ASFileSysOpenFile(path.GetFileSys(), path.GetPath(), 7, &file);
    if (error != 0) {
        std::string text;
        // The host allocates this text, so it is copied and then released with the host's own free
        // function.
        if (char* di = PDFL_ASFileSysDIPathFromPath(path.GetFileSys(), path.GetPath(), 0)) {
            text = di;
            PDFL_ASfree(di);
        }
        Close();
        COSF_THROW(1127001, "Unable to create a new ASFile for file \"" << text << "\"; error: " << error);
    }
    // The file stays open in m_file until a save or Close. SavePDF takes the target path from it,
    // and SaveCos writes straight into it.
    m_file = file;
    PDFL_ASFileSetEOF(file, 0);
    m_fileSpec = spec;
    m_open = true;
    m_readOnly = false;
    m_saved = false;
}

void COSF_PDFL_Impl::Open(const GFIL_FileSpec& spec, int flags, const std::string& password) {
    Close();
    const std::string path = PathText(spec);
    if (spec.IsNull() || !spec->HasPath() || !spec->IsFile())
        COSF_THROW(1127002, "Unable to open an existing CosDoc for file \"" << path << "\"; the file doesn't exist");
    bool writable = (flags & kOpenWritable) != 0;
    // Set before the open is tried, but m_open and m_fileSpec follow only at the end, so after a
    // failure the object still counts as closed.
    m_readOnly = !writable;

    // The header, read through the file system; the file is not changed.
    char bytes[32] = {};
    try {
        // The file is opened with the access that is wanted later, so a file that cannot be
        // written fails here, before the host is asked to open it.
        ScopedFile file(spec, writable ? GFIL_AccessReadWrite : (GFIL_AccessRead | GFIL_AccessShared));
        // One byte less than the buffer, which leaves room for the NUL set below; the header text
        // then ends at the first NUL.
        uint32_t count = 31;
        file.File().Read(bytes, count);
        bytes[std::min<uint32_t>(count, 31)] = '\0';
    } catch (const GLIB_Exception& e) {
        COSF_THROW(1127002, "Unable to open an existing CosDoc for file \"" << path << "\"; " << e);
    }
    std::string header(bytes);
    if (!HasValidHeader(header))
        COSF_THROW(1127005, "File header \"" << header << "\" doesn't look like a CosDoc; cannot open file \"" << path
                                             << "\"");
    SetHeader(header);
    m_headerRaised = false;
    if (StartsWith(m_header, "%PDF-") && writable &&
        (StartsWith(m_header, "%PDF-1.2") || StartsWith(m_header, "%PDF-1.1") || StartsWith(m_header, "%PDF-1.0"))) {
        // An older header counts as 1.3 from now on; the next save writes it.
        m_header = "%PDF-1.3";
        m_headerRaised = true;
    }

    COSF_ASPath asPath;
    asPath.Set(spec, 0);
    std::string pdfFailure;
    if (StartsWith(m_header, "%PDF-") && !(flags & kOpenAsCos)) {
        try {
            // The password pointer is handed to the authorization callback as client data. It is
            // needed only while this call runs, so the caller's string lives long enough.
            m_pdDoc = PDFL_PDDocOpenEx(asPath.GetPath(), asPath.GetFileSys(), &COSF_PDFL_Impl::OpenAuthorizationProc,
                                       const_cast<char*>(password.c_str()), static_cast<ASBool>(flags & kOpenRepair));
            m_ownsDoc = true;
            m_cosDoc = PDFL_PDDocGetCosDoc(m_pdDoc);
        } catch (const GLIB_Exception& e) {
            // The handle is set here only when the open worked and the step after it threw. A
            // failure of this cleanup is swallowed, so that the first error remains the one
            // reported.
            if (m_pdDoc) {
                PDDoc pd = m_pdDoc;
                m_pdDoc = 0;
                try {
                    PDFL_PDDocClose(pd);
                } catch (...) {
                }
            }
            m_cosDoc = 0;
            // SetDocSecurity uses this code for refused passwords. Such an error goes to the
            // caller as it is, since reading the file at the Cos level would hide it.
            if (e.GetCode() == 1127003) throw;
            pdfFailure = e.GetDeveloperMessageNarrow();
            // The text also serves as a flag: a non-empty one tells the code below that the PDF
            // open was tried and failed, so an error without a message still has to leave
            // something in it.
            if (pdfFailure.empty()) pdfFailure = "error " + std::to_string(e.GetCode());
        }
    }
    if (!m_pdDoc) {
        CosDocOpenParamsRec params{};
        params.size = sizeof params;
        params.openFlags = static_cast<ASUns32>(flags & kOpenRepair);
        params.fileSys = asPath.GetFileSys();
        params.pathName = asPath.GetPath();
        // The parameter record keeps only a pointer, so the prefix needs a variable that lives
        // until the open has returned.
        std::string prefix = HeaderPrefix(m_header);
        params.headerString = prefix.c_str();
        // Empty means that the PDF layer was not tried, because of another header or kOpenAsCos.
        // Errors of the Cos open then reach the caller unchanged.
        if (pdfFailure.empty()) {
            m_cosDoc = PDFL_CosDocOpenWithParams(&params);
        } else {
            // The file could not be opened as a PDF document: it is read at the
            // Cos level, and when that fails too, both causes are told.
            try {
                m_cosDoc = PDFL_CosDocOpenWithParams(&params);
            } catch (const GLIB_Exception& e) {
                COSF_THROW(1127002, "Unable to open an existing CosDoc for file \""
                                        << path << "\"; opening it as a PDF document failed: " << pdfFailure
                                        << "; opening it as a Cos document failed: "
                                        << e.GetDeveloperMessageNarrow());
            }
            GLIB_TRACE(GLIB_TRACE_WARNING, "The file \"" << path << "\" is opened without its PDF layer; " << pdfFailure);
        }
    }
    if (!m_cosDoc) COSF_THROW(1127002, "Unable to open an existing CosDoc for file \"" << path << "\"");
    m_fileSpec = spec;
    m_open = true;
    m_saved = true;
    m_ownsDoc = true;
}

ASBool COSF_PDFL_Impl::OpenAuthorizationProc(PDDoc doc, void* clientData) {
    return PDFL_ExceptionHandler::Guard("COSF_PDFL_Impl", "OpenAuthorizationProc", [&]() -> ASBool {
        // The client data is the password given to Open. Only the open permission is asked for,
        // and the result is nonzero when the host grants it.
        ASInt32 granted = PDFL_PDDocAuthorize(doc, pdPermOpen, clientData);
        return static_cast<ASBool>(granted & pdPermOpen);
    });
}

GLOB_Object COSF_PDFL_Impl::GetRoot() { return MakeObject(PDFL_CosDocGetRoot(m_cosDoc)); }
GLOB_Object COSF_PDFL_Impl::GetInfoDict() { return MakeObject(PDFL_CosDocGetInfoDict(m_cosDoc)); }

// Turns the host's bits for what is allowed into bits for what is denied, each one place lower.
// Host bits 0x2C lack 0x02 and 0x10, which gives 0x09. A document without a PD layer reports no
// restrictions.
int COSF_PDFL_Impl::GetPermissions() {
    if (!m_pdDoc) return 0;
    ASInt32 p = PDFL_PDDocGetPermissions(m_pdDoc);
    int restrictions = 0;
    if (!(p & 0x02)) restrictions |= 0x01;
    if (!(p & 0x04)) restrictions |= 0x02;
    if (!(p & 0x08)) restrictions |= 0x04;
    if (!(p & 0x10)) restrictions |= 0x08;
    if (!(p & 0x20)) restrictions |= 0x10;
    return restrictions;
}

void COSF_PDFL_Impl::SetInfo(const std::string& key, const std::string& text) {
    // The key goes to the host as a C string and would be cut at a NUL. The text is passed with
    // its length, so it needs no such check.
    CheckName(key);
    PDFL_PDDocSetInfo(m_pdDoc, key.c_str(), text.data(), static_cast<ASInt32>(text.size()));
}

void COSF_PDFL_Impl::SetTrapped(const std::string& text) {
    ASAtom atom = ASAtomNull;
    // An existing atom is looked up first and a new one made only for an unknown text; an empty
    // text keeps the null atom.
    if (!text.empty() && !PDFL_ASAtomExistsForString(text.c_str(), &atom)) atom = AtomOf(text);
    PDFL_PDDocSetInfo(m_pdDoc, "Trapped", text.data(), static_cast<ASInt32>(text.size()));
    PDFL_PDDocSetTrapped(m_pdDoc, atom);
}

GLOB_ObjectID COSF_PDFL_Impl::GetObjectID(const GLOB_Object& obj) {
    CosObj o = CosOf(obj);
    // A direct object has no number of its own, and -1 for both parts marks that.
    if (!PDFL_CosObjIsIndirect(o)) return GLOB_ObjectID(-1, -1);
    return GLOB_ObjectID(PDFL_CosObjGetID(o), static_cast<int32_t>(PDFL_CosObjGetGeneration(o)));
}

// ---------------------------------------------------------------------------
// Versions and saving.

void COSF_PDFL_Impl::VersionNumbers(int version, ASInt16& major, ASInt16& minor) {
    // Index 0 is only a filler. Version 4 means 1.3 and version 5 means 1.5, so no number stands
    // for 1.4. A version outside 1 to 5 gives 0.0, and one other than 0 is also traced.
    static const ASInt16 kMinor[] = {0, 0, 1, 2, 3, 5};
    if (version >= 1 && version <= 5) {
        major = 1;
        minor = kMinor[version];
        return;
    }
    if (version != 0) GLIB_TRACE(GLIB_TRACE_WARNING, "Unexpected PDF header version, using default");
    major = 0;
    minor = 0;
}

std::string COSF_PDFL_Impl::PDFHeaderFor(int version) {
    static const char* const kHeaders[] = {"", "%PDF-1.0", "%PDF-1.1", "%PDF-1.2", "%PDF-1.3", "%PDF-1.5"};
    if (version >= 1 && version <= 5) return kHeaders[version];
    if (version != 0) GLIB_TRACE(GLIB_TRACE_WARNING, "Unexpected PDF header version, using default");
    return std::string();
}

std::string COSF_PDFL_Impl::CosHeaderFor(int version) const {
    static const char* const kVersions[] = {"", "1.0", "1.1", "1.2", "1.3", "1.5"};
    // The kind of file is kept and only the number changes: "%FDF-1.2" with version 4 becomes
    // "%FDF-1.3". With version 0 the current header is used again, including one that Open raised
    // to 1.3.
    if (version >= 1 && version <= 5) return HeaderPrefix(m_header) + kVersions[version];
    if (version != 0) GLIB_TRACE(GLIB_TRACE_WARNING, "Unexpected PDF header version, using default");
    return m_header;
}

void COSF_PDFL_Impl::Save(int version, bool fullSave) {
    if (m_pdDoc)
        SavePDF(version, fullSave);
    else
        SaveCos(version);
}

void COSF_PDFL_Impl::SavePDF(int version, bool fullSave) {
    ASInt16 curMajor = 0, curMinor = 0;
    PDFL_PDDocGetVersion(m_pdDoc, &curMajor, &curMinor);
    PDDocSaveParamsRec params{};
    params.size = sizeof params;
    VersionNumbers(version, params.major, params.minor);
    // A raised header exists only in m_header so far; without this the host would be given 0.0
    // instead of the 1.3 promised when the file was opened.
    if (version == 0 && m_headerRaised) {
        params.major = 1;
        params.minor = 3;
    }
    COSF_ASPath path;
    if (m_file) {
        // The path has to be taken from the file while it is open, and the file is closed before
        // the host saves to that path. The adopted path lives until the end of this method, past
        // the save that uses it.
        ASPathName p = PDFL_ASFileAcquirePathName(m_file);
        path.Adopt(p, PDFL_ASFileGetFileSys(m_file));
        CloseHeldFile();
        params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
        params.newPath = path.GetPath();
    } else if (fullSave || (PDFL_PDDocGetFlags(m_pdDoc) & PDDocRequiresFullSave) || params.major != curMajor ||
               params.minor != curMinor) {
        // A full save goes back to the file the document came from. When no reason for one
        // applies, as for a 1.3 document saved with version 4, the flags stay 0 and no path is
        // given.
        ASFile file = PDFL_PDDocGetFile(m_pdDoc);
        ASPathName p = PDFL_ASFileAcquirePathName(file);
        path.Adopt(p, PDFL_ASFileGetFileSys(file));
        params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
        params.newPath = path.GetPath();
    }
    PDFL_PDDocSaveWithParams(m_pdDoc, &params);
    // The header and the flags change only after the save has returned, so a save that throws
    // leaves them as they were.
    if (version >= 1 && version <= 5) m_header = PDFHeaderFor(version);
    m_headerRaised = false;
    m_saved = true;
}

void COSF_PDFL_Impl::SaveCos(int version) {
    // The record points into this string, so it must outlive the call; m_header takes its value
    // only once the save has worked.
    std::string header = CosHeaderFor(version);
    CosDocSaveParamsRec params{};
    params.size = sizeof params;
    params.header = header.c_str();
    PDFL_CosDocSaveWithParams(m_cosDoc, m_file, 11, &params);
    m_header = header;
    m_saved = true;
}

void COSF_PDFL_Impl::SaveAs(const GFIL_FileSpec& spec, int version) {
    const std::string pathText = PathText(spec);
    // A file made here for the save is removed again when the save fails, so
    // that a failed save leaves nothing behind.
    bool created = false;
    // An existing file is left alone here and is not marked as created, so a failed save never
    // deletes a file that was there before.
    if (spec.IsNull() || !spec->HasPath() || !spec->Exists()) {
        try {
            CreateEmptyFile(spec);
            created = true;
        } catch (const GLIB_Exception& e) {
            COSF_THROW(1127001, "Unable to save-as a CosDoc for file \"" << pathText << "\"; " << e);
        }
    }
    try {
        COSF_ASPath path;
        path.Set(spec, 0);
        if (m_pdDoc) {
            // The file held since Create is no longer the target, as the host writes to the new
            // path by itself.
            CloseHeldFile();
            PDDocSaveParamsRec params{};
            params.size = sizeof params;
            params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
            params.newPath = path.GetPath();
            VersionNumbers(version, params.major, params.minor);
            if (version == 0 && m_headerRaised) {
                params.major = 1;
                params.minor = 3;
            }
            PDFL_PDDocSaveWithParams(m_pdDoc, &params);
            if (version >= 1 && version <= 5) m_header = PDFHeaderFor(version);
            m_headerRaised = false;
        } else {
            // Tells two cases apart. A document with a held file simply goes on with the new file
            // in its place, while one opened from a path is closed and opened again on the new
            // file, so that later reads come from there.
            bool reopen = true;
            if (m_file) {
                CloseHeldFile();
                reopen = false;
            }
            ASFile file = 0;
            ASErrorCode error = PDFL_ASFileSysOpenFile(path.GetFileSys(), path.GetPath(), 7, &file);
            if (error != 0)
                COSF_THROW(1127001, "Unable to create a new ASFile for file \"" << pathText << "\"; error: " << error);
            // The host replaces the file's content only when the save
            // succeeds; the file is not emptied beforehand.
            m_file = file;
            std::string header = CosHeaderFor(version);
            CosDocSaveParamsRec params{};
            params.size = sizeof params;
            params.header = header.c_str();
            try {
                PDFL_CosDocSaveToFile(m_cosDoc, file, 11, &params);
            } catch (...) {
                // The file is closed before the error goes on, because the outer handler may
                // delete it.
                CloseHeldFile();
                throw;
            }
            m_header = header;
            // m_fileSpec is still the old file here. A document that was created in memory has no
            // path in it and stays open as it is.
            if (reopen && iGLOB_SpecHasPath(m_fileSpec)) {
                Close();
                CosDocOpenParamsRec open{};
                // Taken before the open for the same reason as in Open: the record only points to
                // it. The path object was made outside this block and survives the Close above.
                std::string prefix = HeaderPrefix(m_header);
                open.size = sizeof open;
                open.openFlags = 1;
                open.fileSys = path.GetFileSys();
                open.pathName = path.GetPath();
                open.headerString = prefix.c_str();
                m_cosDoc = PDFL_CosDocOpenWithParams(&open);
                if (!m_cosDoc)
                    COSF_THROW(1127002, "Unable to open an existing CosDoc for file \"" << pathText << "\"");
                m_open = true;
                m_ownsDoc = true;
            }
        }
    } catch (...) {
        if (created) RemoveQuietly(spec);
        throw;
    }
    m_saved = true;
    // Set last, because the test for reopening needs the old value and a failed save must keep it.
    m_fileSpec = spec;
}

void COSF_PDFL_Impl::SetDocSecurity(const std::string& userPassword, const std::string& ownerPassword,
                                    int permissions, const std::string& currentOwnerPassword) {
    if (!m_pdDoc) return;
    // A password that the record cannot hold whole is refused, never cut.
    if (userPassword.size() > 255 || ownerPassword.size() > 255)
        COSF_THROW(1127003, "Unable to change security; a password longer than 255 characters is refused.");
    // The current owner password is asked for only when the document restricts something; one
    // without restrictions can be changed freely.
    if (GetPermissions() != 0) {
        ASInt32 granted = PDFL_PDDocAuthorize(m_pdDoc, pdPermSecure, const_cast<char*>(currentOwnerPassword.c_str()));
        if (!(granted & pdPermSecure))
            COSF_THROW(1127003, "Unable to change security; The owner password is required for this action.");
    }
    // No passwords and no restrictions together mean that the protection is to be removed, which a
    // null crypt handler does.
    if (userPassword.empty() && ownerPassword.empty() && permissions == 0) {
        PDFL_PDDocSetNewCryptHandler(m_pdDoc, ASAtomNull);
        return;
    }
    PDFL_PDDocSetNewCryptHandler(m_pdDoc, PDFL_ASAtomFromString("Standard"));
    auto* data = static_cast<StdSecurityDataRec*>(PDFL_PDDocNewSecurityData(m_pdDoc));
    if (!data)
        COSF_THROW(1127003, "Unable to create a new PDFL_StdSecurityData record; "
                                << "PDFL_PDDocNewSecurityData() returned NULL.");
    // The record is cleared first and its size set afterwards; the other order would wipe the size
    // again.
    std::memset(data, 0, sizeof(StdSecurityDataRec));
    data->size = sizeof(StdSecurityDataRec);
    if (!userPassword.empty()) {
        data->newUserPW = 1;
        data->hasUserPW = 1;
        // One byte more than the length copies the closing NUL as well; the limit of 255 checked
        // above keeps this within 256 bytes.
        std::memcpy(data->userPW, userPassword.c_str(), userPassword.size() + 1);
    }
    if (!ownerPassword.empty()) {
        data->newOwnerPW = 1;
        data->hasOwnerPW = 1;
        std::memcpy(data->ownerPW, ownerPassword.c_str(), ownerPassword.size() + 1);
    }
    // Starts with everything allowed and clears one host bit per restriction, the reverse of
    // GetPermissions. Restrictions 0x06 clear 0x04 and 0x08, which gives 0xFFFFFFF3.
    ASUns32 perms = 0xFFFFFFFFu;
    if (permissions & 0x02) perms &= ~0x04u;
    if (permissions & 0x04) perms &= ~0x08u;
    if (permissions & 0x08) perms &= ~0x10u;
    if (permissions & 0x10) perms &= ~0x20u;
    data->perms = perms;
    PDFL_PDDocSetNewSecurityData(m_pdDoc, data);
    // SavePDF looks at this flag. New encryption affects the strings and streams already in the
    // file, so appending only the changes would not do.
    PDFL_PDDocSetFlags(m_pdDoc, PDDocRequiresFullSave);
}

// ---------------------------------------------------------------------------
// Objects.

GLOB_Object COSF_PDFL_Impl::NewNull() { return MakeObject(PDFL_CosNewNull()); }

GLOB_Object COSF_PDFL_Impl::NewInteger(int32_t value, bool indirect) {
    return MakeObject(PDFL_CosNewInteger(m_cosDoc, indirect ? 1 : 0, value));
}

GLOB_Object COSF_PDFL_Impl::NewBoolean(bool value, bool indirect) {
    return MakeObject(PDFL_CosNewBoolean(m_cosDoc, indirect ? 1 : 0, value ? 1 : 0));
}

GLOB_Object COSF_PDFL_Impl::NewReal(double value, bool indirect) {
    // At full precision: a 16.16 fixed value would clamp magnitudes beyond
    // 32768 and round to 1/65536.
    return MakeObject(PDFL_CosNewDouble(m_cosDoc, indirect ? 1 : 0, value));
}

GLOB_Object COSF_PDFL_Impl::NewName(const std::string& name, bool indirect) {
    return MakeObject(PDFL_CosNewName(m_cosDoc, indirect ? 1 : 0, AtomOf(name)));
}

GLOB_Object COSF_PDFL_Impl::NewString(const std::string& bytes, bool indirect) {
    return MakeObject(
        PDFL_CosNewString(m_cosDoc, indirect ? 1 : 0, bytes.data(), static_cast<ASInt32>(bytes.size())));
}

GLOB_Object COSF_PDFL_Impl::NewArray(int size, bool indirect) {
    return MakeObject(PDFL_CosNewArray(m_cosDoc, indirect ? 1 : 0, size));
}

GLOB_Object COSF_PDFL_Impl::NewDict(int size, bool indirect) {
    return MakeObject(PDFL_CosNewDict(m_cosDoc, indirect ? 1 : 0, size));
}

bool COSF_PDFL_Impl::IsIndirect(const GLOB_Object& obj) { return PDFL_CosObjIsIndirect(CosOf(obj)) != 0; }

int COSF_PDFL_Impl::GetType(const GLOB_Object& obj) {
    CosType t = PDFL_CosObjGetType(CosOf(obj));
    switch (t) {
        case CosNull:
            return GLOB_TypeNull;
        case CosInteger:
            return GLOB_TypeInteger;
        // The host has one type for real numbers and calls it fixed; the value itself is still
        // read as a double by GetReal.
        case CosFixed:
            return GLOB_TypeReal;
        case CosBoolean:
            return GLOB_TypeBoolean;
        case CosName:
            return GLOB_TypeName;
        case CosString:
            return GLOB_TypeString;
        case CosDict:
            return GLOB_TypeDict;
        case CosArray:
            return GLOB_TypeArray;
        case CosStream:
            return GLOB_TypeStream;
        default:
            GLIB_FATAL("Unrecognized PDFL CosType: " << t);
    }
}

int32_t COSF_PDFL_Impl::GetInteger(const GLOB_Object& obj) { return PDFL_CosIntegerValue(CosOf(obj)); }
bool COSF_PDFL_Impl::GetBoolean(const GLOB_Object& obj) { return PDFL_CosBooleanValue(CosOf(obj)) != 0; }

double COSF_PDFL_Impl::GetReal(const GLOB_Object& obj) {
    // The number the document holds, at full precision: the 16.16 fixed
    // value would clamp magnitudes beyond 32768.
    return PDFL_CosDoubleValue(CosOf(obj));
}

std::string COSF_PDFL_Impl::GetName(const GLOB_Object& obj) {
    const char* text = NameText(CosOf(obj));
    return text ? std::string(text) : std::string();
}

std::string COSF_PDFL_Impl::GetString(const GLOB_Object& obj) {
    ASInt32 count = 0;
    const char* bytes = PDFL_CosStringValue(CosOf(obj), &count);
    // The bytes are copied by count, so a string holding NUL bytes comes back whole.
    if (!bytes || count <= 0) return std::string();
    return std::string(bytes, static_cast<size_t>(count));
}

GLOB_Object COSF_PDFL_Impl::DictGet(const GLOB_Object& dict, const std::string& key) {
    // A null object is the same answer the caller gets for a key that is not there. Without this
    // test AtomOf would throw on a mere lookup.
    if (HoldsNul(key)) return MakeObject(PDFL_CosNewNull());
    return MakeObject(PDFL_CosDictGet(CosOf(dict), AtomOf(key)));
}

GLOB_Object COSF_PDFL_Impl::ArrayGet(const GLOB_Object& array, int index) {
    return MakeObject(PDFL_CosArrayGet(CosOf(array), index));
}

void COSF_PDFL_Impl::ArrayInsert(const GLOB_Object& array, int index, const GLOB_Object& value) {
    PDFL_CosArrayInsert(CosOf(array), index, CosOf(value));
}

int COSF_PDFL_Impl::ArrayLength(const GLOB_Object& array) { return PDFL_CosArrayLength(CosOf(array)); }

void COSF_PDFL_Impl::DictPut(const GLOB_Object& dict, const std::string& key, const GLOB_Object& value) {
    PDFL_CosDictPut(CosOf(dict), AtomOf(key), CosOf(value));
}

void COSF_PDFL_Impl::ArrayPut(const GLOB_Object& array, int index, const GLOB_Object& value) {
    PDFL_CosArrayPut(CosOf(array), index, CosOf(value));
}

void COSF_PDFL_Impl::DictRemove(const GLOB_Object& dict, const std::string& key) {
    CosObj d = CosOf(dict);
    // For a stream the entry is removed from its dictionary.
    if (PDFL_CosObjGetType(d) == CosStream) d = PDFL_CosStreamDict(d);
    if (!HoldsNul(key)) PDFL_CosDictRemove(d, AtomOf(key));
}

void COSF_PDFL_Impl::ArrayRemove(const GLOB_Object& array, int index) { PDFL_CosArrayRemoveNth(CosOf(array), index); }

bool COSF_PDFL_Impl::DictLookup(const GLOB_Object& dict, const std::string& key, GLOB_Object& out) {
    if (HoldsNul(key)) return false;
    CosObj v = PDFL_CosDictGet(CosOf(dict), AtomOf(key));
    // A key whose value is null counts as missing. The output is then left untouched, which
    // GetStreamData relies on.
    if (PDFL_CosObjGetType(v) == CosNull) return false;
    out = MakeObject(v);
    return true;
}

bool COSF_PDFL_Impl::DictKnown(const GLOB_Object& dict, const std::string& key) {
    return !HoldsNul(key) && PDFL_CosDictKnown(CosOf(dict), AtomOf(key)) != 0;
}

// Lets the enumerating methods below take a stream as well as a dictionary.
CosObj COSF_PDFL_Impl::DictOf(const GLOB_Object& obj) {
    CosObj o = CosOf(obj);
    if (PDFL_CosObjGetType(o) == CosStream) o = PDFL_CosStreamDict(o);
    return o;
}

const char* COSF_PDFL_Impl::NameText(CosObj name) {
    ASAtom atom = PDFL_CosNameValue(name);
    // The table is indexed by the atom number and keeps the host's pointers, not copies, so it
    // depends on an atom's text staying where it is.
    if (atom < m_atomTexts.size() && m_atomTexts[atom]) return m_atomTexts[atom];
    const char* text = PDFL_ASAtomGetString(atom);
    if (!text) return nullptr;
    // Grows to at least twice the size, so that rising atom numbers do not cause a resize one by
    // one. A table of 100 entries grows to 200 for atom 100, but to 1001 for atom 1000.
    if (atom >= m_atomTexts.size()) m_atomTexts.resize(std::max<size_t>(size_t(atom) + 1, m_atomTexts.size() * 2));
    m_atomTexts[atom] = text;
    return text;
}

const char* COSF_PDFL_Impl::KeyText(CosObj key) {
    if (!KeepsKeysOf(key)) return NameText(key);
    // The mask picks an entry from the low bits of the key's slot, which works only while the
    // table size is a power of two. With 8 entries, slots 13 and 21 share entry 5, and the later
    // one replaces the earlier.
    KeptKey& kept = m_keyTexts[key.b & (m_keyTexts.size() - 1)];
    // The slot comparison catches such a shared entry, and the text test catches one that was not
    // filled yet but happens to match the slot.
    if (kept.slot == key.b && kept.text) return kept.text;
    const char* text = NameText(key);
    if (text) kept = KeptKey{key.b, text};
    return text;
}

ASBool COSF_PDFL_Impl::CountKeysEnumProc(CosObj, CosObj, void* clientData) {
    return PDFL_ExceptionHandler::Guard("COSF_PDFL_Impl", "CountKeysEnumProc", [&]() -> ASBool {
        // The host calls this once per entry, and returning 1 asks for the next; a 0 would end the
        // enumeration and make the count too small.
        ++*static_cast<int*>(clientData);
        return 1;
    });
}

ASBool COSF_PDFL_Impl::GetKeysEnumProc(CosObj key, CosObj, void* clientData) {
    return PDFL_ExceptionHandler::Guard("COSF_PDFL_Impl", "GetKeysEnumProc", [&]() -> ASBool {
        auto* client = static_cast<ListClient*>(clientData);
        const char* text = client->impl->KeyText(key);
        // A key without text is still listed, as an empty one, so the list has as many entries as
        // the dictionary.
        static_cast<GLOB_KeyList*>(client->list)->emplace_back(text ? text : "");
        return 1;
    });
}

ASBool COSF_PDFL_Impl::GetKeyValuesEnumProc(CosObj key, CosObj value, void* clientData) {
    return PDFL_ExceptionHandler::Guard("COSF_PDFL_Impl", "GetKeyValuesEnumProc", [&]() -> ASBool {
        auto* client = static_cast<ListClient*>(clientData);
        const char* text = client->impl->KeyText(key);
        static_cast<GLOB_KeyValueList*>(client->list)
            ->emplace_back(text ? text : "", client->impl->MakeObject(value));
        return 1;
    });
}

ASBool COSF_PDFL_Impl::GetValuesEnumProc(CosObj, CosObj value, void* clientData) {
    return PDFL_ExceptionHandler::Guard("COSF_PDFL_Impl", "GetValuesEnumProc", [&]() -> ASBool {
        auto* client = static_cast<ListClient*>(clientData);
        static_cast<GLOB_ObjectList*>(client->list)->push_back(client->impl->MakeObject(value));
        return 1;
    });
}

int COSF_PDFL_Impl::CountKeys(const GLOB_Object& dict) {
    int count = 0;
    PDFL_CosObjEnum(DictOf(dict), &COSF_PDFL_Impl::CountKeysEnumProc, &count);
    return count;
}

void COSF_PDFL_Impl::GetKeys(const GLOB_Object& dict, GLOB_KeyList& out, bool unsorted) {
    CosObj d = DictOf(dict);
    out.clear();
    ListClient client{this, &out};
    PDFL_CosObjEnum(d, &COSF_PDFL_Impl::GetKeysEnumProc, &client);
    // The host's enumeration order is not sorted by name. Callers that do not care can skip the
    // sort, which goes by byte values, so "Z" comes before "a".
    if (!unsorted) std::sort(out.begin(), out.end());
}

void COSF_PDFL_Impl::GetKeyValues(const GLOB_Object& dict, GLOB_KeyValueList& out, bool unsorted) {
    CosObj d = DictOf(dict);
    out.clear();
    ListClient client{this, &out};
    PDFL_CosObjEnum(d, &COSF_PDFL_Impl::GetKeyValuesEnumProc, &client);
    // Only the keys are compared, as the values need not have an order; entries with equal keys
    // keep the order in which the host gave them.
    if (!unsorted)
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void COSF_PDFL_Impl::GetValues(const GLOB_Object& dict, GLOB_ObjectList& out) {
    CosObj d = DictOf(dict);
    out.clear();
    ListClient client{this, &out};
    PDFL_CosObjEnum(d, &COSF_PDFL_Impl::GetValuesEnumProc, &client);
}

GLOB_Object COSF_PDFL_Impl::GetStreamDict(const GLOB_Object& stream) {
    return MakeObject(PDFL_CosStreamDict(CosOf(stream)));
}

int COSF_PDFL_Impl::GetStreamPos(const GLOB_Object& stream) { return PDFL_CosStreamPos(CosOf(stream)); }
int COSF_PDFL_Impl::GetStreamLength(const GLOB_Object& stream) { return PDFL_CosStreamLength(CosOf(stream)); }

std::vector<std::string> COSF_PDFL_Impl::GetWarnings() {
    std::vector<std::string> out;
    // The warning calls need a host table that may be absent; the list is then empty instead of
    // the calls being made.
    if (!m_cosDoc || !PDFL_HostTables::s_docWarnings) return out;
    ASInt32 count = PDFL_CosDocGetWarningCount(m_cosDoc);
    for (ASInt32 i = 0; i < count; ++i) {
        // The first call, without a buffer, only asks for the length. For 5 characters the second
        // call gets 6 bytes, and the last one, the terminator, is cut off afterwards. A negative
        // length gives an empty text.
        ASInt32 length = PDFL_CosDocGetWarning(m_cosDoc, i, nullptr, 0);
        std::string text(static_cast<size_t>(length < 0 ? 0 : length) + 1, '\0');
        PDFL_CosDocGetWarning(m_cosDoc, i, text.data(), static_cast<ASInt32>(text.size()));
        text.resize(text.size() - 1);
        out.push_back(std::move(text));
    }
    return out;
}

bool COSF_PDFL_Impl::IsEqual(const GLOB_Object& a, const GLOB_Object& b) {
    return PDFL_CosObjEqual(CosOf(a), CosOf(b)) != 0;
}

// ---------------------------------------------------------------------------
// Streams.

GLOB_StreamData COSF_PDFL_Impl::GetStreamData(const GLOB_Object& stream) {
    GLOB_Object filter;
    GLOB_Object decodeParms;
    // The results are ignored on purpose: for a missing entry the handle stays null, and the
    // stream data receives it that way.
    DictLookup(stream, "Filter", filter);
    DictLookup(stream, "DecodeParms", decodeParms);
    return iCOSF_PDFL_StreamData(CosOf(stream), filter, decodeParms, &GetDispatcher());
}

GLOB_Object COSF_PDFL_Impl::NewStream(const GLOB_StreamData& data, const GLOB_Object& dict) {
    // The bridge feeds the data to the host, so it must exist until PDFL_CosNewStream has
    // returned.
    iCOSF_PDFL_StreamProc bridge(data);
    ASInt32 length = -1;
    if (data.IsDecodedLengthKnown()) {
        std::int64_t n = data.GetDecodedLength();
        // The host takes a 32-bit length. One beyond 2147483647 is passed as -1, just like an
        // unknown one, rather than being cut to a wrong number.
        length = n > 0x7FFFFFFF ? -1 : static_cast<ASInt32>(n);
    }
    GLOB_Object filter = data.GetFilter();
    GLOB_Object decodeParms = data.GetDecodeParms();
    bool decoded = filter.IsNullHandle() || filter.GetType() == GLOB_TypeNull;
    // The entries below are put into a copy, so the caller's dictionary does not receive them.
    GLOB_Object attributes = dict.IsNullHandle() ? NewDict(2, false) : Copy(dict, 0);
    // The data's own filter replaces one that came with the dictionary. Data without a filter puts
    // null there, which in PDF equals a missing entry, so a leftover filter cannot describe bytes
    // it does not fit.
    DictPut(attributes, "Filter", filter.IsNullHandle() ? NewNull() : Copy(filter, 1));
    DictPut(attributes, "DecodeParms", decodeParms.IsNullHandle() ? NewNull() : Copy(decodeParms, 1));
    CosObj stream = PDFL_CosNewStream(m_cosDoc, 1, bridge.Open(), -1, decoded ? 1 : 0, CosOf(attributes),
                                      PDFL_CosNewNull(), length);
    return MakeObject(stream);
}
