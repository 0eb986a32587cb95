#pragma once
// The host's documents: Cos documents over qpdf, the PDF documents over
// them, acquired pages and the layer handles. Internal to the host: these
// functions raise host errors and are called only inside guarded entries.
//
// A CosObj is {Cos document handle, slot}: every object that a host call
// hands out gets a slot in its document, kept until the document closes, so
// the two words stay valid for indirect and direct objects alike. An object
// handed out twice gets the same slot (indirect objects by number and
// generation, direct objects by identity); see HOST_ObjectSlots.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "HOST/HOST_ObjectSlots.h"
#include "HOST/HOST_PageList.h"
#include "HOST/HOST_QPDF.h"
#include "HOST/HOST_StreamSpill.h"
#include "HOST/HOST_Types.h"

struct HOST_CosDocRec {
    using Slot = HOST_ObjectSlots::Slot;

    std::shared_ptr<std::string> memory;  // file bytes that qpdf reads from memory (kept alive)
    std::shared_ptr<QPDF> qpdf;
    HOST_ObjectSlots slots;
    // String values handed out by CosStringValue and stream lengths, by slot:
    // few objects need them, so they are kept beside the slots.
    std::unordered_map<ASUns32, std::string> stringBytes;
    std::unordered_map<ASUns32, long long> rawLengths;
    // The direct booleans, integers and reals that Cos calls made, by type
    // and value text, with their slots: handed out again for the same value.
    std::unordered_map<std::string, ASUns32> scalars;
    // Where the data of the document's large new streams is kept.
    std::shared_ptr<HOST_StreamSpill> spill = std::make_shared<HOST_StreamSpill>();
    // Keys put with the null object, by dictionary: qpdf drops such keys, the
    // Cos layer keeps them known.
    std::unordered_map<QPDFObject*, std::set<std::string>> nullKeys;
    std::string header;       // the file's first line
    std::string path;         // the file it was opened from or last saved to; "" when none
    PDDoc pdDoc = 0;
    bool bare = false;              // read by the host's own reader (not a PDF file)
    bool numbersMatchFile = false;  // the objects have the numbers they have in the file at path
    bool modified = false;
    ASUns32 changeCount = 0;
    // What the host noticed while reading the document's file (a rebuilt
    // cross-reference table, a stream whose length was recovered, an object
    // that could not be read, a repaired page count), in the order noticed;
    // the texts stay until the document closes (HOST_DocWarnings reads them).
    std::vector<std::string> warnings;
    size_t moreWarnings = 0;  // warnings beyond those kept
    // Objects of the file that a warning named: such an object that reads
    // as null had content in the file that could not be recovered.
    std::set<QPDFObjGen> warned;
    // Set once qpdf recovered anything of the file or the page tree was
    // repaired: the file then no longer says exactly what the document holds
    // (qpdf's own warnings are taken from it as they are collected, so its
    // anyWarnings() stops telling).
    bool readWithRecovery = false;
    // The page tree's objects as far as they were read (the catalog, the
    // nodes and their Kids arrays): a Cos call that changes one of them, or
    // that makes a dictionary a page or a node or no longer one, counts as a
    // change of the tree. The pages are read again only after such a change,
    // not after every change of the document (a long document's pages are
    // then found once, however many objects are written to them).
    std::unordered_set<const QPDFObject*> treeObjects;
    ASUns32 treeChanges = 0;
    // qpdf's own list of pages (which its page operations use and keep up
    // to date) was read at this count of tree changes, of this qpdf document.
    ASUns32 qpdfPagesAt = 0;
    const QPDF* qpdfPagesOf = nullptr;
    // The pages in page order as far as they were asked for, while the
    // document has the count of tree changes and qpdf document they were
    // found in.
    std::unique_ptr<HOST_PageList> pageList;
    ASUns32 pageListAt = 0;
    const QPDF* pageListOf = nullptr;
    // The object numbers and generations of qpdf's list of pages, for
    // telling whether a dictionary is a page of the document without
    // walking the list (a merge or compare asks it for every page it makes:
    // a walk made a long document's pages cost the square of their number).
    // Made while the document has the count of tree changes and qpdf
    // document it was made at and qpdfPagesEdits has not moved since; a
    // page qpdf appends is added to it.
    std::unordered_set<uint64_t> pageIds;
    bool pageIdsMade = false;
    ASUns32 pageIdsAt = 0;
    ASUns32 pageIdsEdits = 0;
    const QPDF* pageIdsOf = nullptr;
    // Counts the readings of qpdf's list of pages and its own page operations.
    ASUns32 qpdfPagesEdits = 0;
};

// Finds an open Cos document (nullptr when none has the handle).
HOST_CosDocRec* iHOST_FindDoc(CosDoc doc);

class HOST_DocStore {
public:
    // Cos documents.
    static CosDoc AddCosDoc(std::unique_ptr<HOST_CosDocRec> rec);
    static HOST_CosDocRec& GetCosDoc(CosDoc doc);
    static HOST_CosDocRec* FindCosDoc(CosDoc doc);
    static void RemoveCosDoc(CosDoc doc);
    static size_t CountCosDocs();

