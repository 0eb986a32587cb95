/*
 * Implements the PDModel table over qpdf: opening, authorising, editing, saving and closing PDF
 * documents, their pages and their optional-content layers. Callers hold numeric handles; static
 * handle tables map them to records, and a document's record leads through its cosDoc to the qpdf
 * object that holds the content. An entry typically runs inside HOST_Guarded, turns its handles
 * into records with GetDoc or GetPage, works on qpdf objects, and then marks the document changed.
 * Page lookups go through PageList and page edits through QpdfPages followed by PagesChanged,
 * which keeps the two cached views of the page tree in step. Security choices are collected in the
 * record and take effect when PDDocSaveWithParams writes the file. CloseDoc is the one place that
 * takes a document apart, so anything new that a document hands out must be released there.
 */
#include "HOST/HOST_PDModel.h"
#include "HOST/HOST_Draw.h"

#include <algorithm>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <unordered_map>

#include "HOST/HOST_Core.h"
#include "HOST/HOST_DocStore.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_Fixed.h"
#include "HOST/HOST_Guard.h"
#include "HOST/HOST_HandleTable.h"

namespace {

using Store = HOST_DocStore;

// What one PDDoc handle stands for. While locked is true cosDoc is still 0 and there is no qpdf
// object to work on, which is why GetDoc refuses such a record.
struct PDDocRec {
    CosDoc cosDoc = 0;
    std::string path;          // the file to open (while locked) or the document's file
    bool repair = false;
    ASFile file = 0;           // handed out by PDDocGetFile
    ASInt32 flags = 0;
    bool locked = false;       // waiting for its password
    // Set when a password was refused while the document was locked; Open then reports a bad
    // password instead of a missing one.
    bool passwordTried = false;
    ASInt32 permissions = pdPermAll;
    // What the next save does about encryption. Preserve keeps what the file has, None removes it,
    // StandardPending means the handler was chosen but its data has not come yet (a save is
    // refused), and Standard means security below is filled in.
    enum Crypt { Preserve, None, StandardPending, Standard } crypt = Preserve;
    StdSecurityDataRec security{};
    // Held by pointer so that a record's address, which the plug-in keeps, stays the same when the
    // vector grows. They are freed with the document.
    std::vector<std::unique_ptr<StdSecurityDataRec>> records;  // handed out by PDDocNewSecurityData
    PDOCContext context = 0;
    PDOCConfig config = 0;
    // One handle per layer, so that a layer enumerated twice comes back under the same handle.
    std::map<QPDFObjGen, PDOCG> ocgs;
    std::string version;       // the version last written
};

// An acquired page, named by its object number and generation instead of its index, so the handle
// still means the same page after others are inserted, moved or deleted.
struct PageRec {
    PDDoc doc;
    QPDFObjGen page;
};

struct OCGRec {
    PDDoc doc;
    QPDFObjGen ocg;
};

// Holds just the layer states that were set through this context; a layer missing from the map
// takes its state from the document's default configuration.
struct ContextRec {
    PDDoc doc;
    std::map<QPDFObjGen, bool> states;
};

// Carries no layer data of its own: the configuration dictionary is looked up in the document at
// each call, so it cannot go stale.
struct ConfigRec {
    PDDoc doc;
};

// This table and the four after it are function-local statics, so each is built on first use and
// does not depend on the order in which source files are initialised.
HOST_HandleTable<PDDocRec>& Docs() {
    static HOST_HandleTable<PDDocRec> t;
    return t;
}
HOST_HandleTable<PageRec>& Pages() {
    static HOST_HandleTable<PageRec> t;
    return t;
}
HOST_HandleTable<OCGRec>& OCGs() {
    static HOST_HandleTable<OCGRec> t;
    return t;
}
HOST_HandleTable<ContextRec>& Contexts() {
    static HOST_HandleTable<ContextRec> t;
    return t;
}
HOST_HandleTable<ConfigRec>& Configs() {
    static HOST_HandleTable<ConfigRec> t;
    return t;
}

// Stores the item and returns its handle. Handle 0 is the table's sign of failure and raises here,
// so callers can use 0 in their own fields for "not made yet".
template <class T>
ASUns32 AddTo(HOST_HandleTable<T>& table, std::unique_ptr<T> item) {
    ASUns32 h = table.Add(std::move(item));
    if (!h) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "too many handles");
    return h;
}

// The usual way from a handle to its record. Because locked documents are refused too, callers can
// use cosDoc without a check; PDDocAuthorize and PDDocClose must work on a locked document and so
// call Docs().Find themselves.
PDDocRec& GetDoc(PDDoc doc) {
    PDDocRec* r = Docs().Find(doc);
    if (!r) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "the PDF document is not open");
    if (r->locked) HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDNeedPassword);
    return *r;
}

HOST_CosDocRec& CosOf(PDDocRec& r) { return Store::GetCosDoc(r.cosDoc); }
QPDF& QOf(PDDocRec& r) { return *CosOf(r).qpdf; }

// Checks the page handle alone. Callers that need the document pass the record's doc on to GetDoc,
// which checks that as well.
PageRec& GetPage(PDPage page) {
    PageRec* p = Pages().Find(page);
    if (!p) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "the page is not acquired");
    return *p;
}

// Puts the entries of saved back into dict, and removes those it lacks.
void RestoreEntries(QPDFObjectHandle dict, QPDFObjectHandle saved) {
    // getKeys returns a set of its own, so removing entries from dict inside the loop does not
    // disturb the iteration.
    for (const std::string& key : dict.getKeys())
        if (!saved.hasKey(key)) dict.removeKey(key);
    for (const std::string& key : saved.getKeys()) dict.replaceKey(key, saved.getKey(key));
}

// Reads the page tree again. A tree that leads back to itself, or that lists
// the document catalog as a kid, is repaired once (the bad entries dropped,
// with warnings) and read again. qpdf types every kid it reads as a page or a
// node, so the catalog's entries are kept beforehand and put back when the
// read changed them.
void ReadPageTree(HOST_CosDocRec& cos) {
    QPDF& q = *cos.qpdf;
    QPDFObjectHandle catalog = q.getTrailer().getKey("/Root");
    // A shallow copy is enough: what has to be undone is a change to the catalog's own entries,
    // and the copy keeps the values those entries had.
    QPDFObjectHandle saved = catalog.isDictionary() ? catalog.shallowCopy() : QPDFObjectHandle::newNull();
    bool regular = true;
    try {
        q.updateAllPagesCache();
    } catch (QPDFExc& e) {
        // The loop is recognised by qpdf's message text. Other qpdf errors go on to the caller,
        // since dropping kids would not mend them.
        if (std::string(e.what()).find("Loop detected") == std::string::npos) throw;
        regular = false;
    }
    // Compares the catalog's written form before and after the read. A difference means qpdf
    // treated the catalog as a page or node, so the entries go back first and the tree is then
    // repaired as for a loop.
    if (saved.isDictionary() && catalog.unparse() != saved.unparse()) {
        RestoreEntries(catalog, saved);
        regular = false;
    }
    if (regular) return;
    HOST_DocStore::RepairPageTree(cos);
    // The second read has no handler around it: a tree that is still unreadable after one repair
    // ends in an exception, not in another round.
    q.updateAllPagesCache();
}

