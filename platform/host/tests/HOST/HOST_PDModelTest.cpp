/*
 * Tests documents from end to end: they are created or opened from files, changed through page
 * calls or directly through Cos objects, saved, and read again from the bytes written. Open, Save,
 * PageText and Tags carry the steps the cases share, and expected failures are compared as error
 * codes. An acquired page has to be released and an opened document closed. The counts of open
 * documents cover the whole program, so a document leaked by one case can fail a later one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_DocStore.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_PDModel.h"
#include "HOST_TestErrors.h"
#include "HOST_TestFiles.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace HOST_PDModelTest_cases {

using host_test::A;
using host_test::E;
using host_test::ErrorOf;

namespace {

// A path handle released at the end of the scope.
struct Path {
    // Must not be copied, since each copy would release the same handle.
    explicit Path(const std::string& text) : handle(HOST_FileTables::NewPath(text)) {}
    ~Path() { HOST_AcroSupport::ASFileSysReleasePath(0, handle); }
    ASPathName handle;
};

// Handed to Authorize through its untyped data pointer. The count is of calls to the procedure,
// not of passwords tried: a single call goes through the whole list.
struct Auth {
    std::vector<std::string> passwords;  // tried in turn
    int calls = 0;
};

// Stops at the first password that grants opening and returns 1. When all fail it returns 0, and
// so it does for an empty list, but then without having tried any; the open reports these two
// cases with different errors.
ASBool Authorize(PDDoc doc, void* data) {
    auto* auth = static_cast<Auth*>(data);
    ++auth->calls;
    for (const std::string& pw : auth->passwords)
        if (HOST_PDModel::PDDocAuthorize(doc, pdPermOpen, const_cast<char*>(pw.c_str())) & pdPermOpen) return 1;
    return 0;
}

// The path handle is released on return, also when the open throws, while the document stays open
// and goes on working without it. The caller closes the document. Without an Auth no procedure is
// passed, so a file that needs a password is refused.
PDDoc Open(const std::string& path, Auth* auth = nullptr, bool repair = true) {
    Path p(path);
    return HOST_PDModel::PDDocOpenEx(p.handle, 0, auth ? &Authorize : nullptr, auth, repair);
}

// An empty path saves to the document's own file, and version 0.0 asks for no particular version.
// Save(doc, "", 0, 0, false) is thus a plain incremental update in place, while Save(doc, path)
// writes a full file to another place.
void Save(PDDoc doc, const std::string& path, int major = 0, int minor = 0, bool full = true) {
    PDDocSaveParamsRec rec{};
    rec.size = sizeof rec;
    rec.saveFlags = full ? (PDSaveFull | PDSaveCollectGarbage) : PDSaveIncremental;
    // Path needs some text to make a handle from. With an empty path the placeholder's handle is
    // made and released but never reaches the record, whose newPath stays 0.
    Path p(path.empty() ? "/unused" : path);
    rec.newPath = path.empty() ? 0 : p.handle;
    rec.major = static_cast<ASInt16>(major);
    rec.minor = static_cast<ASInt16>(minor);
    HOST_PDModel::PDDocSaveWithParams(doc, &rec);
}

// Returns what stands between the first parentheses in the first 200 decoded bytes of the page's
// contents: a stream that shows (page 2) gives "page 2". Without an opening parenthesis the whole
// text comes back, which is empty for an empty stream.
std::string PageText(PDDoc doc, int index) {
    PDPage page = HOST_PDModel::PDDocAcquirePage(doc, index);
    CosObj contents = HOST_Cos::CosDictGet(HOST_PDModel::PDPageGetCosObj(page), A("Contents"));
    // The page can go before its contents are read, because the Cos object belongs to the document
    // and not to the page handle.
    HOST_PDModel::PDPageRelease(page);
    ASStm stm = HOST_Cos::CosStreamOpenStm(contents, CosStreamDecoded);
    char buffer[200];
    ASInt32 n = HOST_AcroSupport::ASStmRead(buffer, 1, sizeof buffer, stm);
    HOST_AcroSupport::ASStmClose(stm);
    std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    size_t open = text.find('('), close = text.find(')');
    return open == std::string::npos ? text : text.substr(open + 1, close - open - 1);
}

TEST(HOST_PDModel, PagesAreCreatedMovedDeletedAndSaved) {
    HOST_TestFolder folder;
    PDDoc doc = HOST_PDModel::PDDocCreate();
    EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), 0);
    // Coordinates are 16.16 fixed numbers in the order left, top, right, bottom, so this is a page
    // of 612 by 792 points.
    ASFixedRect box{0, 792 << 16, 612 << 16, 0};
    for (int i = 0; i < 3; ++i) {
        // The index names the page to insert after, and -1 puts the new page in front. With i - 1
        // each page lands at the end, so tag and index agree at first.
        PDPage page = HOST_PDModel::PDDocCreatePage(doc, i - 1, box);
        CosObj dict = HOST_PDModel::PDPageGetCosObj(page);
        HOST_Cos::CosDictPut(dict, A("Tag"), HOST_Cos::CosNewInteger(HOST_PDModel::PDDocGetCosDoc(doc), 0, i));
        HOST_PDModel::PDPageRelease(page);
    }
    // Reads the order through the pages themselves and checks on the way that each page's object
    // leads back to its index and its document.
    auto tags = [&] {
        std::vector<int> out;
        for (int i = 0; i < HOST_PDModel::PDDocGetNumPages(doc); ++i) {
            PDPage page = HOST_PDModel::PDDocAcquirePage(doc, i);
            CosObj dict = HOST_PDModel::PDPageGetCosObj(page);
            EXPECT_EQ(HOST_PDModel::PDPageNumFromCosObj(dict), i);
            EXPECT_EQ(HOST_PDModel::PDPageGetDoc(page), doc);
            out.push_back(HOST_Cos::CosIntegerValue(HOST_Cos::CosDictGet(dict, A("Tag"))));
            HOST_PDModel::PDPageRelease(page);
        }
        return out;
    };
    EXPECT_EQ(tags(), (std::vector<int>{0, 1, 2}));
    // Moves page 2 to behind page -1, that is to the front: 0 1 2 becomes 2 0 1.
    HOST_PDModel::PDDocMovePage(doc, -1, 2);
    EXPECT_EQ(tags(), (std::vector<int>{2, 0, 1}));
    // Both indexes count before the move: page 0, with tag 2, goes behind page 2, and 2 0 1
    // becomes 0 1 2 again.
    HOST_PDModel::PDDocMovePage(doc, 2, 0);
    EXPECT_EQ(tags(), (std::vector<int>{0, 1, 2}));
    HOST_PDModel::PDDocDeletePages(doc, 1, 1, nullptr, nullptr);
    EXPECT_EQ(tags(), (std::vector<int>{0, 2}));
    // Two pages are left, so index 2 is one past the end. The call raises and must not leave a
    // page counted as acquired, which the next line checks.
    EXPECT_EQ(ErrorOf([&] { HOST_PDModel::PDDocAcquirePage(doc, 2); }), E(3, HOST_ErrPDBadPage));
    EXPECT_EQ(HOST_PDModel::CountAcquiredPages(), 0u);

    // The length, 17, is that of the text without its closing NUL; the value is read back below by
    // length as well.
    HOST_PDModel::PDDocSetInfo(doc, "Producer", "Vorn Plenarix RUV", 17);
    HOST_PDModel::PDDocSetTrapped(doc, A("True"));
    EXPECT_TRUE(HOST_PDModel::PDDocGetFlags(doc) & PDDocNeedsSave);
    std::string path = folder.File("out.pdf");
    Save(doc, path, 1, 5);
    // A successful save clears the flag that the changes above had set, and the open document
    // takes on the version it was saved with.
    EXPECT_FALSE(HOST_PDModel::PDDocGetFlags(doc) & PDDocNeedsSave);
    ASInt16 major = 0, minor = 0;
    HOST_PDModel::PDDocGetVersion(doc, &major, &minor);
    EXPECT_EQ(major * 10 + minor, 15);
    HOST_PDModel::PDDocClose(doc);
    EXPECT_EQ(HOST_ReadBytes(path).substr(0, 8), "%PDF-1.5");

    PDDoc again = Open(path);
    EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(again), 2);
    CosObj info = HOST_Cos::CosDocGetInfoDict(HOST_PDModel::PDDocGetCosDoc(again));
    ASInt32 n = 0;
    const char* producer = HOST_Cos::CosStringValue(HOST_Cos::CosDictGet(info, A("Producer")), &n);
    EXPECT_EQ(std::string(producer, static_cast<size_t>(n)), "Vorn Plenarix RUV");
    EXPECT_STREQ(HOST_Core::ASAtomGetString(HOST_Cos::CosNameValue(HOST_Cos::CosDictGet(info, A("Trapped")))), "True");
    EXPECT_EQ(HOST_PDModel::PDDocOfCosDoc(HOST_PDModel::PDDocGetCosDoc(again)), again);
    // An incremental save writes back to the document's own file.
    HOST_PDModel::PDDocDeletePages(again, 0, 0, nullptr, nullptr);
    Save(again, "", 0, 0, false);
    HOST_PDModel::PDDocClose(again);
    PDDoc third = Open(path);
    EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(third), 1);
    HOST_PDModel::PDDocClose(third);
    // Closing the document has to close the Cos document beneath it too, so both counts return to
    // zero.
    EXPECT_EQ(HOST_PDModel::CountOpenDocs(), 0u);
    EXPECT_EQ(HOST_Cos::CountOpenDocs(), 0u);
}

// The tags (an integer /Tag of each page) in page order, each page found
// again by its object.
std::vector<int> Tags(PDDoc doc) {
    std::vector<int> out;
    for (int i = 0; i < HOST_PDModel::PDDocGetNumPages(doc); ++i) {
        PDPage page = HOST_PDModel::PDDocAcquirePage(doc, i);
        CosObj dict = HOST_PDModel::PDPageGetCosObj(page);
        EXPECT_EQ(HOST_PDModel::PDPageNumFromCosObj(dict), i);
        out.push_back(HOST_Cos::CosIntegerValue(HOST_Cos::CosDictGet(dict, A("Tag"))));
        HOST_PDModel::PDPageRelease(page);
    }
    return out;
}

// Pages added one by one, each written to between (as a compare writes the
// page it made, and its layers to the catalog): the page tree is read once,
// not again for every page (a long document's pages cost time and memory in
// the square of their number). A Cos call that changes the tree itself (its
// Kids array, its count, the catalog's /Pages, a dictionary made a page) has
// the tree read again.
TEST(HOST_PDModel, ThePageTreeIsReadAgainOnlyWhenItChanges) {
    PDDoc doc = HOST_PDModel::PDDocCreate();
    CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
    ASFixedRect box{0, 792 << 16, 612 << 16, 0};
    // Both counters run on for the whole program, so only the differences from here on say
    // anything about this case.
    const size_t readsBefore = HOST_PDModel::CountPageTreeReads();
    const size_t numbersBefore = HOST_DocStore::CountPageIdsMade();
    constexpr int kPages = 400;  // past 1,000 objects: the pages are then found as asked for
    std::vector<int> expected;
    for (int i = 0; i < kPages; ++i) {
        ASSERT_EQ(HOST_PDModel::PDDocGetNumPages(doc), i);
        PDPage page = HOST_PDModel::PDDocCreatePage(doc, i - 1, box);
        CosObj dict = HOST_PDModel::PDPageGetCosObj(page);
        // Its type put again, as a copy of a page puts every key it has.
        HOST_Cos::CosDictPut(dict, A("Type"), HOST_Cos::CosNewName(cos, 0, A("Page")));
        HOST_Cos::CosDictPut(dict, A("Tag"), HOST_Cos::CosNewInteger(cos, 0, i));
        // Here and below a second argument of 1 makes an indirect object. Together with the page
        // itself, at least four are added per turn, so 400 turns pass 1,000 objects well before
        // the end.
        CosObj resources = HOST_Cos::CosNewDict(cos, 1, 2);
        HOST_Cos::CosDictPut(resources, A("ProcSet"), HOST_Cos::CosNewArray(cos, 0, 0));
        HOST_Cos::CosDictPut(dict, A("Resources"), resources);
        // A page to work on that no node holds, as a merge makes them.
        CosObj loose = HOST_Cos::CosNewDict(cos, 1, 2);
        HOST_Cos::CosDictPut(loose, A("Type"), HOST_Cos::CosNewName(cos, 0, A("Page")));
        // The parent is an empty dictionary without Kids. The loose page therefore looks like a
        // page by its type and parent, yet belongs to no tree, and making it must not cause the
        // tree to be read again.
        HOST_Cos::CosDictPut(loose, A("Parent"), HOST_Cos::CosNewDict(cos, 1, 0));
        // A layer of the page in the catalog, as a merge adds them.
        CosObj layers = HOST_Cos::CosNewDict(cos, 0, 1);
        HOST_Cos::CosDictPut(layers, A("OCGs"), HOST_Cos::CosNewArray(cos, 0, 0));
        HOST_Cos::CosDictPut(HOST_Cos::CosDocGetRoot(cos), A("OCProperties"), layers);
        HOST_PDModel::PDPageRelease(page);
        // Asked for right after the edits, so a tree kept from before must already include the
        // page just added.
        PDPage last = HOST_PDModel::PDDocAcquirePage(doc, i);
        EXPECT_EQ(HOST_PDModel::PDPageNumFromCosObj(HOST_PDModel::PDPageGetCosObj(last)), i);
        HOST_PDModel::PDPageRelease(last);
        expected.push_back(i);
    }
    // An upper bound, as the point of the first reading is left open. Reading again for each page
    // would give around 400 instead.
    EXPECT_LE(HOST_PDModel::CountPageTreeReads() - readsBefore, 2u);
    // Whether the loose page is one of the tree's is answered from the
    // pages' numbers, which are not made again for every page added.
    EXPECT_LE(HOST_DocStore::CountPageIdsMade() - numbersBefore, 3u);
    EXPECT_EQ(Tags(doc), expected);
    // A page of the tree made a node is a change of the tree, read again
    // when next asked (the reading makes it a page again).
    for (ASInt32 n : {kPages - 3, 0, kPages - 1}) {
        // Pages 397, 0 and 399: one inside, the first and the last, so that the change is noticed
        // wherever the page stands.
        PDPage page = HOST_PDModel::PDDocAcquirePage(doc, n);
        const size_t reads = HOST_PDModel::CountPageTreeReads();
        HOST_Cos::CosDictPut(HOST_PDModel::PDPageGetCosObj(page), A("Type"), HOST_Cos::CosNewName(cos, 0, A("Pages")));
        HOST_PDModel::PDPageRelease(page);
        // The count is still 400, since the altered page is taken as a page again, and exactly one
        // further reading was needed to find that out.
        EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), kPages);
        EXPECT_EQ(HOST_PDModel::CountPageTreeReads() - reads, 1u) << n;
    }

    // The second page taken out of the Kids array, the count put right.
    CosObj root = HOST_Cos::CosDictGet(HOST_Cos::CosDocGetRoot(cos), A("Pages"));
    // Cos calls change only what they are told to, so the count has to be set by hand to match the
    // shorter array, here from 400 to 399.
    HOST_Cos::CosArrayRemoveNth(HOST_Cos::CosDictGet(root, A("Kids")), 1);
    HOST_Cos::CosDictPut(root, A("Count"), HOST_Cos::CosNewInteger(cos, 0, kPages - 1));
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(Tags(doc), expected);
    // A page made after the first goes where the tree now says.
    PDPage made = HOST_PDModel::PDDocCreatePage(doc, 0, box);
    HOST_Cos::CosDictPut(HOST_PDModel::PDPageGetCosObj(made), A("Tag"), HOST_Cos::CosNewInteger(cos, 0, 1000));
    HOST_PDModel::PDPageRelease(made);
    expected.insert(expected.begin() + 1, 1000);
    EXPECT_EQ(Tags(doc), expected);

    // A new tree of one node holding one new page and a node of two.
    auto newPage = [&](int tag) {
        // Neither these pages nor the node below get a /Parent; the order has to come from the
        // Kids arrays alone.
        CosObj page = HOST_Cos::CosNewDict(cos, 1, 3);
        HOST_Cos::CosDictPut(page, A("Type"), HOST_Cos::CosNewName(cos, 0, A("Page")));
        HOST_Cos::CosDictPut(page, A("Tag"), HOST_Cos::CosNewInteger(cos, 0, tag));
        return page;
    };
    CosObj node = HOST_Cos::CosNewDict(cos, 1, 3);
    CosObj nodeKids = HOST_Cos::CosNewArray(cos, 0, 2);
    HOST_Cos::CosArrayPut(nodeKids, 0, newPage(11));
    HOST_Cos::CosArrayPut(nodeKids, 1, newPage(12));
    HOST_Cos::CosDictPut(node, A("Kids"), nodeKids);
    HOST_Cos::CosDictPut(node, A("Count"), HOST_Cos::CosNewInteger(cos, 0, 2));
    CosObj tree = HOST_Cos::CosNewDict(cos, 1, 3);
    CosObj kids = HOST_Cos::CosNewArray(cos, 0, 2);
    HOST_Cos::CosArrayPut(kids, 0, newPage(10));
    HOST_Cos::CosArrayPut(kids, 1, node);
    HOST_Cos::CosDictPut(tree, A("Kids"), kids);
    HOST_Cos::CosDictPut(tree, A("Count"), HOST_Cos::CosNewInteger(cos, 0, 3));
    HOST_Cos::CosDictPut(tree, A("Type"), HOST_Cos::CosNewName(cos, 0, A("Pages")));
    // Replacing the catalog's entry swaps the whole tree at once; none of the earlier pages may
    // appear in the order any more.
    HOST_Cos::CosDictPut(HOST_Cos::CosDocGetRoot(cos), A("Pages"), tree);
    EXPECT_EQ(Tags(doc), (std::vector<int>{10, 11, 12}));
    // The inner node's own Kids array changed.
    HOST_Cos::CosArrayRemoveNth(nodeKids, 0);
    HOST_Cos::CosDictPut(node, A("Count"), HOST_Cos::CosNewInteger(cos, 0, 1));
    HOST_Cos::CosDictPut(tree, A("Count"), HOST_Cos::CosNewInteger(cos, 0, 2));
    EXPECT_EQ(Tags(doc), (std::vector<int>{10, 12}));
    // Added after index 1, behind tag 12, which is the only page left in the inner node. The new
    // page has to follow it in page order, whichever node receives it.
    PDPage end = HOST_PDModel::PDDocCreatePage(doc, 1, box);
    HOST_Cos::CosDictPut(HOST_PDModel::PDPageGetCosObj(end), A("Tag"), HOST_Cos::CosNewInteger(cos, 0, 13));
    HOST_PDModel::PDPageRelease(end);
    EXPECT_EQ(Tags(doc), (std::vector<int>{10, 12, 13}));
    HOST_PDModel::PDDocClose(doc);
}

TEST(HOST_PDModel, IncrementalSavesAppendToTheDocumentsOwnFile) {
    HOST_TestFolder folder;
    std::string path = folder.File("inc.pdf");
    HOST_MakePDF(path, 3);
    // Kept to compare prefixes: after an incremental save the old bytes must come first and
    // unchanged, with the update behind them.
    std::string original = HOST_ReadBytes(path);
    PDDoc doc = Open(path);
    CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
    PDPage page = HOST_PDModel::PDDocAcquirePage(doc, 1);
    HOST_Cos::CosDictPut(HOST_PDModel::PDPageGetCosObj(page), A("Marked"), HOST_Cos::CosNewInteger(cos, 0, 2));
    HOST_PDModel::PDPageRelease(page);
    CosObj extra = HOST_Cos::CosNewDict(cos, 1, 0);
    HOST_Cos::CosDictPut(HOST_Cos::CosDocGetRoot(cos), A("Extra"), extra);
    Save(doc, "", 1, 3, false);  // the document's own version: still incremental
    std::string first = HOST_ReadBytes(path);
    ASSERT_GT(first.size(), original.size());
    EXPECT_EQ(first.substr(0, original.size()), original);
    // The second save comes from the document still open, so the host must already know the file
    // as its first save left it. The check below takes the first result as the prefix.
    HOST_PDModel::PDDocDeletePages(doc, 0, 0, nullptr, nullptr);
    Save(doc, "", 0, 0, false);
    std::string second = HOST_ReadBytes(path);
    EXPECT_EQ(second.substr(0, first.size()), first);
    HOST_PDModel::PDDocClose(doc);

    // Opening without repair is itself a check: a wrong offset in the appended cross-reference
    // data would make this throw.
    PDDoc again = Open(path, nullptr, false);  // no repair needed
    ASSERT_EQ(HOST_PDModel::PDDocGetNumPages(again), 2);
    // The first page was deleted, so the former second page, which also carries the mark, is now
    // at index 0.
    EXPECT_EQ(PageText(again, 0), "page 2");
    PDPage marked = HOST_PDModel::PDDocAcquirePage(again, 0);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosDictGet(HOST_PDModel::PDPageGetCosObj(marked), A("Marked"))), 2);
    HOST_PDModel::PDPageRelease(marked);
    CosDoc cos2 = HOST_PDModel::PDDocGetCosDoc(again);
    EXPECT_TRUE(HOST_Cos::CosObjIsIndirect(HOST_Cos::CosDocGetRoot(cos2)));
    EXPECT_EQ(HOST_Cos::CosObjGetType(HOST_Cos::CosDictGet(HOST_Cos::CosDocGetRoot(cos2), A("Extra"))), CosDict);
    // Another version makes the save a full one.
    Save(again, "", 1, 5, false);
    // An appended update could not change the first bytes, so the new header proves that the file
    // was written anew.
    EXPECT_EQ(HOST_ReadBytes(path).substr(0, 8), "%PDF-1.5");
    HOST_PDModel::PDDocClose(again);
}

// Every object of a host document as text: a stream's dictionary without
// its length, then its raw data.
std::map<std::pair<int, int>, std::string> Snapshot(PDDoc doc) {
    // Keyed by object number and generation, so that two readings can be compared object by
    // object. It goes through qpdf directly and not through Cos calls, which keeps the host's own
    // handles out of the comparison.
    QPDF& q = *HOST_DocStore::GetCosDoc(HOST_PDModel::PDDocGetCosDoc(doc)).qpdf;
    std::map<std::pair<int, int>, std::string> out;
    for (QPDFObjectHandle object : q.getAllObjects()) {
        std::string text;
        if (object.isStream()) {
            // The copy is needed because removing the key from the stream's own dictionary would
            // change the open document.
            QPDFObjectHandle dict = object.getDict().shallowCopy();
            dict.removeKey("/Length");
            std::shared_ptr<Buffer> data = object.getRawStreamData();
            text = dict.unparse() + " stream " + std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        } else {
            text = object.unparseResolved();
        }
        out[{object.getObjectID(), object.getGeneration()}] = text;
    }
    return out;
}

// Needs the qpdf program on the search path; without it the shell's result is not 0 and the
// calling test fails. The path is put in single quotes and so must not contain one itself.
// Warnings also give a result other than 0, so a file passes only when qpdf finds nothing to
// remark on.
int QpdfCheck(const std::string& path) {
    return std::system(("qpdf --check '" + path + "' >/dev/null 2>&1").c_str());
}

TEST(HOST_PDModel, IncrementalSavesOfAnXrefStreamFileAppendAStream) {
    HOST_TestFolder folder;
    std::string path = folder.File("xrefstm.pdf");
    HOST_MakePDF(path, 3, [](QPDFWriter& w) {
        // Object streams need a cross-reference stream, because a classic table cannot point at an
        // object inside another. They came with PDF 1.5, hence the minimum version.
        w.setObjectStreamMode(qpdf_o_generate);
        w.setMinimumPDFVersion("1.5");
    });
    std::string original = HOST_ReadBytes(path);
    // Makes sure that the source really has object streams; otherwise the case would pass without
    // testing them.
    ASSERT_NE(original.find("/ObjStm"), std::string::npos);
    PDDoc doc = Open(path, nullptr, false);
    CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
    // A page dictionary, kept in an object stream, changes; a new object joins.
    PDPage page = HOST_PDModel::PDDocAcquirePage(doc, 1);
    HOST_Cos::CosDictPut(HOST_PDModel::PDPageGetCosObj(page), A("Marked"), HOST_Cos::CosNewInteger(cos, 0, 2));
    HOST_PDModel::PDPageRelease(page);
    CosObj extra = HOST_Cos::CosNewDict(cos, 1, 0);
    // The length counts bytes: six letters and two bytes outside printable text, which must come
    // back unchanged from the file.
    HOST_Cos::CosDictPut(extra, A("Note"), HOST_Cos::CosNewString(cos, 0, "binary\x01\xff", 8));
    HOST_Cos::CosDictPut(HOST_Cos::CosDocGetRoot(cos), A("Extra"), extra);
    Save(doc, "", 0, 0, false);
    std::string first = HOST_ReadBytes(path);
    ASSERT_GT(first.size(), original.size());
    EXPECT_EQ(first.substr(0, original.size()), original);
    std::string appended = first.substr(original.size());
    // The update has to continue in the file's own form, with a cross-reference stream and without
    // a classic table. Only the appended part is searched, so the original's own stream cannot
    // satisfy the check.
    EXPECT_NE(appended.find("/Type /XRef"), std::string::npos);
    EXPECT_EQ(appended.find("\nxref\n"), std::string::npos);
    EXPECT_EQ(QpdfCheck(path), 0);
    auto expected = Snapshot(doc);

    // The same objects come back through the host, with no repair.
    PDDoc again = Open(path, nullptr, false);
    auto reread = Snapshot(again);
    // Compared in one direction: what the open document holds must be in the file, while objects
    // found only in the file, such as a cross-reference stream, do not count as errors. An object
    // missing from the file yields an empty text here and so fails the comparison.
    for (auto& [og, text] : expected) EXPECT_EQ(reread[og], text) << og.first << " " << og.second;
    PDPage marked = HOST_PDModel::PDDocAcquirePage(again, 1);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosDictGet(HOST_PDModel::PDPageGetCosObj(marked), A("Marked"))), 2);
    HOST_PDModel::PDPageRelease(marked);
    HOST_PDModel::PDDocClose(again);

    // A second update goes on top of the first, from the document still open.
    HOST_PDModel::PDDocDeletePages(doc, 0, 0, nullptr, nullptr);
    CosObj more = HOST_Cos::CosNewDict(cos, 1, 0);
    HOST_Cos::CosDictPut(HOST_Cos::CosDocGetRoot(cos), A("More"), more);
    // The first document was open all the while that another one read the same file, and it still
    // has to append at the right place.
    Save(doc, "", 0, 0, false);
    std::string second = HOST_ReadBytes(path);
    ASSERT_GT(second.size(), first.size());
    EXPECT_EQ(second.substr(0, first.size()), first);
    EXPECT_EQ(QpdfCheck(path), 0);
    // Taken again, since the deleted page and the new dictionary make the earlier snapshot out of
    // date.
    expected = Snapshot(doc);
    HOST_PDModel::PDDocClose(doc);

    PDDoc third = Open(path, nullptr, false);
    reread = Snapshot(third);
    for (auto& [og, text] : expected) EXPECT_EQ(reread[og], text) << og.first << " " << og.second;
    ASSERT_EQ(HOST_PDModel::PDDocGetNumPages(third), 2);
    EXPECT_EQ(PageText(third, 0), "page 2");
    CosObj root = HOST_Cos::CosDocGetRoot(HOST_PDModel::PDDocGetCosDoc(third));
    EXPECT_EQ(HOST_Cos::CosObjGetType(HOST_Cos::CosDictGet(root, A("More"))), CosDict);
    HOST_PDModel::PDDocClose(third);
}

// Empty streams, unchanged and changed, take part in an incremental save like
// any other stream: the update is appended and the file reads back whole.
TEST(HOST_PDModel, IncrementalSavesKeepEmptyStreams) {
    HOST_TestFolder folder;
    std::string path = folder.File("empty.pdf");
    {
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] >>");
        // Two empty streams, one for each path through the save: the contents are left alone and
        // the spare one gets a changed dictionary.
        page.replaceKey("/Contents", q.newStream(std::string()));
        page.replaceKey("/Spare", q.newStream(std::string()));
        q.addPage(q.makeIndirectObject(page), false);
        QPDFWriter w(q, path.c_str());
        w.setStaticID(true);
        // Compressing an empty stream would give it a few bytes of data; with compression off it
        // stays empty in the file too.
        w.setCompressStreams(false);
        w.write();
    }
    std::string original = HOST_ReadBytes(path);
    PDDoc doc = Open(path, nullptr, false);
    PDPage page = HOST_PDModel::PDDocAcquirePage(doc, 0);
    CosObj dict = HOST_PDModel::PDPageGetCosObj(page);
    CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
    HOST_PDModel::PDPageRelease(page);
    // The spare stream's dictionary changes; the contents stay as they are.
    HOST_Cos::CosDictPut(HOST_Cos::CosDictGet(dict, A("Spare")), A("Marked"), HOST_Cos::CosNewInteger(cos, 0, 1));
    Save(doc, "", 0, 0, false);
    HOST_PDModel::PDDocClose(doc);
    std::string saved = HOST_ReadBytes(path);
    ASSERT_GT(saved.size(), original.size());
    EXPECT_EQ(saved.substr(0, original.size()), original);
    EXPECT_EQ(QpdfCheck(path), 0);
    PDDoc again = Open(path, nullptr, false);
    PDPage reread = HOST_PDModel::PDDocAcquirePage(again, 0);
    CosObj spare = HOST_Cos::CosDictGet(HOST_PDModel::PDPageGetCosObj(reread), A("Spare"));
    HOST_PDModel::PDPageRelease(reread);
    // The changed object must still be a stream after reading, not just the dictionary that was
    // altered, although it has no data to write.
    EXPECT_EQ(HOST_Cos::CosObjGetType(spare), CosStream);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosDictGet(spare, A("Marked"))), 1);
    EXPECT_EQ(PageText(again, 0), "");
    HOST_PDModel::PDDocClose(again);
}

TEST(HOST_PDModel, BoxesAndRotationAreInheritedAndNormalized) {
    HOST_TestFolder folder;
    std::string path = folder.File("boxes.pdf");
    {
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle pages = q.getRoot().getKey("/Pages");
        // Rotation and media box are set on the node above the page, so the page can only get them
        // by inheritance. Minus 90 degrees has to be reported as 270.
        pages.replaceKey("/Rotate", QPDFObjectHandle::newInteger(-90));
        // The corners are given in reverse; the host must sort them to left 0, bottom 0, right 100
        // and top 200.
        pages.replaceKey("/MediaBox", QPDFObjectHandle::parse("[100 200 0 0]"));
        QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page >>"));
        page.replaceKey("/Parent", pages);
        page.replaceKey("/CropBox", QPDFObjectHandle::parse("[10 20 90.5 180]"));
        pages.replaceKey("/Kids", QPDFObjectHandle::newArray({page}));
        pages.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
        QPDFWriter w(q, path.c_str());
        w.write();
    }
    PDDoc doc = Open(path);
    PDPage page = HOST_PDModel::PDDocAcquirePage(doc, 0);
    EXPECT_EQ(HOST_PDModel::PDPageGetRotate(page), 270);
    ASFixedRect media{}, crop{};
    HOST_PDModel::PDPageGetMediaBox(page, &media);
    HOST_PDModel::PDPageGetCropBox(page, &crop);
    EXPECT_EQ(media.left, 0);
    EXPECT_EQ(media.bottom, 0);
    EXPECT_EQ(media.right, 100 << 16);
    EXPECT_EQ(media.top, 200 << 16);
    EXPECT_EQ(crop.left, 10 << 16);
    // The half point survives in the fixed number: 90.5 times 65536 is 5931008, that is 90 * 65536
    // plus 32768.
    EXPECT_EQ(crop.right, 90 * 65536 + 32768);
    EXPECT_EQ(crop.top, 180 << 16);
    HOST_PDModel::PDPageRelease(page);
    HOST_PDModel::PDDocClose(doc);
}

TEST(HOST_PDModel, FilesOfEveryFormOpenAndOpeningChangesNothing) {
    HOST_TestFolder folder;
    struct Case {
        const char* name;
        std::function<void(QPDFWriter&)> configure;
    } cases[] = {
        {"plain.pdf", nullptr},
        {"objstm.pdf", [](QPDFWriter& w) { w.setObjectStreamMode(qpdf_o_generate); }},
        {"linear.pdf", [](QPDFWriter& w) { w.setLinearization(true); }},
        {"qdf.pdf", [](QPDFWriter& w) { w.setQDFMode(true); }},
    };
    for (const Case& c : cases) {
        std::string path = folder.File(c.name);
        HOST_MakePDF(path, 3, c.configure);
        std::string before = HOST_ReadBytes(path);
        struct stat st1;
        ::stat(path.c_str(), &st1);
        // Repair is allowed here, as is the default of Open, and even so nothing may be written to
        // the file.
        PDDoc doc = Open(path);
        ASSERT_EQ(HOST_PDModel::PDDocGetNumPages(doc), 3) << c.name;
        EXPECT_EQ(PageText(doc, 2), "page 3") << c.name;
        HOST_PDModel::PDDocClose(doc);
        struct stat st2;
        ::stat(path.c_str(), &st2);
        // Equal bytes alone would not reveal a file rewritten with the same content, so the time
        // of the last change is compared too.
        EXPECT_EQ(HOST_ReadBytes(path), before) << c.name;
        EXPECT_EQ(st1.st_mtim.tv_nsec, st2.st_mtim.tv_nsec) << c.name;
    }
}

TEST(HOST_PDModel, DamagedFilesAreRepairedOrRefusedClearly) {
    HOST_TestFolder folder;
    std::string good = folder.File("good.pdf");
    HOST_MakePDF(good, 2);
    std::string bytes = HOST_ReadBytes(good);

    // A wrong xref offset: repaired with the repair flag, refused without.
    std::string badXref = bytes;
    // The last startxref is the one in force. Its word and newline take ten characters, so sx + 10
    // is the first digit of the offset, and the digits up to the next newline are replaced. All
    // the objects stay intact, which is why a repair can still find both pages.
    size_t sx = badXref.rfind("startxref\n");
    badXref.replace(sx + 10, badXref.find('\n', sx + 10) - (sx + 10), "17");
    std::string path = folder.File("badxref.pdf");
    HOST_WriteBytes(path, badXref);
    PDDoc repaired = Open(path, nullptr, true);
    EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(repaired), 2);
    HOST_PDModel::PDDocClose(repaired);
    EXPECT_EQ(ErrorOf([&] { Open(path, nullptr, false); }), E(1, HOST_ErrCosDamaged));

    // Truncated halfway, garbage, empty, a folder, a missing file.
    HOST_WriteBytes(folder.File("half.pdf"), bytes.substr(0, bytes.size() / 2));
    std::string garbage;
    // A fixed formula instead of random bytes, so that a failure can be repeated with the same
    // file.
    for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919) % 251);
    HOST_WriteBytes(folder.File("garbage.pdf"), garbage);
    HOST_WriteBytes(folder.File("empty.pdf"), "");
    HOST_WriteBytes(folder.File("header.pdf"), "%PDF-1.4\n");
    for (const char* name : {"half.pdf", "garbage.pdf", "empty.pdf", "header.pdf"}) {
        // Either outcome is accepted, a repaired document or a Cos error. An error of another
        // system fails the check, and an exception of another type leaves the try block and fails
        // the test.
        try {
            PDDoc doc = Open(folder.File(name));
            // What survives a repair must still answer.
            HOST_PDModel::PDDocGetNumPages(doc);
            HOST_PDModel::PDDocClose(doc);
        } catch (const HOST_Exception& e) {
            EXPECT_EQ(HOST_Errors::System(e.GetCode()), HOST_ErrSysCos) << name;
        }
    }
    // A folder and a missing file fail in the file system, before any PDF is read, and must not be
    // reported as damaged documents.
    EXPECT_EQ(ErrorOf([&] { Open(folder.Path()); }), E(HOST_ErrSysFile, HOST_ErrFileIsFolder));
    EXPECT_EQ(ErrorOf([&] { Open(folder.File("missing.pdf")); }), E(HOST_ErrSysFile, HOST_ErrFileNotFound));
    // The opens that failed halfway must have given up their documents too, not only those that
    // were closed above.
    EXPECT_EQ(HOST_PDModel::CountOpenDocs(), 0u);
    EXPECT_EQ(HOST_Cos::CountOpenDocs(), 0u);
}

TEST(HOST_PDModel, EncryptedFilesAskTheAuthorizationProcedure) {
    HOST_TestFolder folder;
    struct Case {
        const char* name;
        std::function<void(QPDFWriter&)> configure;
    } cases[] = {
        {"rc4.pdf",
         [](QPDFWriter& w) {
             w.setR3EncryptionParametersInsecure("user", "owner", true, true, true, true, true, true, qpdf_r3p_full);
         }},
        {"aes128.pdf",
         [](QPDFWriter& w) {
             w.setR4EncryptionParametersInsecure("user", "owner", true, true, true, true, true, true, qpdf_r3p_full,
                                                 true, true);
         }},
        {"aes256.pdf",
         [](QPDFWriter& w) {
             // Of the permissions, extracting and other changes are false and printing is none;
             // the checks after the loop rely on the first and the last of these.
             w.setR6EncryptionParameters("user", "owner", true, false, true, true, true, false, qpdf_r3p_none, true);
         }},
    };
    for (const Case& c : cases) {
        std::string path = folder.File(c.name);
        HOST_MakePDF(path, 1, c.configure);

        EXPECT_EQ(ErrorOf([&] { Open(path); }), E(3, HOST_ErrPDNeedPassword)) << c.name;
        Auth wrong{{"nope", "also wrong"}};
        EXPECT_EQ(ErrorOf([&] { Open(path, &wrong); }), E(3, HOST_ErrPDBadPassword)) << c.name;
        // One call although two passwords failed: once the procedure returns 0 the open gives up
        // and does not ask again.
        EXPECT_EQ(wrong.calls, 1);
        // A procedure that tries no password gives the same error as having no procedure; the bad
        // password error is reported only when a password was tried and failed.
        Auth none{{}};
        EXPECT_EQ(ErrorOf([&] { Open(path, &none); }), E(3, HOST_ErrPDNeedPassword)) << c.name;

        Auth user{{"nope", "user"}};
        PDDoc doc = Open(path, &user);
        EXPECT_EQ(PageText(doc, 0), "page 1") << c.name;
        ASInt32 perms = HOST_PDModel::PDDocGetPermissions(doc);
        // The user password opens the document but does not give the right to change its security.
        EXPECT_FALSE(perms & pdPermSecure) << c.name;
        EXPECT_EQ(HOST_PDModel::PDDocAuthorize(doc, pdPermSecure, const_cast<char*>("wrong")), 0);
        // The owner password raises the rights of a document that is already open, from the user's
        // to all of them, with no need to open it again.
        EXPECT_TRUE(HOST_PDModel::PDDocAuthorize(doc, pdPermSecure, const_cast<char*>("owner")) & pdPermSecure);
        EXPECT_EQ(HOST_PDModel::PDDocGetPermissions(doc), pdPermAll);

        // Saved again, the document keeps its encryption.
        std::string copy = folder.File(std::string("copy-") + c.name);
        // Saved with the owner's rights in force, which must not drop the passwords: the copy
        // still refuses to open without one.
        Save(doc, copy);
        HOST_PDModel::PDDocClose(doc);
        EXPECT_EQ(ErrorOf([&] { Open(copy); }), E(3, HOST_ErrPDNeedPassword)) << c.name;
        // Given at opening, the owner password is enough by itself; the user password is not
        // needed first.
        Auth owner{{"owner"}};
        PDDoc reopened = Open(copy, &owner);
        EXPECT_EQ(HOST_PDModel::PDDocGetPermissions(reopened), pdPermAll);
        HOST_PDModel::PDDocClose(reopened);
    }
    // The R6 file forbids printing: a user gets no print permission.
    Auth user{{"user"}};
    PDDoc doc = Open(folder.File("aes256.pdf"), &user);
    EXPECT_FALSE(HOST_PDModel::PDDocGetPermissions(doc) & pdPermPrint);
    EXPECT_FALSE(HOST_PDModel::PDDocGetPermissions(doc) & pdPermCopy);
    HOST_PDModel::PDDocClose(doc);
    EXPECT_EQ(HOST_PDModel::CountOpenDocs(), 0u);
}

TEST(HOST_PDModel, NewSecurityIsWrittenAndLongPasswordsAreRefused) {
    HOST_TestFolder folder;
    std::string plain = folder.File("plain.pdf");
    HOST_MakePDF(plain, 1);
    PDDoc doc = Open(plain);
    EXPECT_EQ(HOST_PDModel::PDDocGetPermissions(doc), pdPermAll);
    // The handler is chosen first, and the record of security data is then requested for it,
    // filled in and set back on the document. Nothing reaches a file before the save.
    HOST_PDModel::PDDocSetNewCryptHandler(doc, A("Standard"));
    auto* rec = static_cast<StdSecurityDataRec*>(HOST_PDModel::PDDocNewSecurityData(doc));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->size, sizeof(StdSecurityDataRec));
    rec->newUserPW = rec->hasUserPW = 1;
    // The whole field is filled, so the password has no end within it. The host must refuse it
    // instead of reading on into the next field.
    std::memset(rec->userPW, 'x', sizeof rec->userPW);  // no NUL within the field
    // Every permission bit except 0x04, the one for printing; after reopening, printing must be
    // denied and editing allowed.
    rec->perms = 0xFFFFFFFF & ~0x04u;
    EXPECT_EQ(ErrorOf([&] { HOST_PDModel::PDDocSetNewSecurityData(doc, rec); }), E(3, HOST_ErrPDBadSecurity));
    // Cleared first so that a NUL follows the 255 letters; the x's of the first attempt would
    // otherwise still be there.
    std::memset(rec->userPW, 0, sizeof rec->userPW);
    std::memset(rec->userPW, 'u', 255);
    HOST_PDModel::PDDocSetNewSecurityData(doc, rec);
    HOST_PDModel::PDDocSetFlags(doc, PDDocRequiresFullSave);
    std::string secured = folder.File("secured.pdf");
    Save(doc, secured);
    HOST_PDModel::PDDocClose(doc);

    EXPECT_EQ(ErrorOf([&] { Open(secured); }), E(3, HOST_ErrPDNeedPassword));
    // All 255 characters have to be given. This password shows that the long text was neither
    // refused nor changed on its way to the file.
    Auth user{{std::string(255, 'u')}};
    PDDoc opened = Open(secured, &user);
    ASInt32 perms = HOST_PDModel::PDDocGetPermissions(opened);
    EXPECT_FALSE(perms & pdPermPrint);
    EXPECT_TRUE(perms & pdPermEdit);
    EXPECT_FALSE(perms & pdPermSecure) << "a random owner password stands in for the empty one";
    // Removing the security writes a plain file again.
    HOST_PDModel::PDDocSetNewCryptHandler(opened, ASAtomNull);
    std::string open = folder.File("open-again.pdf");
    Save(opened, open);
    HOST_PDModel::PDDocClose(opened);
    PDDoc plainAgain = Open(open);
    EXPECT_EQ(HOST_PDModel::PDDocGetPermissions(plainAgain), pdPermAll);
    HOST_PDModel::PDDocClose(plainAgain);
}

TEST(HOST_PDModel, AFailedSaveKeepsTheTargetAndDeleteOnCloseRemovesTheFile) {
    HOST_TestFolder folder;
    std::string path = folder.File("a.pdf");
    HOST_MakePDF(path, 2);
    std::string before = HOST_ReadBytes(path);
    PDDoc doc = Open(path);
    // The folder does not exist, so no file can be made there. The document must remain usable
    // after the error, as the steps below go on to change and save it.
    EXPECT_EQ(ErrorOf([&] { Save(doc, folder.File("no/such/folder.pdf")); }), E(3, HOST_ErrPDSaveFailed));
    HOST_PDModel::PDDocDeletePages(doc, 0, 0, nullptr, nullptr);
    Save(doc, "", 0, 0, false);  // replaces the file it was read from, while still reading from it
    // The page is read only after its file was replaced, so the document must still reach its
    // data.
    EXPECT_EQ(PageText(doc, 0), "page 2");
    // The document is marked as changed as well, yet closing it neither saves nor keeps the file.
    HOST_PDModel::PDDocSetFlags(doc, PDDocNeedsSave | PDDocDeleteOnClose);
    HOST_PDModel::PDDocClose(doc);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    std::vector<std::string> left;
    // The folder held only this document, so anything found now would be a leftover of the failed
    // or the successful save.
    for (auto& e : std::filesystem::directory_iterator(folder.Path())) left.push_back(e.path().filename());
    EXPECT_TRUE(left.empty()) << "no temporary file is left behind";
}

TEST(HOST_PDModel, SavingADeleteOnCloseDocumentElsewhereKeepsTheNewFile) {
    HOST_TestFolder folder;
    std::string temp = folder.File("temp.pdf");
    std::string kept = folder.File("kept.pdf");
    HOST_MakePDF(temp, 2);
    PDDoc doc = Open(temp);
    HOST_PDModel::PDDocSetFlags(doc, PDDocNeedsSave | PDDocDeleteOnClose);
    // The document now belongs to the new file. The one it came from is removed by the save
    // itself, before the close, and the flag is cleared with it; if it stayed set, the close would
    // delete the file just saved.
    Save(doc, kept);
    EXPECT_NE(::access(temp.c_str(), F_OK), 0) << "the temporary file goes";
    EXPECT_EQ(0, HOST_PDModel::PDDocGetFlags(doc) & PDDocDeleteOnClose);
    HOST_PDModel::PDDocClose(doc);
    EXPECT_EQ(::access(kept.c_str(), F_OK), 0) << "the saved file stays";
    PDDoc again = Open(kept);
    EXPECT_EQ(PageText(again, 1), "page 2");
    HOST_PDModel::PDDocClose(again);
}

struct LayerLog {
    std::vector<PDOCG> layers;
};

// Returning 1 lets the enumeration go on, so that all three layers arrive.
ASBool AddLayer(PDOCG ocg, void* data) {
    static_cast<LayerLog*>(data)->layers.push_back(ocg);
    return 1;
}

TEST(HOST_PDModel, LayersEnumerateWithStatesAndOrder) {
    PDDoc doc = HOST_PDModel::PDDocCreate();
    CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
    CosObj ocgs = HOST_Cos::CosNewArray(cos, 0, 0);
    std::vector<CosObj> groups;
    for (int i = 0; i < 3; ++i) {
        // Made indirect because the same group is referred to from several arrays; the list of
        // layers, the OFF array and the order have to mean one object.
        CosObj g = HOST_Cos::CosNewDict(cos, 1, 0);
        HOST_Cos::CosDictPut(g, A("Type"), HOST_Cos::CosNewName(cos, 0, A("OCG")));
        HOST_Cos::CosArrayPut(ocgs, i, g);
        groups.push_back(g);
    }
    CosObj d = HOST_Cos::CosNewDict(cos, 0, 0);
    CosObj off = HOST_Cos::CosNewArray(cos, 0, 0);
    // Only the second group is listed as off. The others are named nowhere in the configuration
    // and count as on.
    HOST_Cos::CosArrayPut(off, 0, groups[1]);
    HOST_Cos::CosDictPut(d, A("OFF"), off);
    CosObj props = HOST_Cos::CosNewDict(cos, 0, 0);
    HOST_Cos::CosDictPut(props, A("OCGs"), ocgs);
    HOST_Cos::CosDictPut(props, A("D"), d);
    HOST_Cos::CosDictPut(HOST_Cos::CosDocGetRoot(cos), A("OCProperties"), props);

    LayerLog log;
    HOST_PDModel::PDDocEnumOCGs(doc, &AddLayer, &log);
    ASSERT_EQ(log.layers.size(), 3u);
    PDOCContext ctx = HOST_PDModel::PDDocGetOCContext(doc);
    EXPECT_TRUE(HOST_PDModel::PDOCGGetCurrentState(log.layers[0], ctx));
    EXPECT_FALSE(HOST_PDModel::PDOCGGetCurrentState(log.layers[1], ctx));
    ASUns32 changes = HOST_PDModel::GetChangeCount(doc);
    HOST_PDModel::PDOCGSetCurrentState(log.layers[1], ctx, 1);
    EXPECT_TRUE(HOST_PDModel::PDOCGGetCurrentState(log.layers[1], ctx));
    // Only a difference is required, not a step of one: setting a state has to be noticeable to
    // whoever compares change counts.
    EXPECT_NE(HOST_PDModel::GetChangeCount(doc), changes);

    PDOCConfig config = HOST_PDModel::PDDocGetOCConfig(doc);
    CosObj order{0, 0};
    // The configuration has no order yet, so the call returns false and the result is the null
    // object, not an empty array.
    EXPECT_FALSE(HOST_PDModel::PDOCConfigGetOCGOrder(config, &order));
    EXPECT_EQ(order, (CosObj{0, 0}));
    CosObj newOrder = HOST_Cos::CosNewArray(cos, 0, 0);
    HOST_Cos::CosArrayPut(newOrder, 0, groups[2]);
    HOST_PDModel::PDOCConfigSetOCGOrder(config, newOrder);
    ASSERT_TRUE(HOST_PDModel::PDOCConfigGetOCGOrder(config, &order));
    // The order may name fewer layers than the document has: one is listed here out of three.
    EXPECT_EQ(HOST_Cos::CosArrayLength(order), 1);
    HOST_PDModel::PDDocClose(doc);
}

TEST(HOST_PDModel, DrawingWithoutADeviceContextIsRefusedWithAHostError) {
    PDDoc doc = HOST_PDModel::PDDocCreate();
    PDPage page = HOST_PDModel::PDDocCreatePage(doc, -1, ASFixedRect{0, 100 << 16, 100 << 16, 0});
    // Only the size is filled in, so the record carries no device context to draw to.
    PDDrawParamsRec params{};
    params.size = sizeof params;
    // The code is kept to compare the second way of drawing with it, so the two must agree without
    // a fixed number being written here.
    const auto pageError = ErrorOf([&] { HOST_PDModel::PDPageDrawContentsWithParams(page, &params); });
    EXPECT_NE(pageError, E(-1, -1));
    // A page drawn as a Cos object fails the same way.
    EXPECT_EQ(ErrorOf([&] { HOST_PDModel::PDDrawCosObjWithParams(HOST_PDModel::PDPageGetCosObj(page), &params); }),
              pageError);
    HOST_PDModel::PDPageRelease(page);
    HOST_PDModel::PDDocClose(doc);
}

}  // namespace

}  // namespace HOST_PDModelTest_cases
