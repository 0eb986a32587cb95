// A PDF that another program wrote (Ghostscript, from tests/data/realfiles/
// booklet.ps: three pages with text, an image, an outline, page labels, a
// named destination and text, square and link annotations), as it came and
// rewritten by qpdf with object streams, linearised, encrypted (AES-256 and
// RC4) and with a damaged cross-reference offset. Each form opens
// through the substitute host as a document of pages, is walked (pages,
// boxes, resources, annotations, outline destinations), and its pages are
// copied into a new document that is saved and passes qpdf's check.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "CPDF/CPDF_Annot.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_Outline.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_StampAnnotUtils.h"
#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_PDModel.h"
#include "CPDF_TestUtil.h"
#include "PDFL/PDFL_PDCalls7.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace CPDF_RealFilesTest_cases {

namespace {

std::string Booklet() { return std::string(VORN_TEST_DATA) + "/realfiles/booklet.pdf"; }

int QpdfCheck(const std::string& path, const std::string& password = "") {
    std::string command = "qpdf --check --password='" + password + "' '" + path + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Form {
    const char* name;
    std::function<void(QPDFWriter&)> configure;
    const char* password = "";
    bool damageXref = false;
    bool appends = false;  // an in-place save for PDF 1.5 appends an update
};

class CPDF_RealFilesTest : public COSF_Test, public ::testing::WithParamInterface<Form> {
protected:
    // The fixture in the form under test, in the test's folder.
    std::string Input() {
        std::string path = m_folder.File(std::string(GetParam().name) + ".pdf");
        if (!GetParam().configure) {
            COSF_WriteBytes(path, COSF_ReadBytes(Booklet()));
        } else {
            QPDF q;
            q.processFile(Booklet().c_str());
            QPDFWriter w(q, path.c_str());
            w.setStaticID(true);
            GetParam().configure(w);
            w.write();
        }
        if (GetParam().damageXref) {
            std::string bytes = COSF_ReadBytes(path);
            std::string::size_type at = bytes.rfind("startxref");
            bytes.replace(at + 10, 3, "999");
            COSF_WriteBytes(path, bytes);
        }
        return path;
    }
    static CPDF_Doc Open(const std::string& path, int flags, const std::string& password = "") {
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.Open(COSF_Spec(path), flags, password);
        return doc;
    }
    static std::vector<std::string> Titles(const GLOB_Object& first) {
        std::vector<std::string> out;
        for (GLOB_Object item = first; item.GetType() == GLOB_TypeDict && out.size() < 100; item = item.Get("Next"))
            out.push_back(item.Get("Title").GetString());
        return out;
    }
};

}  // namespace

TEST_P(CPDF_RealFilesTest, OpensWalksCopiesAndSavesValid) {
    std::string input = Input(), output = m_folder.File("copied.pdf");
    std::string before = COSF_ReadBytes(input);
    {
        // Writable, yet the file is not rewritten unless it is saved.
        CPDF_Doc source = Open(input, COSF_PDFL_Impl::kOpenWritable | (GetParam().damageXref ? COSF_PDFL_Impl::kOpenRepair : 0),
                               GetParam().password);

        // Every object reads as qpdf reads it.
        {
            QPDF q;
            q.setSuppressWarnings(true);
            q.processFile(input.c_str(), GetParam().password);
            COSF_GraphComparer compare(source, q);
            compare.CompareAll();
            EXPECT_EQ(compare.Mismatches(), 0);
            EXPECT_GT(compare.Streams(), 5);
        }

        ASSERT_EQ(source.GetPageCount(), 3u);
        EXPECT_EQ(PDFL_PDDocGetNumPages(CPDF_PDFL_GetPDDoc(source)), 3);
        EXPECT_EQ(source.GetPageLabel(0), "i");
        EXPECT_EQ(source.GetPageLabel(1), "ii");
        EXPECT_EQ(source.GetPageLabel(2), "A-1");
        EXPECT_EQ(source.GetPage(0).GetMediaBox().x1, 595);
        EXPECT_EQ(source.GetPage(2).GetMediaBox().x1, 420);
        EXPECT_EQ(source.GetPage(2).GetCropBox().y1, 595);
        EXPECT_EQ(source.GetPage(1).GetRotate(), 0);

        // Resources: a font on each page, the image on the first.
        for (unsigned i = 0; i < 3; ++i) {
            CPDF_ResourcesDict res = source.GetPage(i).GetResources();
            EXPECT_EQ(res.GetFontDict().CountKeys(), 1) << i;
            EXPECT_EQ(source.GetPage(i).GetContents().GetType(), GLOB_TypeStream) << i;
        }
        GLOB_KeyValueList xobjects;
        source.GetPage(0).GetResources().GetXObjectDict().GetKeyValues(xobjects);
        ASSERT_EQ(xobjects.size(), 1u);
        std::string message;
        EXPECT_TRUE(CPDF_Image::Validate(xobjects[0].second, message)) << message;
        CPDF_Image image(xobjects[0].second);
        EXPECT_EQ(image.GetWidth(), 64);
        EXPECT_EQ(image.GetHeight(), 64);
        EXPECT_EQ(COSF_GraphComparer::ReadAll(xobjects[0].second.GetStreamData(), 0).size(), 64u * 64u * 3u);

        // Annotations of each page, by kind.
        std::vector<std::vector<int>> kinds(3);
        for (unsigned i = 0; i < 3; ++i) {
            GLOB_Object annots;
            ASSERT_TRUE(source.GetPage(i).GetAnnots(annots)) << i;
            for (int k = 0; k < annots.Length(); ++k) kinds[i].push_back(CPDF_Annot(annots.GetAt(k)).GetType());
        }
        EXPECT_EQ(kinds, (std::vector<std::vector<int>>{
                             {CPDF_AnnotText, CPDF_AnnotLink}, {CPDF_AnnotSquare}, {CPDF_AnnotLink}}));
        GLOB_Object annots;
        source.GetPage(0).GetAnnots(annots);
        EXPECT_EQ(CPDF_Annot(annots.GetAt(0))->GetRect().y1, 640);

        // The outline: two chapters, the first with two sections; each item
        // resolves to its page; the named destination too.
        GLOB_Object outlines = source.GetRoot().Get("Outlines");
        EXPECT_EQ(Titles(outlines.Get("First")), (std::vector<std::string>{"Chapter one", "Chapter two"}));
        GLOB_Object chapter = outlines.Get("First");
        EXPECT_EQ(Titles(chapter.Get("First")), (std::vector<std::string>{"Section 1.1", "Section 1.2"}));
        GLOB_Object dest;
        ASSERT_TRUE(CPDF_Outline::ResolveDestination(dest, source, chapter.Get("First").Get("Next")));
        EXPECT_TRUE(dest.GetAt(0) == source.GetPage(1).GetObject());
        EXPECT_EQ(dest.GetAt(1).GetName(), "FitH");
        ASSERT_TRUE(CPDF_Outline::ResolveDestination(dest, source, outlines.Get("Last")));
        EXPECT_TRUE(dest.GetAt(0) == source.GetPage(2).GetObject());
        ASSERT_TRUE(source.LookupNamedDestination("intro", 0, dest));
        ASSERT_EQ(dest.GetType(), GLOB_TypeArray);
        EXPECT_TRUE(dest.GetAt(0) == source.GetPage(0).GetObject());

        // All pages into a new document, labels and groups with them.
        CPDF_Doc copy;
        CPDF_PDFL_NewDoc(copy);
        copy.NewDocument();
        copy.CopyPages(source, 0, 3, 0, 1, true, true);
        ASSERT_EQ(copy.GetPageCount(), 3u);
        EXPECT_EQ(PDFL_PDDocGetNumPages(CPDF_PDFL_GetPDDoc(copy)), 3);
        copy.SaveAs(COSF_Spec(output), 4);
    }
    EXPECT_EQ(COSF_ReadBytes(input), before) << "opening changed the input file";
    ASSERT_EQ(QpdfCheck(output), 0);

    QPDF q;
    q.processFile(output.c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), 3u);
    std::set<QPDFObjGen> pageIds;
    for (auto& p : pages) pageIds.insert(p.getObjGen());
    // No page of the source came along other than as one of the copies.
    int pageObjects = 0;
    for (auto& o : q.getAllObjects())
        if (o.isDictionary() && o.getKey("/Type").isName() && o.getKey("/Type").getName() == "/Page") ++pageObjects;
    EXPECT_EQ(pageObjects, 3);
    EXPECT_EQ(pages[2].getKey("/MediaBox").getArrayItem(2).getNumericValue(), 420);
    // The image and each page's text.
    QPDFObjectHandle im = pages[0].getKey("/Resources").getKey("/XObject");
    ASSERT_TRUE(im.isDictionary());
    ASSERT_EQ(im.getKeys().size(), 1u);
    EXPECT_EQ(im.getKey(*im.getKeys().begin()).getStreamData()->getSize(), 64u * 64u * 3u);
    // Annotations; the link of page one leads to the copy of page three.
    ASSERT_EQ(pages[0].getKey("/Annots").getArrayNItems(), 2);
    QPDFObjectHandle link = pages[0].getKey("/Annots").getArrayItem(1);
    EXPECT_EQ(link.getKey("/Subtype").getName(), "/Link");
    QPDFObjectHandle linkDest = link.getKey("/Dest");
    if (linkDest.isArray()) {
        EXPECT_TRUE(pageIds.count(linkDest.getArrayItem(0).getObjGen())) << "link leads outside";
    }
    EXPECT_EQ(pages[1].getKey("/Annots").getArrayItem(0).getKey("/Subtype").getName(), "/Square");
    // Labels and the outline under "Bookmarks".
    {
        CPDF_Doc reread = Open(output, 0);
        EXPECT_EQ(reread.GetPageLabel(0), "i");
        EXPECT_EQ(reread.GetPageLabel(1), "ii");
        EXPECT_EQ(reread.GetPageLabel(2), "A-1");
    }
    QPDFObjectHandle bookmarks = q.getRoot().getKey("/Outlines").getKey("/First");
    ASSERT_TRUE(bookmarks.isDictionary());
    EXPECT_EQ(bookmarks.getKey("/Title").getUTF8Value(), "Bookmarks");
    int items = 0;
    std::vector<QPDFObjectHandle> todo{bookmarks.getKey("/First")};
    while (!todo.empty() && items < 100) {
        QPDFObjectHandle item = todo.back();
        todo.pop_back();
        if (!item.isDictionary()) continue;
        ++items;
        QPDFObjectHandle d = item.getKey("/Dest");
        if (!d.isArray()) d = item.getKey("/A").getKey("/D");
        ASSERT_TRUE(d.isArray()) << item.getKey("/Title").getUTF8Value();
        EXPECT_TRUE(pageIds.count(d.getArrayItem(0).getObjGen())) << item.getKey("/Title").getUTF8Value();
        todo.push_back(item.getKey("/Next"));
        todo.push_back(item.getKey("/First"));
    }
    EXPECT_EQ(items, 4);
}