// Notes the objects of the page tree as it stands: the catalog, every node
// and its Kids array (the pages' own dictionaries are no part of it).
void NoteTree(HOST_CosDocRec& cos) {
    // Starts from nothing, so nodes that have left the tree are forgotten.
    cos.treeObjects.clear();
    QPDF& q = *cos.qpdf;
    QPDFObjectHandle catalog = q.getRoot();
    cos.treeObjects.insert(catalog.getObjectPtr());
    std::vector<QPDFObjectHandle> work{catalog.getKey("/Pages")};
    std::set<const QPDFObject*> seen;
    while (!work.empty()) {
        QPDFObjectHandle node = work.back();
        work.pop_back();
        // The seen set makes the walk end even when a node is reachable twice or leads back to
        // itself.
        if (!node.isDictionary() || !seen.insert(node.getObjectPtr()).second) continue;
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray()) continue;
        cos.treeObjects.insert(node.getObjectPtr());
        cos.treeObjects.insert(kids.getObjectPtr());
        // Only kids that have a /Kids entry of their own are followed, so a document with many
        // pages and few nodes costs little memory here.
        for (QPDFObjectHandle kid : kids.aitems())
            if (kid.isDictionary() && kid.hasKey("/Kids")) work.push_back(kid);
    }
}

// Counts full reads of the page tree over all documents, so that CountPageTreeReads can show
// whether the caching works.
size_t g_pageTreeReads = 0;

// The files opened as PDF documents, each once, as absolute paths.
std::vector<std::string>& FilesOpened() {
    static std::vector<std::string> files;
    return files;
}

// Makes the path absolute and tidies it by text alone: "a/../b.pdf" opened from /x is noted as
// "/x/b.pdf", and symbolic links are not followed. When no absolute path can be formed, the path
// is noted as given.
void NoteFileOpened(const std::string& path) {
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) absolute = path;
    auto& files = FilesOpened();
    if (std::find(files.begin(), files.end(), absolute) == files.end()) files.push_back(absolute);
}

// qpdf's own list of pages, which its page operations use and keep up to
// date; read again (with the tree's objects noted) only when the tree may
// have changed through Cos calls since it was read.
const std::vector<QPDFObjectHandle>& QpdfPages(HOST_CosDocRec& cos) {
    // The list is current only if it was read from this very qpdf object, at the present value of
    // treeChanges, and with the tree's objects noted. Any one of these failing forces a new read.
    if (cos.qpdfPagesOf != cos.qpdf.get() || cos.qpdfPagesAt != cos.treeChanges || cos.treeObjects.empty()) {
        ++g_pageTreeReads;
        ++cos.qpdfPagesEdits;
        // The order matters. Reading may repair the tree, so its objects are noted afterwards, and
        // the stamps are set last: if the read throws, they keep their old values and the next
        // call tries again.
        ReadPageTree(cos);
        NoteTree(cos);
        cos.qpdfPagesAt = cos.treeChanges;
        cos.qpdfPagesOf = cos.qpdf.get();
    }
    // This is a reference to qpdf's live list, which page operations change. A caller that removes
    // or moves pages while using it must take a copy first.
    return cos.qpdf->getAllPages();
}

// The pages for reading, found as they are asked for; found again after the
// page tree changed (so that asking for page after page of a long document
// costs no walk of the whole tree each time, and opening it none at all).
HOST_PageList& PageList(HOST_CosDocRec& cos) {
    if (!cos.pageList || cos.pageListAt != cos.treeChanges || cos.pageListOf != cos.qpdf.get()) {
        HOST_CosDocRec* c = &cos;
        // Puts the catalog in the set when no full read has filled it yet; the new page list is
        // given the address of this same set.
        if (cos.treeObjects.empty()) cos.treeObjects.insert(cos.qpdf->getRoot().getObjectPtr());
        // The list gets a callback for the full read instead of a finished result, which keeps
        // opening cheap. The callback holds a plain pointer to cos; that holds because cos itself
        // owns the list.
        cos.pageList = std::make_unique<HOST_PageList>(*cos.qpdf, [c] { QpdfPages(*c); }, &cos.treeObjects);
        cos.pageListAt = cos.treeChanges;
        cos.pageListOf = cos.qpdf.get();
    }
    return *cos.pageList;
}

// After a page operation of qpdf's own: its list of pages stays current,
// and the tree it leaves (qpdf makes it one node on its first such
// operation) is noted; the page list follows a page added at the end and is
// read again after any other change.
void PagesChanged(HOST_CosDocRec& cos, const QPDFObjectHandle* appended) {
    // appended is the page just added at the end, or null after any other change. Call this after
    // the qpdf operation, because it looks at the tree as that operation left it.
    HOST_DocStore::NotePagesEdited(cos, appended);
    QPDFObjectHandle root = cos.qpdf->getRoot().getKey("/Pages");
    cos.treeObjects.insert(root.getObjectPtr());
    cos.treeObjects.insert(root.getKey("/Kids").getObjectPtr());
    // The list is kept when it was current, the change was an append, and the list itself accepts
    // the new page. Otherwise it is dropped, and the next PageList call builds another.
    if (cos.pageList && cos.pageListAt == cos.treeChanges && cos.pageListOf == cos.qpdf.get() && appended &&
        cos.pageList->Appended(*appended))
        return;
    cos.pageList.reset();
}

// An unencrypted document, or one opened with its owner password, allows everything. Otherwise
// opening is granted and each further right is added when qpdf reports it.
ASInt32 PermissionsOf(QPDF& q) {
    if (!q.isEncrypted() || q.ownerPasswordMatched()) return pdPermAll;
    ASInt32 p = pdPermOpen;
    if (q.allowPrintLowRes()) p |= pdPermPrint;
    if (q.allowModifyOther()) p |= pdPermEdit;
    if (q.allowExtractAll()) p |= pdPermCopy;
    if (q.allowModifyAnnotation()) p |= pdPermEditNotes;
    return p;
}

// Opens the file with the password; false when the password does not open it.
bool TryOpen(const std::string& path, const std::string& password, bool repair,
             std::unique_ptr<HOST_CosDocRec>& out) {
    try {
        out = Store::OpenPDF(path, password, repair);
        return true;
    } catch (QPDFExc& e) {
        // Only a wrong or missing password is an answer the caller can act on; damage and other
        // read errors leave as exceptions.
        if (e.getErrorCode() == qpdf_e_password) return false;
        throw;
    }
}

void AttachCos(PDDoc doc, PDDocRec& r, std::unique_ptr<HOST_CosDocRec> cos) {
    // Read before the move below, which leaves cos empty.
    r.permissions = PermissionsOf(*cos->qpdf);
    r.cosDoc = Store::AddCosDoc(std::move(cos));
    // The link back from the Cos document, used by PDDocOfCosDoc and PDPageNumFromCosObj.
    Store::GetCosDoc(r.cosDoc).pdDoc = doc;
    // Cleared last, so that a failure above leaves the record locked and GetDoc does not let a
    // half-attached document through.
    r.locked = false;
}