    // Objects.
    static QPDFObjectHandle Resolve(CosObj obj, CosDoc* docOut = nullptr);
    // The handle in the object's slot itself, without a copy, for callers
    // that only read it during the call (a null handle for the null object).
    static QPDFObjectHandle& Peek(CosObj obj, CosDoc* docOut = nullptr) {
        if (obj.a != 0 && obj.a == s_last.handle) {
            // The document found last: object calls come in long runs on one.
            if (HOST_CosDocRec::Slot* slot = s_last.rec->slots.Find(obj.b)) {
                if (docOut) *docOut = obj.a;
                return slot->object;
            }
        }
        return PeekFound(obj, docOut);
    }
    static CosObj Wrap(CosDoc doc, const QPDFObjectHandle& object);
    static CosObj WrapKey(CosDoc doc, const std::string& key);  // key: "/" + name
    // The same for a caller that holds the document's record already (an
    // enumeration wraps every entry of a dictionary).
    static CosObj Wrap(HOST_CosDocRec& rec, CosDoc doc, const QPDFObjectHandle& object);
    static CosObj WrapKey(HOST_CosDocRec& rec, CosDoc doc, const std::string& key);
    static HOST_CosDocRec::Slot& GetSlot(CosObj obj);
    static void Touch(CosDoc doc);  // the document changed
    // A Cos call changed the container (key: the entry it changed, empty for
    // an array): a change of the page tree when the container is one of its
    // objects; of the document catalog only its /Pages entry leads to the
    // tree (the merge adds layers to the catalog's other entries page after
    // page, and reading the tree again after each would copy its list of
    // pages once per page).
    static void TouchTree(HOST_CosDocRec& rec, const QPDFObjectHandle& container, const std::string& key = {}) {
        if (rec.treeObjects.empty() || !rec.treeObjects.count(container.getObjectPtr())) return;
        if (!key.empty() && key != "/Pages" && rec.qpdf && container.getObjectPtr() == rec.qpdf->getRoot().getObjectPtr())
            return;
        ++rec.treeChanges;
    }

    // Keys: "/" + name, and known keys of a dictionary or a stream's dictionary.
    static QPDFObjectHandle DictOf(const QPDFObjectHandle& dictOrStream);
    static bool Known(HOST_CosDocRec& doc, QPDFObjectHandle dict, const std::string& key);
    // The entries of a dictionary in key order, keys put with null included.
    static std::map<std::string, QPDFObjectHandle> Entries(HOST_CosDocRec& doc, QPDFObjectHandle dict);
    // Raises when putting value into container would make a cycle of direct objects.
    static void CheckNoDirectCycle(const QPDFObjectHandle& container, const QPDFObjectHandle& value);

    // Warnings. qpdf reads objects when they are first used and recovers
    // what it can (stream lengths, the cross-reference table); what it
    // reports is moved into the document's warnings here.
    static void CollectWarnings(HOST_CosDocRec& doc);
    // True for an indirect object of the file that reads as null because it
    // could not be read: the file had content there.
    // The words of the first warning that reading the object gave ("expected
    // n n obj"); empty when it gave none.
    static std::string WarningAbout(HOST_CosDocRec& doc, QPDFObjGen object);
    static bool IsLost(HOST_CosDocRec& doc, QPDFObjectHandle object);
    // Raises HOST_ErrCosDamaged when an object that could not be read is
    // reachable from the trailer: a save would write null in its place.
    static void CheckNothingLost(HOST_CosDocRec& doc);
    // Repairs the page tree in memory, with a warning for each repair: a
    // node listed again (a loop) is dropped from the later Kids array, so is
    // the document catalog listed as a kid, and a /Count that cannot be true
    // is replaced by the pages the tree holds.
    static void RepairPageTree(HOST_CosDocRec& doc);
    // The numbers of qpdf's list of pages as it stands (the list must be
    // current: see HOST_CosDocRec::pageIds), and the key of one number in it.
    static const std::unordered_set<uint64_t>& PageIds(HOST_CosDocRec& doc);
    static uint64_t PageIdKey(const QPDFObjGen& id) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(id.getObj())) << 32) | static_cast<uint32_t>(id.getGen());
    }
    // After qpdf's own page operation: a page appended at the end joins the
    // numbers, any other change has them made again.
    static void NotePagesEdited(HOST_CosDocRec& doc, const QPDFObjectHandle* appended);
    // How often the numbers were made (for tests of long documents).
    static size_t CountPageIdsMade();

    // Files.
    static std::unique_ptr<HOST_CosDocRec> OpenPDF(const std::string& path, const std::string& password,
                                                   bool repair);
    static std::unique_ptr<HOST_CosDocRec> OpenBare(const std::string& path, const std::string& prefix, bool repair);
    static std::unique_ptr<HOST_CosDocRec> NewBare(bool withInfo);
    static std::unique_ptr<HOST_CosDocRec> NewPDF();
    static std::string ReadHeaderLine(const std::string& path);

    // Writes the document to target through a temporary file in the target's
    // folder renamed over it; a failure leaves the target as it was.
    struct PDFWriteOptions {
        std::string version;      // "1.5"; "" keeps the document's
        enum Crypt { Preserve, None, Standard } crypt = Preserve;
        std::string userPassword, ownerPassword;
        ASUns32 perms = 0xFFFFFFFF;
        // Asked again and again while the objects are written; true ends
        // the write (the target stays as it was). Empty: never.
        std::function<bool()> cancelled;
    };
    static void WritePDF(HOST_CosDocRec& doc, const std::string& target, const PDFWriteOptions& options);
    // Appends the changed objects to the document's own file as an update;
    // false when the document cannot be saved so (then save it in full).
    static bool WriteIncremental(HOST_CosDocRec& doc, const std::string& target);
    static void WriteBare(HOST_CosDocRec& doc, const std::string& target, const std::string& header);

private:
    // Peek for an object of another document than the last, or for the
    // null object and objects that are not there.
    static QPDFObjectHandle& PeekFound(CosObj obj, CosDoc* docOut);

    // The document found last; cleared when a document is removed.
    struct LastDoc {
        CosDoc handle = 0;
        HOST_CosDocRec* rec = nullptr;
    };
    static LastDoc s_last;
    friend HOST_CosDocRec* iHOST_FindDoc(CosDoc doc);
};