// A stamp added and the file saved in place for PDF 1.5: a 1.5 file gets an
// appended update, any other a full rewrite (the version changes); either
// way the file passes qpdf's check and every object reads back as qpdf reads
// it.
TEST_P(CPDF_RealFilesTest, IncrementalSaveAppendsAndKeepsEveryObject) {
    std::string input = Input();
    std::string before = COSF_ReadBytes(input);
    int flags = COSF_PDFL_Impl::kOpenWritable | (GetParam().damageXref ? COSF_PDFL_Impl::kOpenRepair : 0);
    {
        CPDF_Doc doc = Open(input, flags, GetParam().password);
        const double color[3] = {0, 1, 1};
        CPDF_AddStampAnnot(doc.GetPage(1).GetObject(), "Checked", false, "VornReport", "Lumerant",
                           CPDF_StampInfoAppearance, CPDF_StampFlags, color, CPDF_StampIconRect, CPDF_StampPopupRect);
        doc.Save(5, false);
    }
    std::string after = COSF_ReadBytes(input);
    if (GetParam().appends) {
        EXPECT_EQ(after.substr(0, before.size()), before) << "not appended";
    }
    // AES-256 needs PDF 1.7; the writer keeps what the encryption needs.
    EXPECT_EQ(after.substr(0, 8), GetParam().name == std::string("aes256") ? "%PDF-1.7" : "%PDF-1.5");
    ASSERT_EQ(QpdfCheck(input, GetParam().password), 0);
    CPDF_Doc doc = Open(input, 0, GetParam().password);
    QPDF q;
    q.setSuppressWarnings(true);
    q.processFile(input.c_str(), GetParam().password);
    COSF_GraphComparer compare(doc, q);
    compare.CompareAll();
    EXPECT_EQ(compare.Mismatches(), 0);
    GLOB_Object stamp;
    ASSERT_TRUE(doc.GetPage(1).FindAnnotByName("VornReport", stamp));
    EXPECT_EQ(stamp.Get("Contents").GetString(), "Checked");
    EXPECT_EQ(CPDF_Annot(stamp).GetType(), CPDF_AnnotStamp);
    EXPECT_EQ(doc.GetPageLabel(2), "A-1");
}