// Takes the record out of the table first, so the handle is already dead while the rest is
// released. A handle that is not open is ignored, which OpenGuard relies on.
void CloseDoc(PDDoc doc) {
    std::unique_ptr<PDDocRec> r = Docs().Remove(doc);
    if (!r) return;
    std::vector<ASUns32> handles;
    // The handles are collected first and removed afterwards, so the table is not changed while
    // ForEach is walking it.
    Pages().ForEach([&](ASUns32 h, const PageRec& p) { if (p.doc == doc) handles.push_back(h); });
    for (ASUns32 h : handles) Pages().Remove(h);
    handles.clear();
    OCGs().ForEach([&](ASUns32 h, const OCGRec& o) { if (o.doc == doc) handles.push_back(h); });
    for (ASUns32 h : handles) OCGs().Remove(h);
    if (r->context) Contexts().Remove(r->context);
    if (r->config) Configs().Remove(r->config);
    // The plug-in may have closed the file handle itself, hence the check.
    if (r->file && HOST_FileTables::IsOpen(r->file)) HOST_FileTables::CloseFile(r->file);
    if (r->cosDoc) Store::RemoveCosDoc(r->cosDoc);
    // Comes last, after the file handle and the Cos document are closed. A save to a new path
    // clears the flag, so the file deleted here is never one the user saved to.
    if ((r->flags & PDDocDeleteOnClose) && !r->path.empty()) ::unlink(r->path.c_str());
}

// Removes a document that an open gave up on.
struct OpenGuard {
    PDDoc doc;
    bool active = true;
    // Runs on every way out of an open, exceptions included. If the authorisation callback has
    // already closed the document, CloseDoc finds nothing and returns.
    ~OpenGuard() {
        if (active) CloseDoc(doc);
    }
};

// Opens the file and returns a handle, or raises and leaves no document behind. An empty authorize
// means that a file needing a password cannot be opened.
PDDoc Open(const std::string& path, bool repair, const std::function<ASBool(PDDoc)>& authorize) {
    // Noted before it is read: a file that fails to open was still an input.
    NoteFileOpened(path);
    std::unique_ptr<HOST_CosDocRec> cos;
    auto rec = std::make_unique<PDDocRec>();
    rec->path = path;
    rec->repair = repair;
    // The empty password comes first, so a file that has only an owner password opens without
    // asking anyone. It does not count as a try for passwordTried.
    bool opened = TryOpen(path, "", repair, cos);
    rec->locked = !opened;
    // The record is registered even while locked, because the callback needs a valid handle to
    // pass to PDDocAuthorize.
    PDDoc doc = AddTo(Docs(), std::move(rec));
    OpenGuard guard{doc};
    PDDocRec& r = *Docs().Find(doc);
    if (opened) {
        AttachCos(doc, r, std::move(cos));
    } else {
        if (!authorize) HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDNeedPassword);
        ASBool granted = HOST_CallOut([&] { return authorize(doc); });
        // Looked up again because the callback may have closed the document, and the record would
        // be gone with it.
        PDDocRec* again = Docs().Find(doc);
        if (!again) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "the document was closed while it opened");
        // Both are needed: the callback must agree and PDDocAuthorize must have unlocked the
        // document. A callback that returns true without ever giving a password ends in
        // HOST_ErrPDNeedPassword.
        if (!granted || again->locked)
            HOST_Errors::Raise(HOST_ErrSysPDDoc, again->passwordTried ? HOST_ErrPDBadPassword : HOST_ErrPDNeedPassword);
    }
    // From here on the document belongs to the caller.
    guard.active = false;
    return doc;
}

QPDFObjectHandle Inherited(QPDFObjectHandle node, const std::string& key) {
    // Walks up the /Parent chain; a loop or a chain too long ends the walk.
    std::set<QPDFObjGen> seen;
    // The set catches loops among indirect nodes; direct nodes have no number to remember, so for
    // them the limit of 1000 steps ends the walk.
    for (int depth = 0; depth < 1000 && node.isDictionary(); ++depth) {
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
        QPDFObjectHandle v = node.getKey(key);
        // getKey gives null for a missing entry, so a missing entry and an explicit null both pass
        // the question on to the parent.
        if (!v.isNull()) return v;
        node = node.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

bool GetRect(QPDFObjectHandle v, double r[4]) {
    if (!v.isArray() || v.getArrayNItems() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle e = v.getArrayItem(i);
        if (!e.isNumber()) return false;
        r[i] = e.getNumericValue();
    }
    // The corners may come in either order: [612 792 0 0] becomes 0, 0, 612, 792, so callers can
    // rely on left being at most right and bottom at most top.
    if (r[0] > r[2]) std::swap(r[0], r[2]);
    if (r[1] > r[3]) std::swap(r[1], r[3]);
    return true;
}

// The media box (US letter when the page has none) or the crop box (the
// media box when it has none), as the document gives them.
void PageBox(PDPage page, bool crop, double r[4]) {
    PageRec& p = GetPage(page);
    QPDFObjectHandle dict = QOf(GetDoc(p.doc)).getObjectByObjGen(p.page);
    // 612 by 792 points is 8.5 by 11 inches at 72 points to the inch.
    const double letter[4] = {0, 0, 612, 792};
    std::copy(letter, letter + 4, r);
    double media[4];
    if (GetRect(Inherited(dict, "/MediaBox"), media)) std::copy(media, media + 4, r);
    if (crop) GetRect(Inherited(dict, "/CropBox"), r);
}

void FillBox(PDPage page, bool crop, ASFixedRect* box) {
    if (!box) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "no rectangle to fill");
    double r[4];
    PageBox(page, crop, r);
    box->left = HOST_Fixed::FromDouble(r[0]);
    box->bottom = HOST_Fixed::FromDouble(r[1]);
    box->right = HOST_Fixed::FromDouble(r[2]);
    box->top = HOST_Fixed::FromDouble(r[3]);
}

QPDFObjectHandle InfoDict(QPDF& q) {
    QPDFObjectHandle trailer = q.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    // A missing or unusable /Info is replaced by a new indirect dictionary, so calling this may
    // change the trailer; the entries that use it mark the document changed afterwards.
    if (!info.isDictionary()) {
        info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    return info;
}

QPDFObjectHandle OCProperties(QPDF& q) { return q.getRoot().getKey("/OCProperties"); }

// Null when the document has no layers, so callers test isDictionary instead of expecting an
// error.
QPDFObjectHandle DefaultConfig(QPDF& q) {
    QPDFObjectHandle oc = OCProperties(q);
    return oc.isDictionary() ? oc.getKey("/D") : QPDFObjectHandle::newNull();
}

// The state of a layer that the document's default configuration gives.
bool DefaultState(QPDF& q, const QPDFObjGen& og) {
    QPDFObjectHandle d = DefaultConfig(q);
    if (!d.isDictionary()) return true;
    // Layers start as on unless the base state is exactly /OFF; a missing entry or any other name
    // counts as on.
    bool on = !(d.getKey("/BaseState").isName() && d.getKey("/BaseState").getName() == "/OFF");
    // Entries are compared by object number and generation, so a direct dictionary in the list
    // matches no layer.
    auto listed = [&](const char* key) {
        QPDFObjectHandle a = d.getKey(key);
        if (!a.isArray()) return false;
        for (auto& e : a.getArrayAsVector())
            if (e.isIndirect() && e.getObjGen() == og) return true;
        return false;
    };
    // /OFF is looked at after /ON, so a layer named in both lists is off.
    if (listed("/ON")) on = true;
    if (listed("/OFF")) on = false;
    return on;
}

// Returns the layer's existing handle or makes one. The handle stays valid until the document
// closes.
PDOCG OCGHandle(PDDoc doc, PDDocRec& r, const QPDFObjGen& og) {
    auto it = r.ocgs.find(og);
    if (it != r.ocgs.end()) return it->second;
    PDOCG h = AddTo(OCGs(), std::make_unique<OCGRec>(OCGRec{doc, og}));
    r.ocgs.emplace(og, h);
    return h;
}

// Gives 48 hex digits from 24 random bytes. A short read raises an error, because a password
// padded with the zeros of the buffer could be guessed.
std::string RandomPassword() {
    unsigned char bytes[24] = {};
    std::ifstream in("/dev/urandom", std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (in.gcount() != static_cast<std::streamsize>(sizeof bytes))
        HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrInternal, "no random bytes for an owner password");
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // High half first, then low half: the byte 0xA7 becomes "a7".
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// The field must be at least 256 bytes long. The ending zero is looked for inside that range
// before a string is built, so 255 characters are accepted, while a field with no zero in it is
// refused and never read past its end.
std::string Password(const char* field) {
    const void* end = std::memchr(field, '\0', 256);
    if (!end)
        HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDBadSecurity,
                           "a password longer than 255 bytes is refused");
    return std::string(field);
}

}  // namespace

PDDoc HOST_PDModel::PDDocOpen(ASPathName path, ASFileSys fileSys, PDAuthProc authProc, ASBool repair) {
    return HOST_Guarded([&] {
        std::function<ASBool(PDDoc)> authorize;
        // Wrapped in a function so that both kinds of callback, with and without client data, go
        // through the same Open.
        if (authProc) authorize = [authProc](PDDoc d) { return authProc(d); };
        return Open(HOST_FileTables::PathText(path), repair != 0, authorize);
    });
}

PDDoc HOST_PDModel::PDDocOpenEx(ASPathName path, ASFileSys fileSys, PDAuthProcEx authProc, void* clientData,
                                ASBool repair) {
    return HOST_Guarded([&] {
        std::function<ASBool(PDDoc)> authorize;
        if (authProc) authorize = [authProc, clientData](PDDoc d) { return authProc(d, clientData); };
        return Open(HOST_FileTables::PathText(path), repair != 0, authorize);
    });
}

// Starts a document that has no file: path stays empty, so PDDocGetFile returns 0, and a save must
// name a target or it fails with HOST_ErrCosNoFile.
PDDoc HOST_PDModel::PDDocCreate() {
    return HOST_Guarded([] {
        PDDoc doc = AddTo(Docs(), std::make_unique<PDDocRec>());
        OpenGuard guard{doc};
        PDDocRec& r = *Docs().Find(doc);
        AttachCos(doc, r, Store::NewPDF());
        guard.active = false;
        return doc;
    });
}

void HOST_PDModel::PDDocClose(PDDoc doc) {
    HOST_Guarded([&] {
        // Find is used instead of GetDoc so that a document still waiting for its password can be
        // closed. The check is needed here because CloseDoc ignores unknown handles silently.
        if (!Docs().Find(doc)) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "the PDF document is not open");
        HOST_Draw::Forget(doc);  // the copy for drawing goes with the document
        CloseDoc(doc);
    });
}

ASInt32 HOST_PDModel::PDDocGetFlags(PDDoc doc) {
    return HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        // PDDocNeedsSave is worked out from the Cos document's modified mark and added to the
        // stored flags, so edits made through Cos calls show up as well.
        return r.flags | (CosOf(r).modified ? PDDocNeedsSave : 0);
    });
}

// Adds flags and never clears any; PDDocSaveWithParams clears the ones that a save settles.
void HOST_PDModel::PDDocSetFlags(PDDoc doc, ASInt32 flags) {
    HOST_Guarded([&] { GetDoc(doc).flags |= flags; });
}

CosDoc HOST_PDModel::PDDocGetCosDoc(PDDoc doc) {
    return HOST_Guarded([&] { return GetDoc(doc).cosDoc; });
}

// The file handle belongs to the document: repeated calls return the same one while it is open,
// and CloseDoc closes it.
ASFile HOST_PDModel::PDDocGetFile(PDDoc doc) {
    return HOST_Guarded([&]() -> ASFile {
        PDDocRec& r = GetDoc(doc);
        if (r.path.empty()) return 0;
        // A caller may have closed the handle given out before.
        if (!r.file || !HOST_FileTables::IsOpen(r.file)) r.file = HOST_FileTables::NewFile(r.path);
        return r.file;
    });
}

void HOST_PDModel::PDDocGetVersion(PDDoc doc, ASInt16* major, ASInt16* minor) {
    HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        // After a save with a version of its own, that version counts, because qpdf still reports
        // the one of the file it read.
        std::string v = r.version.empty() ? QOf(r).getPDFVersion() : r.version;
        int ma = 1, mi = 0;
        // "1.7" gives 1 and 7, "2" gives 2 and 0, and text without a leading number gives 1 and 0.
        if (std::sscanf(v.c_str(), "%d.%d", &ma, &mi) < 1) ma = 1;
        if (major) *major = static_cast<ASInt16>(ma);
        if (minor) *minor = static_cast<ASInt16>(mi);
    });
}

ASInt32 HOST_PDModel::PDDocGetNumPages(PDDoc doc) {
    return HOST_Guarded([&] {
        // Limited to the largest ASInt32, so a huge count cannot turn negative.
        return static_cast<ASInt32>(std::min<long long>(PageList(CosOf(GetDoc(doc))).Count(), 0x7FFFFFFF));
    });
}

PDPage HOST_PDModel::PDDocAcquirePage(PDDoc doc, ASInt32 index) {
    return HOST_Guarded([&] {
        HOST_CosDocRec& cos = CosOf(GetDoc(doc));
        // index counts from 0. Whatever is not a dictionary is an error, and the code below tells
        // a damaged page from an index that has no page.
        QPDFObjectHandle page = PageList(cos).At(index);
        if (!page.isDictionary()) {
            // A page the tree lists whose object cannot be read is damage,
            // said with the page, its object and what reading it found.
            if (page.isInitialized() && page.isIndirect()) {
                const QPDFObjGen og = page.getObjGen();
                const std::string found = Store::WarningAbout(cos, og);
                // The message counts pages from 1: index 4 whose object is 12 0 is reported as
                // "page 5 (object 12 0) cannot be read", followed by the warning found, if any.
                HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosDamaged,
                                   "page " + std::to_string(static_cast<long long>(index) + 1) + " (object " +
                                       std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) +
                                       ") cannot be read" + (found.empty() ? std::string() : ": " + found));
            }
            HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDBadPage, "page " + std::to_string(index));
        }
        // Each call makes a new handle, even for the same page, and each needs its own
        // PDPageRelease unless the document closes first.
        return AddTo(Pages(), std::make_unique<PageRec>(PageRec{doc, page.getObjGen()}));
    });
}