INSTANTIATE_TEST_SUITE_P(Forms, CPDF_RealFilesTest,
                         ::testing::Values(Form{"asWritten", nullptr},
                                           Form{"classic15", [](QPDFWriter& w) { w.setMinimumPDFVersion("1.5"); },
                                                "", false, true},
                                           Form{"objectStreams",
                                                [](QPDFWriter& w) {
                                                    w.setObjectStreamMode(qpdf_o_generate);
                                                    w.setMinimumPDFVersion("1.5");
                                                }},
                                           Form{"linearized", [](QPDFWriter& w) { w.setLinearization(true); }},
                                           Form{"aes256",
                                                [](QPDFWriter& w) {
                                                    w.setR6EncryptionParameters("user", "owner", true, true, true,
                                                                                true, true, true, qpdf_r3p_full, true);
                                                },
                                                "user"},
                                           Form{"rc4",
                                                [](QPDFWriter& w) {
                                                    w.setR3EncryptionParametersInsecure("user", "owner", true, true,
                                                                                        true, true, true, true,
                                                                                        qpdf_r3p_full);
                                                },
                                                "user"},
                                           Form{"damagedXref", nullptr, "", true}),
                         [](const ::testing::TestParamInfo<Form>& p) { return std::string(p.param.name); });

namespace {

class CPDF_OtherWritersTest : public COSF_Test, public ::testing::WithParamInterface<const char*> {};
class CPDF_HostSaveTest : public COSF_Test {};

}  // namespace