// Inserts an empty page after afterIndex, where -1 means before the first page, and returns it
// already acquired; the caller releases it.
PDPage HOST_PDModel::PDDocCreatePage(PDDoc doc, ASInt32 afterIndex, ASFixedRect mediaBox) {
    return HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        QPDF& q = QOf(r);
        HOST_CosDocRec& cos = CosOf(r);
        const std::vector<QPDFObjectHandle>& pages = QpdfPages(cos);
        if (afterIndex < -1) HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDBadPage, "page " + std::to_string(afterIndex));
        double x0 = HOST_Fixed::ToDouble(mediaBox.left), x1 = HOST_Fixed::ToDouble(mediaBox.right);
        double y0 = HOST_Fixed::ToDouble(mediaBox.bottom), y1 = HOST_Fixed::ToDouble(mediaBox.top);
        // Puts the corners in order, so the box is written with the lower left corner first
        // whichever way the caller gave it.
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        QPDFObjectHandle box = QPDFObjectHandle::newArray();
        for (double v : {x0, y0, x1, y1}) box.appendItem(QPDFObjectHandle::newReal(HOST_Fixed::ToText(HOST_Fixed::FromDouble(v))));
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/MediaBox", box);
        // The page must be an indirect object, since the page record finds it again by object
        // number and generation.
        page = q.makeIndirectObject(page);
        // An index at or past the end appends. With three pages, afterIndex 2 and 9 both append, 0
        // inserts behind the first page, and -1 goes to the front.
        const bool last = !pages.empty() && afterIndex >= 0 && static_cast<size_t>(afterIndex) >= pages.size() - 1;
        // Worked out before the page is added, because pages is qpdf's live list and grows with
        // it. In an empty document the new page counts as added at the end even when afterIndex is
        // -1.
        const bool atEnd = pages.empty() || last;
        if (pages.empty() || afterIndex < 0)
            q.addPage(page, true);
        else if (last)
            q.addPage(page, false);
        else
            q.addPageAt(page, false, pages[static_cast<size_t>(afterIndex)]);
        PagesChanged(cos, atEnd ? &page : nullptr);
        Store::Touch(r.cosDoc);
        return AddTo(Pages(), std::make_unique<PageRec>(PageRec{doc, page.getObjGen()}));
    });
}

void HOST_PDModel::PDDocDeletePages(PDDoc doc, ASInt32 first, ASInt32 last, void* progress, void* progressData) {
    HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        QPDF& q = QOf(r);
        HOST_CosDocRec& cos = CosOf(r);
        // A copy: removing pages changes qpdf's own list.
        std::vector<QPDFObjectHandle> pages = QpdfPages(cos);
        // first and last are both included, so 2 to 4 removes three pages. The whole range is
        // checked before anything is removed, so a bad range changes nothing.
        if (first < 0 || last < first || static_cast<size_t>(last) >= pages.size())
            HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDBadPage,
                               "pages " + std::to_string(first) + " to " + std::to_string(last));
        // The indices refer to the copy, so they do not shift as pages disappear from the
        // document.
        for (ASInt32 i = first; i <= last; ++i) q.removePage(pages[static_cast<size_t>(i)]);
        PagesChanged(cos, nullptr);
        Store::Touch(r.cosDoc);
    });
}

void HOST_PDModel::PDDocMovePage(PDDoc doc, ASInt32 afterIndex, ASInt32 index) {
    HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        QPDF& q = QOf(r);
        HOST_CosDocRec& cos = CosOf(r);
        // A copy: moving a page changes qpdf's own list.
        std::vector<QPDFObjectHandle> pages = QpdfPages(cos);
        ASInt32 n = static_cast<ASInt32>(pages.size());
        // Both indices mean positions before the move, and afterIndex -1 means the front.
        if (index < 0 || index >= n || afterIndex < -1 || afterIndex >= n)
            HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDBadPage,
                               "move page " + std::to_string(index) + " after " + std::to_string(afterIndex));
        // Returns before anything is touched, so a move that changes nothing does not mark the
        // document as changed.
        if (afterIndex == index) return;
        QPDFObjectHandle page = pages[static_cast<size_t>(index)];
        // Taken out before it is put back, so the page stands in the tree once. The target is
        // named by its page object, which the removal does not shift: in A B C D, moving 0 after 2
        // gives B C A D.
        q.removePage(page);
        if (afterIndex < 0)
            q.addPage(page, true);
        else
            q.addPageAt(page, false, pages[static_cast<size_t>(afterIndex)]);
        PagesChanged(cos, nullptr);
        Store::Touch(r.cosDoc);
    });
}

void HOST_PDModel::PDDocSetInfo(PDDoc doc, const char* key, const char* value, ASInt32 count) {
    HOST_Guarded([&] {
        // A count of 0 may come with a null value and stores an empty string; it does not remove
        // the entry.
        if (!key || !*key || count < 0 || (count > 0 && !value))
            HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "bad information entry");
        PDDocRec& r = GetDoc(doc);
        // key comes without its slash. The value is taken by length, so it may contain zero bytes,
        // as UTF-16 text does.
        InfoDict(QOf(r)).replaceKey(std::string("/") + key,
                                    QPDFObjectHandle::newString(std::string(value ? value : "", static_cast<size_t>(count))));
        Store::Touch(r.cosDoc);
    });
}

// Returns the permissions gained, or 0 when the password does not fit. It unlocks a document that
// Open is still holding back, and on an open document it can raise the rights.
ASInt32 HOST_PDModel::PDDocAuthorize(PDDoc doc, ASInt32 wanted, void* password) {
    return HOST_Guarded([&]() -> ASInt32 {
        PDDocRec* r = Docs().Find(doc);
        if (!r) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "the PDF document is not open");
        std::string pw = password ? static_cast<const char*>(password) : "";
        std::unique_ptr<HOST_CosDocRec> cos;
        if (r->locked) {
            if (!TryOpen(r->path, pw, r->repair, cos)) {
                // Remembered so that Open can tell a wrong password from none at all.
                r->passwordTried = true;
                return 0;
            }
            // Clears locked, which Open checks once the callback has returned.
            AttachCos(doc, *r, std::move(cos));
            return r->permissions;
        }
        // A new document, or one that is not encrypted, has nothing to authorise.
        if (r->path.empty() || !QOf(*r).isEncrypted()) return pdPermAll;
        // The password is tried on the document's file.
        if (!TryOpen(r->path, pw, r->repair, cos)) return 0;
        // The owner password lifts the restrictions for the rest of the session, while a user
        // password leaves the permissions as they were.
        if (cos->qpdf->ownerPasswordMatched()) r->permissions = pdPermAll;
        return cos->qpdf->ownerPasswordMatched() ? pdPermAll : r->permissions;
    });
}

// Gives the plug-in a zeroed record to fill in. The document owns it until it closes, and nothing
// in it counts until PDDocSetNewSecurityData copies it.
void* HOST_PDModel::PDDocNewSecurityData(PDDoc doc) {
    return HOST_Guarded([&]() -> void* {
        PDDocRec& r = GetDoc(doc);
        auto rec = std::make_unique<StdSecurityDataRec>();
        std::memset(rec.get(), 0, sizeof(StdSecurityDataRec));
        // The size is what PDDocSetNewSecurityData checks before it reads the rest of the record.
        rec->size = sizeof(StdSecurityDataRec);
        r.records.push_back(std::move(rec));
        return r.records.back().get();
    });
}

void HOST_PDModel::PDDocSetNewSecurityData(PDDoc doc, void* data) {
    HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        auto* rec = static_cast<const StdSecurityDataRec*>(data);
        if (!rec || rec->size < sizeof(StdSecurityDataRec))
            HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDBadSecurity, "the security data record is too small");
        // The handler must be chosen first with PDDocSetNewCryptHandler. Calling this again in
        // state Standard replaces the earlier data.
        if (r.crypt != PDDocRec::StandardPending && r.crypt != PDDocRec::Standard)
            HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDBadSecurity, "the standard security handler is not chosen");
        // Called for the check alone: a password that does not end within its field is refused
        // now, while the old data is still in place, and not at save time.
        Password(rec->userPW);
        Password(rec->ownerPW);
        // A full copy, so later changes to the caller's record have no effect until it is set
        // again.
        std::memcpy(&r.security, rec, sizeof(StdSecurityDataRec));
        r.crypt = PDDocRec::Standard;
        Store::Touch(r.cosDoc);
    });
}

// The null atom asks for a save without encryption. Choosing Standard returns to StandardPending
// even when data was set before, so it must be set again.
void HOST_PDModel::PDDocSetNewCryptHandler(PDDoc doc, ASAtom handler) {
    HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        if (handler == ASAtomNull) {
            r.crypt = PDDocRec::None;
        } else {
            ASAtom standard = 0;
            // If no atom was ever made for "Standard", the handler passed in cannot be it and is
            // refused as well.
            if (!HOST_Core::ASAtomExistsForString("Standard", &standard) || standard != handler)
                HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrUnsupported, "only the Standard security handler exists");
            r.crypt = PDDocRec::StandardPending;
        }
        Store::Touch(r.cosDoc);
    });
}

ASInt32 HOST_PDModel::PDDocGetPermissions(PDDoc doc) {
    return HOST_Guarded([&] { return GetDoc(doc).permissions; });
}

void HOST_PDModel::PDPageContentsChanged(PDPage page) {
    HOST_Guarded([&] { Store::Touch(GetDoc(GetPage(page).doc).cosDoc); });
}

void HOST_PDModel::PDPageContentsChangedEx(PDPage page, ASBool invalidateViews) {
    HOST_Guarded([&] { Store::Touch(GetDoc(GetPage(page).doc).cosDoc); });
}

namespace {
// One observer for the whole process, kept behind a function so that it is set up on first use;
// null means nobody is told.
HOST_PDModel::RedrawObserver& TheRedrawObserver() {
    static HOST_PDModel::RedrawObserver observer = nullptr;
    return observer;
}
}  // namespace

void HOST_PDModel::SetRedrawObserver(RedrawObserver observer) { TheRedrawObserver() = observer; }

namespace {
// The question a save asks to learn whether it should stop. It is shared by all documents, and a
// null proc means saves are not asked.
struct SaveCancel {
    ASCancelProc proc = nullptr;
    void* clientData = nullptr;
};
SaveCancel& TheSaveCancel() {
    static SaveCancel cancel;
    return cancel;
}
}  // namespace

void HOST_PDModel::SetSaveCancelProc(ASCancelProc proc, void* clientData) { TheSaveCancel() = {proc, clientData}; }

void HOST_PDModel::PDPageLayersChanged(PDPage page, ASBool redraw) {
    HOST_Guarded([&] {
        // Layers change what is drawn, not what the file holds.
        ++CosOf(GetDoc(GetPage(page).doc)).changeCount;
        // Called after the count has gone up, so an observer that reads GetChangeCount already
        // sees the new value.
        if (redraw && TheRedrawObserver()) TheRedrawObserver()(page);
    });
}

void HOST_PDModel::PDPageRelease(PDPage page) {
    HOST_Guarded([&] {
        // Releasing a handle twice is an error. Only the record goes; the page in the document is
        // untouched.
        if (!Pages().Remove(page)) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "the page is not acquired");
    });
}

PDDoc HOST_PDModel::PDPageGetDoc(PDPage page) {
    return HOST_Guarded([&] { return GetPage(page).doc; });
}

CosObj HOST_PDModel::PDPageGetCosObj(PDPage page) {
    return HOST_Guarded([&] {
        PageRec& p = GetPage(page);
        PDDocRec& r = GetDoc(p.doc);
        return Store::Wrap(r.cosDoc, QOf(r).getObjectByObjGen(p.page));
    });
}

ASInt32 HOST_PDModel::PDPageNumFromCosObj(CosObj page) {
    return HOST_Guarded([&]() -> ASInt32 {
        CosDoc cosDoc = 0;
        QPDFObjectHandle h = Store::Resolve(page, &cosDoc);
        // A direct object, or one that belongs to no document, cannot be a page of the tree and
        // gives -1.
        if (!cosDoc || !h.isIndirect()) return -1;
        HOST_CosDocRec& cos = Store::GetCosDoc(cosDoc);
        // A Cos document that was not opened as a PDF document has no page tree to search.
        if (!cos.pdDoc) HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDNotPDF);
        long long i = PageList(cos).IndexOf(h.getObjGen());
        return i <= 0x7FFFFFFF ? static_cast<ASInt32>(i) : -1;
    });
}

ASInt16 HOST_PDModel::PDPageGetRotate(PDPage page) {
    return HOST_Guarded([&]() -> ASInt16 {
        PageRec& p = GetPage(page);
        QPDFObjectHandle v = Inherited(QOf(GetDoc(p.doc)).getObjectByObjGen(p.page), "/Rotate");
        if (!v.isNumber()) return 0;
        // A real number is cut to its whole part, so 90.7 counts as 90.
        long long r = v.isInteger() ? v.getIntValue() : static_cast<long long>(v.getNumericValue());
        // In C++ the remainder keeps the sign, hence the correction: -90 stays -90 and becomes
        // 270, while 450 becomes 90. The result lies in 0 to 359 and is not rounded to a quarter
        // turn.
        r %= 360;
        if (r < 0) r += 360;
        return static_cast<ASInt16>(r);
    });
}

void HOST_PDModel::PDPageGetMediaBox(PDPage page, ASFixedRect* box) {
    HOST_Guarded([&] { FillBox(page, false, box); });
}

void HOST_PDModel::PDPageGetCropBox(PDPage page, ASFixedRect* box) {
    HOST_Guarded([&] { FillBox(page, true, box); });
}

// The same box as the table's entries give, but in doubles, without the conversion to fixed point.
// box must have room for four values: left, bottom, right, top.
void HOST_PDModel::GetPageBox(PDPage page, bool crop, double box[4]) {
    HOST_Guarded([&] { PageBox(page, crop, box); });
}