// Rewrites of the booklet by other programs (see tests/data/realfiles/
// README.txt): whatever they kept reads as qpdf reads it, and all their pages
// copy into a new document that passes qpdf's check and holds no page outside
// its page tree.
TEST_P(CPDF_OtherWritersTest, OpenWalkCopyAndSave) {
    std::string input = m_folder.File("input.pdf"), output = m_folder.File("copied.pdf");
    COSF_WriteBytes(input, COSF_ReadBytes(std::string(VORN_TEST_DATA) + "/realfiles/" + GetParam()));
    QPDF theirs;
    theirs.setSuppressWarnings(true);
    theirs.processFile(input.c_str());
    std::vector<QPDFObjectHandle> theirPages = theirs.getAllPages();
    {
        CPDF_Doc source;
        CPDF_PDFL_NewDoc(source);
        source.Open(COSF_Spec(input), 0, "");
        COSF_GraphComparer compare(source, theirs);
        compare.CompareAll();
        EXPECT_EQ(compare.Mismatches(), 0);

        ASSERT_EQ(source.GetPageCount(), theirPages.size());
        for (unsigned i = 0; i < source.GetPageCount(); ++i) {
            CPDF_Page page = source.GetPage(i);
            EXPECT_EQ(page.GetObject().GetObjectID().GetNumber(), theirPages[i].getObjectID()) << i;
            GRPH_Rect box = page.GetMediaBox();
            QPDFObjectHandle theirBox = theirPages[i].getKey("/MediaBox");
            EXPECT_EQ(box.x1, theirBox.getArrayItem(2).getNumericValue()) << i;
            EXPECT_EQ(box.y1, theirBox.getArrayItem(3).getNumericValue()) << i;
            EXPECT_EQ(page.GetResources().GetFontDict().GetType(), GLOB_TypeDict) << i;
            GLOB_Object annots;
            if (page.GetAnnots(annots)) {
                for (int k = 0; k < annots.Length(); ++k)
                    EXPECT_NE(CPDF_Annot(annots.GetAt(k)).GetType(), CPDF_AnnotNone);
            }
        }
        CPDF_Doc copy;
        CPDF_PDFL_NewDoc(copy);
        copy.NewDocument();
        copy.CopyPages(source, 0, static_cast<int>(source.GetPageCount()), 0, 1, true, true);
        ASSERT_EQ(copy.GetPageCount(), theirPages.size());
        copy.SaveAs(COSF_Spec(output), 4);
    }
    ASSERT_EQ(QpdfCheck(output), 0);
    QPDF q;
    q.processFile(output.c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), theirPages.size());
    int pageObjects = 0;
    for (auto& o : q.getAllObjects())
        if (o.isDictionary() && o.getKey("/Type").isName() && o.getKey("/Type").getName() == "/Page") ++pageObjects;
    EXPECT_EQ(pageObjects, static_cast<int>(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        QPDFObjectHandle a = pages[i].getKey("/Annots"), b = theirPages[i].getKey("/Annots");
        EXPECT_EQ(a.isArray() ? a.getArrayNItems() : 0, b.isArray() ? b.getArrayNItems() : 0) << i;
        std::shared_ptr<Buffer> ours = pages[i].getKey("/Contents").getStreamData();
        std::shared_ptr<Buffer> orig = theirPages[i].getKey("/Contents").getStreamData();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ours->getBuffer()), ours->getSize()),
                  std::string(reinterpret_cast<const char*>(orig->getBuffer()), orig->getSize()))
            << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, CPDF_OtherWritersTest, ::testing::Values("booklet_cairo.pdf", "booklet_united.pdf"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name = p.param;
                             return name.substr(8, name.size() - 12);
                         });