void HOST_PDModel::PDDocSaveWithParams(PDDoc doc, const PDDocSaveParamsRec* params) {
    HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        if (!params || params->size < sizeof(PDDocSaveParamsRec))
            HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "bad save parameters");
        // Without a new path the document is saved over its own file.
        std::string target = params->newPath ? HOST_FileTables::PathText(params->newPath) : r.path;
        if (target.empty()) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosNoFile);
        HOST_DocStore::PDFWriteOptions options;
        // The procedure is copied into the option, so setting another one during the save does not
        // affect this save. A nonzero answer cancels.
        if (const SaveCancel cancel = TheSaveCancel(); cancel.proc)
            options.cancelled = [cancel] { return HOST_CallOut([&] { return cancel.proc(cancel.clientData); }) != 0; };
        // A major version of 0 or less leaves the version alone; a negative minor version is
        // written as 0.
        if (params->major > 0)
            options.version = std::to_string(params->major) + "." + std::to_string(std::max<int>(params->minor, 0));
        // The choice stays in the record after the save, so later saves apply it again, and
        // anything but Preserve rules out an incremental save.
        switch (r.crypt) {
        case PDDocRec::Preserve:
            break;
        case PDDocRec::None:
            options.crypt = HOST_DocStore::PDFWriteOptions::None;
            break;
        case PDDocRec::StandardPending:
            // Raise throws, so this case does not run on into the next one.
            HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDBadSecurity, "the standard handler has no security data");
        case PDDocRec::Standard:
            options.crypt = HOST_DocStore::PDFWriteOptions::Standard;
            // The flags in the record decide, not the text: a password whose flag is not set is
            // ignored.
            options.userPassword = r.security.hasUserPW ? Password(r.security.userPW) : "";
            options.ownerPassword = r.security.hasOwnerPW ? Password(r.security.ownerPW) : "";
            // Without an owner password anyone could lift the restrictions:
            // the document gets an owner password nobody knows.
            if (options.ownerPassword.empty()) options.ownerPassword = RandomPassword();
            options.perms = r.security.perms;
            break;
        }
        HOST_CosDocRec& cos = CosOf(r);
        try {
            std::string current = r.version.empty() ? cos.qpdf->getPDFVersion() : r.version;
            // Appending to the file is possible only if no full save is asked for or required, and
            // neither version nor encryption changes. With a 1.4 file, asking for 1.7 forces a
            // full write. WriteIncremental stands last because it does the writing; when it
            // returns false, the full write follows.
            bool incremental = !(params->saveFlags & PDSaveFull) && !(r.flags & PDDocRequiresFullSave) &&
                               (options.version.empty() || options.version == current) && options.crypt == HOST_DocStore::PDFWriteOptions::Preserve &&
                               Store::WriteIncremental(cos, target);
            if (!incremental) Store::WritePDF(cos, target, options);
        } catch (HOST_Exception& e) {
            // Whatever fails while writing reaches the caller as one save error with the cause as
            // its detail; running out of memory alone passes unchanged.
            HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDSaveFailed, e.GetDetail());
        } catch (std::bad_alloc&) {
            throw;
        } catch (std::exception& e) {
            HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDSaveFailed, e.what());
        }
        // Reached only after a successful write, so a failed save leaves path, flags and the
        // modified mark as they were. The old file handle refers to the former path and is closed;
        // PDDocGetFile makes a new one when asked.
        if (target != r.path && r.file && HOST_FileTables::IsOpen(r.file)) {
            HOST_FileTables::CloseFile(r.file);
            r.file = 0;
        }
        if (target != r.path && (r.flags & PDDocDeleteOnClose)) {
            // The document is the new file from now on: that one is the
            // user's to keep, and the temporary file it leaves goes now.
            if (!r.path.empty()) ::unlink(r.path.c_str());
            // Without this, CloseDoc would delete the file just saved.
            r.flags &= ~PDDocDeleteOnClose;
        }
        r.path = target;
        cos.path = target;
        cos.modified = false;
        r.flags &= ~(PDDocNeedsSave | PDDocRequiresFullSave);
        // Kept because qpdf goes on reporting the version it read, and the next save compares
        // against this one.
        if (!options.version.empty()) r.version = options.version;
    });
}

PDDoc HOST_PDModel::PDDocOfCosDoc(CosDoc doc) {
    return HOST_Guarded([&] { return Store::GetCosDoc(doc).pdDoc; });
}

void HOST_PDModel::PDDocEnumOCGs(PDDoc doc, PDOCGEnumProc proc, void* clientData) {
    HOST_Guarded([&] {
        if (!proc) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "no enumeration procedure");
        PDDocRec& r = GetDoc(doc);
        QPDFObjectHandle oc = OCProperties(QOf(r));
        if (!oc.isDictionary()) return;
        QPDFObjectHandle list = oc.getKey("/OCGs");
        if (!list.isArray()) return;
        // The handles are gathered before the first callback, so a callback that edits the layers
        // does not upset the loop.
        std::vector<PDOCG> handles;
        std::set<QPDFObjGen> seen;
        // Entries that are direct, are no dictionaries or repeat an earlier one are skipped, so
        // each layer is reported once.
        for (auto& e : list.getArrayAsVector())
            if (e.isIndirect() && e.isDictionary() && seen.insert(e.getObjGen()).second)
                handles.push_back(OCGHandle(doc, r, e.getObjGen()));
        // A zero answer from the procedure ends the enumeration early.
        for (PDOCG h : handles)
            if (!HOST_CallOut([&] { return proc(h, clientData); })) break;
    });
}

PDOCContext HOST_PDModel::PDDocGetOCContext(PDDoc doc) {
    return HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        // One context per document, made on first request, so states set by one caller are seen by
        // the others. CloseDoc removes it.
        if (!r.context) r.context = AddTo(Contexts(), std::make_unique<ContextRec>(ContextRec{doc, {}}));
        return r.context;
    });
}

PDOCConfig HOST_PDModel::PDDocGetOCConfig(PDDoc doc) {
    return HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        if (!r.config) r.config = AddTo(Configs(), std::make_unique<ConfigRec>(ConfigRec{doc}));
        return r.config;
    });
}

ASBool HOST_PDModel::PDOCGGetCurrentState(PDOCG ocg, PDOCContext context) {
    return HOST_Guarded([&]() -> ASBool {
        OCGRec* o = OCGs().Find(ocg);
        ContextRec* c = Contexts().Find(context);
        // Layer and context must belong to the same document, since object numbers mean nothing in
        // another one.
        if (!o || !c || o->doc != c->doc) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "bad layer or context");
        // A state set through the context wins; otherwise the default configuration is read
        // afresh, so edits to it show at once.
        auto it = c->states.find(o->ocg);
        if (it != c->states.end()) return it->second;
        return DefaultState(QOf(GetDoc(o->doc)), o->ocg);
    });
}

void HOST_PDModel::PDOCGSetCurrentState(PDOCG ocg, PDOCContext context, ASBool state) {
    HOST_Guarded([&] {
        OCGRec* o = OCGs().Find(ocg);
        ContextRec* c = Contexts().Find(context);
        if (!o || !c || o->doc != c->doc) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "bad layer or context");
        // Kept in memory only. The change count goes up because the page looks different, but the
        // document is not marked as needing a save.
        c->states[o->ocg] = state != 0;
        ++CosOf(GetDoc(o->doc)).changeCount;
    });
}

// Returns 0 when there is no default configuration or no /Order in it. order may be null when the
// caller just wants to know whether one exists.
ASBool HOST_PDModel::PDOCConfigGetOCGOrder(PDOCConfig config, CosObj* order) {
    return HOST_Guarded([&]() -> ASBool {
        ConfigRec* c = Configs().Find(config);
        if (!c) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "bad layer configuration");
        PDDocRec& r = GetDoc(c->doc);
        QPDFObjectHandle d = DefaultConfig(QOf(r));
        if (!d.isDictionary()) return 0;
        QPDFObjectHandle o = d.getKey("/Order");
        if (o.isNull()) return 0;
        if (order) *order = Store::Wrap(r.cosDoc, o);
        return 1;
    });
}

void HOST_PDModel::PDOCConfigSetOCGOrder(PDOCConfig config, CosObj order) {
    HOST_Guarded([&] {
        ConfigRec* c = Configs().Find(config);
        if (!c) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "bad layer configuration");
        PDDocRec& r = GetDoc(c->doc);
        QPDFObjectHandle d = DefaultConfig(QOf(r));
        // A document without layers is refused; no configuration is made for it.
        if (!d.isDictionary()) HOST_Errors::Raise(HOST_ErrSysPDDoc, HOST_ErrPDNoLayers);
        CosDoc orderDoc = 0;
        QPDFObjectHandle o = Store::Resolve(order, &orderDoc);
        // An array that belongs to no document yet is accepted and becomes part of this one. One
        // from another document is refused, since its references would point at the wrong objects
        // here.
        if (orderDoc != 0 && orderDoc != r.cosDoc)
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadDoc, "the order belongs to another document");
        if (!o.isArray()) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, "the order must be an array");
        // Checked before the entry is stored, so a refused order leaves the configuration
        // unchanged.
        Store::CheckNoDirectCycle(d, o);
        d.replaceKey("/Order", o);
        Store::Touch(r.cosDoc);
    });
}