// An incremental save of a file with cross-reference streams and object
// streams appends an update (with a cross-reference stream of its own) to the
// original bytes, and the result passes qpdf's check.
TEST_F(CPDF_HostSaveTest, IncrementalSaveOfAnXrefStreamFileAppends) {
    std::string path = m_folder.File("xrefstream.pdf");
    {
        QPDF q;
        q.processFile(Booklet().c_str());
        QPDFWriter w(q, path.c_str());
        w.setStaticID(true);
        w.setObjectStreamMode(qpdf_o_generate);
        w.setMinimumPDFVersion("1.5");
        w.write();
    }
    std::string before = COSF_ReadBytes(path);
    {
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.Open(COSF_Spec(path), COSF_PDFL_Impl::kOpenWritable, "");
        const double color[3] = {0, 1, 1};
        CPDF_AddStampAnnot(doc.GetPage(0).GetObject(), "Checked", false, "VornReport", "Lumerant",
                           CPDF_StampInfoAppearance, CPDF_StampFlags, color, CPDF_StampIconRect, CPDF_StampPopupRect);
        doc.Save(5, false);
    }
    std::string after = COSF_ReadBytes(path);
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(QpdfCheck(path), 0);
}

// The booklet opened by the host itself and handed over as a document of
// pages: its pages copy out (labels, outline and link included) into a file
// that passes qpdf's check, and the host's document stays open and unchanged.
TEST_F(CPDF_HostSaveTest, HostOpenedBookletCopiesOut) {
    std::string input = m_folder.File("booklet.pdf"), output = m_folder.File("out.pdf");
    COSF_WriteBytes(input, COSF_ReadBytes(Booklet()));
    ASPathName name = HOST_FileTables::NewPath(input);
    PDDoc pd = HOST_PDModel::PDDocOpenEx(name, 0, nullptr, nullptr, 0);
    HOST_AcroSupport::ASFileSysReleasePath(0, name);
    {
        CPDF_Doc source;
        CPDF_PDFL_OpenPDDoc(source, pd);
        ASSERT_EQ(source.GetPageCount(), 3u);
        EXPECT_EQ(source.GetPageLabel(2), "A-1");
        CPDF_Doc copy;
        CPDF_PDFL_NewDoc(copy);
        copy.NewDocument();
        copy.CopyPages(source, 1, 2, 0, 1, true, true);  // pages 2 and 3
        ASSERT_EQ(copy.GetPageCount(), 2u);
        EXPECT_EQ(copy.GetPageLabel(0), "ii");
        EXPECT_EQ(copy.GetPageLabel(1), "A-1");
        copy.SaveAs(COSF_Spec(output), 4);
    }
    EXPECT_EQ(PDFL_PDDocGetNumPages(pd), 3);
    HOST_PDModel::PDDocClose(pd);
    EXPECT_EQ(COSF_ReadBytes(input), COSF_ReadBytes(Booklet()));
    ASSERT_EQ(QpdfCheck(output), 0);
    QPDF q;
    q.processFile(output.c_str());
    ASSERT_EQ(q.getAllPages().size(), 2u);
    // Only the items that lead to a copied page come over, under "Bookmarks".
    QPDFObjectHandle bookmarks = q.getRoot().getKey("/Outlines").getKey("/First");
    ASSERT_TRUE(bookmarks.isDictionary());
    std::vector<std::string> titles;
    std::vector<QPDFObjectHandle> todo{bookmarks.getKey("/First")};
    while (!todo.empty() && titles.size() < 20) {
        QPDFObjectHandle item = todo.back();
        todo.pop_back();
        if (!item.isDictionary()) continue;
        titles.push_back(item.getKey("/Title").getUTF8Value());
        todo.push_back(item.getKey("/Next"));
        todo.push_back(item.getKey("/First"));
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Chapter one", "Chapter two", "Section 1.2"}));
}

}  // namespace CPDF_RealFilesTest_cases