void HOST_PDModel::PDPageDrawContentsWithParams(PDPage page, const PDDrawParamsRec* params) {
    // Drawing is done over poppler, from a rewritten copy of the document.
    HOST_Draw::DrawPageContents(page, params);
}

void HOST_PDModel::PDDrawCosObjWithParams(CosObj obj, const PDDrawParamsRec* params) {
    // Forms and pages are drawn over poppler, as pages are.
    HOST_Draw::DrawCosObj(obj, params);
}

void HOST_PDModel::PDDocSetTrapped(PDDoc doc, ASUns32 trapped) {
    HOST_Guarded([&] {
        PDDocRec& r = GetDoc(doc);
        // The atom is in the low 16 bits. The null atom removes the entry; the atom of "True" is
        // stored as the name /True.
        ASAtom atom = static_cast<ASAtom>(trapped & 0xFFFF);
        QPDFObjectHandle info = InfoDict(QOf(r));
        if (atom == ASAtomNull)
            info.removeKey("/Trapped");
        else
            info.replaceKey("/Trapped", QPDFObjectHandle::newName(std::string("/") + HOST_Core::ASAtomGetString(atom)));
        Store::Touch(r.cosDoc);
    });
}

// Also rises for layer changes, which PDDocGetFlags does not report as needing a save; compare two
// values to learn whether a drawn page may be out of date.
ASUns32 HOST_PDModel::GetChangeCount(PDDoc doc) {
    return HOST_Guarded([&] { return CosOf(GetDoc(doc)).changeCount; });
}

size_t HOST_PDModel::CountAcquiredPages() { return Pages().Count(); }

size_t HOST_PDModel::CountPageTreeReads() { return g_pageTreeReads; }
size_t HOST_PDModel::CountOpenDocs() { return Docs().Count(); }
// Returns a copy of the list, which includes files that could not be opened.
std::vector<std::string> HOST_PDModel::GetFilesOpened() { return FilesOpened(); }

const HOST_Table& HOST_PDModel::GetTable() {
    // Static, because the table points at this array for as long as it is used. It starts out
    // zeroed, so a selector without a line below has an empty entry.
    static HOST_Entry entries[HOST_PDMODEL_COUNT] = {};
    // The function runs once, on the first call, and fills the entries before the table is
    // returned. A new procedure needs its line here under its own selector to be reachable through
    // the table.
    static HOST_Table table = [] {
        entries[HOST_SEL_PDDocOpen] = HOST_ToEntry(&PDDocOpen);
        entries[HOST_SEL_PDDocCreate] = HOST_ToEntry(&PDDocCreate);
        entries[HOST_SEL_PDDocClose] = HOST_ToEntry(&PDDocClose);
        entries[HOST_SEL_PDDocGetFlags] = HOST_ToEntry(&PDDocGetFlags);
        entries[HOST_SEL_PDDocSetFlags] = HOST_ToEntry(&PDDocSetFlags);
        entries[HOST_SEL_PDDocGetCosDoc] = HOST_ToEntry(&PDDocGetCosDoc);
        entries[HOST_SEL_PDDocGetFile] = HOST_ToEntry(&PDDocGetFile);
        entries[HOST_SEL_PDDocGetVersion] = HOST_ToEntry(&PDDocGetVersion);
        entries[HOST_SEL_PDDocGetNumPages] = HOST_ToEntry(&PDDocGetNumPages);
        entries[HOST_SEL_PDDocAcquirePage] = HOST_ToEntry(&PDDocAcquirePage);
        entries[HOST_SEL_PDDocCreatePage] = HOST_ToEntry(&PDDocCreatePage);
        entries[HOST_SEL_PDDocDeletePages] = HOST_ToEntry(&PDDocDeletePages);
        entries[HOST_SEL_PDDocMovePage] = HOST_ToEntry(&PDDocMovePage);
        entries[HOST_SEL_PDDocSetInfo] = HOST_ToEntry(&PDDocSetInfo);
        entries[HOST_SEL_PDDocAuthorize] = HOST_ToEntry(&PDDocAuthorize);
        entries[HOST_SEL_PDDocNewSecurityData] = HOST_ToEntry(&PDDocNewSecurityData);
        entries[HOST_SEL_PDDocSetNewSecurityData] = HOST_ToEntry(&PDDocSetNewSecurityData);
        entries[HOST_SEL_PDDocSetNewCryptHandler] = HOST_ToEntry(&PDDocSetNewCryptHandler);
        entries[HOST_SEL_PDDocGetPermissions] = HOST_ToEntry(&PDDocGetPermissions);
        entries[HOST_SEL_PDPageContentsChanged] = HOST_ToEntry(&PDPageContentsChanged);
        entries[HOST_SEL_PDPageRelease] = HOST_ToEntry(&PDPageRelease);
        entries[HOST_SEL_PDPageGetDoc] = HOST_ToEntry(&PDPageGetDoc);
        entries[HOST_SEL_PDPageGetCosObj] = HOST_ToEntry(&PDPageGetCosObj);
        entries[HOST_SEL_PDPageNumFromCosObj] = HOST_ToEntry(&PDPageNumFromCosObj);
        entries[HOST_SEL_PDPageGetRotate] = HOST_ToEntry(&PDPageGetRotate);
        entries[HOST_SEL_PDPageGetMediaBox] = HOST_ToEntry(&PDPageGetMediaBox);
        entries[HOST_SEL_PDPageGetCropBox] = HOST_ToEntry(&PDPageGetCropBox);
        entries[HOST_SEL_PDPageContentsChangedEx] = HOST_ToEntry(&PDPageContentsChangedEx);
        entries[HOST_SEL_PDDocOpenEx] = HOST_ToEntry(&PDDocOpenEx);
        entries[HOST_SEL_PDDocSaveWithParams] = HOST_ToEntry(&PDDocSaveWithParams);
        entries[HOST_SEL_PDDocOfCosDoc] = HOST_ToEntry(&PDDocOfCosDoc);
        entries[HOST_SEL_PDPageLayersChanged] = HOST_ToEntry(&PDPageLayersChanged);
        entries[HOST_SEL_PDOCGGetCurrentState] = HOST_ToEntry(&PDOCGGetCurrentState);
        entries[HOST_SEL_PDOCGSetCurrentState] = HOST_ToEntry(&PDOCGSetCurrentState);
        entries[HOST_SEL_PDDocEnumOCGs] = HOST_ToEntry(&PDDocEnumOCGs);
        entries[HOST_SEL_PDDocGetOCContext] = HOST_ToEntry(&PDDocGetOCContext);
        entries[HOST_SEL_PDDocGetOCConfig] = HOST_ToEntry(&PDDocGetOCConfig);
        entries[HOST_SEL_PDOCConfigSetOCGOrder] = HOST_ToEntry(&PDOCConfigSetOCGOrder);
        entries[HOST_SEL_PDOCConfigGetOCGOrder] = HOST_ToEntry(&PDOCConfigGetOCGOrder);
        entries[HOST_SEL_PDPageDrawContentsWithParams] = HOST_ToEntry(&PDPageDrawContentsWithParams);
        entries[HOST_SEL_PDDrawCosObjWithParams] = HOST_ToEntry(&PDDrawCosObjWithParams);
        entries[HOST_SEL_PDDocSetTrapped] = HOST_ToEntry(&PDDocSetTrapped);
        return HOST_Table{"PDModel", HOST_PDMODEL_VERSION, HOST_PDMODEL_COUNT, entries};
    }();
    return table;
}
